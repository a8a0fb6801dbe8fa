/*
 * Carries a component through its life: setEnabled() and the object's activity changes lead to the
 * same onEnabled() and onDisabled() hooks, while a cached live flag tells the store when the
 * component becomes ready for frame updates or stops being so. It also owns a linked list of
 * running sequences, passes delayed calls to the runtime and reports scene faults. Nearly all of
 * it goes through m_object, which must be set first.
 */
#include "platform/object/Component.h"

#include "platform/object/ComponentType.h"
#include "platform/object/DelayedCalls.h"
#include "platform/object/ObjectStore.h"
#include "platform/object/Runtime.h"
#include "platform/object/SceneObject.h"
#include "platform/object/SequenceScheduler.h"
#include "platform/services/Log.h"

namespace patrol {

Component::~Component() {
    // The head moves on before each delete, because destroying a frame may run destructors that
    // walk this list.
    while (SequenceRecord* first = m_sequences) {
        m_sequences = first->next;
        delete first;
    }
}

Runtime& Component::runtime() const {
    return m_object->runtime();
}

const Clock& Component::time() const {
    return runtime().clock();
}

bool Component::isActiveAndEnabled() const {
    return m_enabled && m_object->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    refreshLive();
    // Before creation or under an inactive object only the flag changes; becomeActive() reads it
    // later.
    if (!m_created || !m_object->activeInHierarchy()) return;
    ObjectStore::Walk walk(m_object->store());
    if (enabled)
        enable();
    else
        onDisabled();
}

void Component::becomeActive() {
    if (!m_created) {
        m_created = true;
        m_object->store().componentCreated(*this);
        onCreated();
    }
    refreshLive();
    // Checked after onCreated(), which may have disabled the component or deactivated its object.
    if (m_enabled && m_object->activeInHierarchy()) enable();
}

void Component::becomeInactive() {
    setLive(false);
    if (m_created && m_enabled) onDisabled();
    // Sequences follow the object's activity: setEnabled(false) alone leaves them running.
    stopAllSequences();
}

void Component::refreshLive() {
    setLive(m_started && m_enabled && !m_destroyed && m_object->activeInHierarchy());
}

void Component::setLive(bool live) {
    // Only a started component turns live, so a change is always of a created one.
    if (std::exchange(m_live, live) != live) m_object->store().liveChanged(*this);
}

void Component::enable() {
    onEnabled();
    // A component disabled before it started is handed over again at its next enabling.
    if (!m_started) m_object->store().startPending(*this);
}

void Component::startSequence(std::string_view name, Sequence sequence) {
    if (!m_object->activeInHierarchy()) {
        runtime().log().error("cannot start sequence \"" + std::string(name) + "\" of " + m_type->name() +
                              " on \"" + m_object->path() + "\": the object is inactive");
        return;
    }
    Sequence::Handle start = sequence.handle();
    if (!start) return;
    SequenceRecord** end = &m_sequences;
    while (*end)
        end = &(*end)->next;
    *end = new SequenceRecord;
    SequenceRecord& record = **end;
    record.owner = this;
    record.name = name;
    record.sequence = std::move(sequence);
    start.promise().scheduler = &runtime().sequences();
    start.promise().record = &record;
    // Driven last: the body runs at once up to its first wait and may already stop itself by name,
    // so its record must be linked and filled in.
    runtime().sequences().drive(start);
}

// Marks every match before ending any, so one started under the same name during the stop keeps
// running.
void Component::stopSequence(std::string_view name) {
    for (SequenceRecord* record = m_sequences; record; record = record->next)
        if (record->name == name && !record->stopped) record->stopAsked = true;
    stopAsked();
}

void Component::stopAllSequences() {
    for (SequenceRecord* record = m_sequences; record; record = record->next)
        if (!record->stopped) record->stopAsked = true;
    stopAsked();
}

// Releasing a record destroys its frame, whose locals may start or stop other sequences and so
// change the list: each release looks for the next record asked for afresh. Those started meanwhile
// were not asked for.
void Component::stopAsked() {
    for (;;) {
        SequenceRecord* asked = m_sequences;
        while (asked && !asked->stopAsked)
            asked = asked->next;
        if (!asked) return;
        SequenceRecord& record = *asked;
        // Cleared so that a record left in the list is not found again by this loop forever.
        record.stopAsked = false;
        record.stopped = true;
        // On true the record is not released here; `stopped` already keeps it out of
        // runningSequences() and later stops.
        if (!runtime().sequences().endWhileDriven(record)) releaseSequence(record);
    }
}

std::size_t Component::runningSequences() const {
    std::size_t running = 0;
    for (const SequenceRecord* record = m_sequences; record; record = record->next)
        running += !record->stopped && !record->finished;
    return running;
}

// `link` is the pointer that leads to the record, so the head needs no special case: releasing B
// from A, B, C makes A's next C.
void Component::releaseSequence(SequenceRecord& record) {
    // Take the record out first: destroying its frame may run destructors that stop others.
    for (SequenceRecord** link = &m_sequences; *link; link = &(*link)->next)
        if (*link == &record) {
            *link = record.next;
            delete &record;
            return;
        }
}

void Component::invoke(std::string_view operation, double delaySeconds) {
    // Looked up now, so an unknown name is logged at the call and nothing is scheduled.
    const ComponentType::Operation* found = m_type->operation(operation);
    if (!found) {
        runtime().log().error(m_type->name() + " has no operation \"" + std::string(operation) +
                              "\" to call later");
        return;
    }
    runtime().delayedCalls().schedule(*this, *found, delaySeconds);
}

void Component::cancelInvoke(std::string_view operation) {
    runtime().delayedCalls().cancel(*this, operation);
}

void Component::setShown(SceneObject* object, bool shown) {
    if (object) object->setActive(shown);
}

// Finds the field's name by the member's address, so callers must pass the component's own field,
// not a copy of it.
void Component::reportFault(const void* member, int position) const {
    const ComponentType::Field* field = m_type->fieldAt(*this, member);
    reportFault(field ? std::string_view(field->name) : std::string_view("(unregistered field)"), position);
}

void Component::reportFault(std::string_view name, int position) const {
    m_object->store().reportSceneFault(*this, name, position);
}

} // namespace patrol
