#include "platform/object/Identity.h"

#include <cassert>

namespace patrol {

namespace {
// This thread's released tables. Never destroyed: a handle held in a static may be read after
// every other static of the process is gone.
std::vector<IdentityTable*>& releasedTables() {
    thread_local auto* tables = new std::vector<IdentityTable*>;
    return *tables;
}
} // namespace

IdentityTable& IdentityTable::acquire() {
    std::vector<IdentityTable*>& released = releasedTables();
    if (released.empty()) return *new IdentityTable;
    IdentityTable& table = *released.back();
    released.pop_back();
    return table;
}

void IdentityTable::release(IdentityTable& table) {
    ++table.m_term;
    table.m_slots.clear();
    table.m_firstFree = noSlot;
    table.m_live = 0;
    releasedTables().push_back(&table);
}

Identity IdentityTable::add(void* target) {
    std::uint32_t index = m_firstFree;
    if (index == noSlot) {
        index = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    } else {
        m_firstFree = m_slots[index].nextFree;
    }
    Slot& slot = m_slots[index];
    // Version 0 means no id; a slot reused four billion times starts again at 1.
    if (++slot.version == 0) slot.version = 1;
    slot.target = target;
    ++m_live;
    return {this, m_term, {index, slot.version}};
}

void IdentityTable::remove(Id id) {
    assert(id.index < m_slots.size() && m_slots[id.index].version == id.version);
    Slot& slot = m_slots[id.index];
    slot.target = nullptr;
    // The version moves on at once, so the id finds nothing while the slot waits to be reused.
    if (++slot.version == 0) slot.version = 1;
    slot.nextFree = m_firstFree;
    m_firstFree = id.index;
    --m_live;
}

} // namespace patrol
