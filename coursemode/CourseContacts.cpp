/*
 * Turns physics contacts into at most one call to the course. Each handler compares the other
 * object's tag and hands its binding list to report, which both share together with one flag.
 * Nothing here clears that flag, so a finish silences later hurdles and the other way round for
 * the life of the component.
 */
#include "coursemode/CourseContacts.h"

#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& CourseContacts::componentType() {
    static const ComponentType type =
        TypeBuilder<CourseContacts>("CourseContacts")
            .summary("On a course vehicle: entering a trigger tagged `finishTag` calls `onFinish`, hitting a "
                     "collider tagged `hurdleTag` calls `onHurdle`, the first of them only.")
            .field("finishTag", &CourseContacts::finishTag)
            .listensFor(ComponentType::Contact::Trigger)
            .field("hurdleTag", &CourseContacts::hurdleTag)
            .listensFor(ComponentType::Contact::Collision)
            .field("onFinish", &CourseContacts::onFinish)
            .field("onHurdle", &CourseContacts::onHurdle)
            .build();
    return type;
}

void CourseContacts::onTriggerEntered(SceneObject& other) {
    if (other.compareTag(finishTag)) report(onFinish);
}

void CourseContacts::onCollisionEntered(SceneObject& other) {
    if (other.compareTag(hurdleTag)) report(onHurdle);
}

void CourseContacts::report(const std::vector<ControlBinding>& bindings) {
    // Entries reach disabled components too; a switched-off one reports nothing.
    if (m_reported || !isActiveAndEnabled()) return;
    // Set before the bindings run, so a contact raised by one of them cannot report a second time.
    m_reported = true;
    for (const ControlBinding& binding : bindings)
        binding.invoke(runtime());
}

} // namespace patrol
