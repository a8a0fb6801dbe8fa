#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace patrol {

// Which object or component of a world something is: a slot of one of the world's identity tables
// (objects and components have one each) and the version the slot had when it was handed out. A
// slot is handed out again only with a new version, so the id of something destroyed never finds
// what came after it. Ids are given in a fixed order, so the same run names its objects the same
// way every time. Version 0 is no id at all.
struct Id {
    std::uint32_t index = 0;
    std::uint32_t version = 0;

    explicit operator bool() const { return version != 0; }
    friend bool operator==(Id, Id) = default;
    friend auto operator<=>(Id, Id) = default;
    // "17.2" (index.version), as traces name it.
    std::string text() const { return std::to_string(index) + "." + std::to_string(version); }
};

class IdentityTable;

// What a handle keeps of its target: the table, the table's term and the id. A world's table is
// kept for later worlds of the same thread when the world ends, with a new term, so a handle
// that outlives its world reads as empty instead of pointing into freed memory.
struct Identity {
    IdentityTable* table = nullptr;
    std::uint32_t term = 0;
    Id id;

    // The target while it lives, else null.
    inline void* find() const;
};

// The slots of one world's objects and components. Used on the world's own thread only.
class IdentityTable {
public:
    // A table for a new world: one of this thread's released tables if there is one (it starts a
    // new term, so ids restart from the beginning), else a new one. Tables are never freed, so a
    // handle never dangles.
    static IdentityTable& acquire();
    // Ends the table's term: every handle to what it held reads as empty from now on.
    static void release(IdentityTable& table);

    Identity add(void* target);
    // Frees the slot; the id finds nothing from now on.
    void remove(Id id);
    void* find(std::uint32_t term, Id id) const {
        if (term != m_term || id.index >= m_slots.size()) return nullptr;
        const Slot& slot = m_slots[id.index];
        return slot.version == id.version ? slot.target : nullptr;
    }
    std::size_t liveCount() const { return m_live; }

private:
    static constexpr std::uint32_t noSlot = UINT32_MAX;
    struct Slot {
        void* target = nullptr;
        std::uint32_t version = 0;
        std::uint32_t nextFree = noSlot;
    };

    IdentityTable() = default;

    std::vector<Slot> m_slots;
    std::uint32_t m_firstFree = noSlot; // freed last, handed out first
    std::uint32_t m_term = 0;
    std::size_t m_live = 0;
};

void* Identity::find() const {
    return table ? table->find(term, id) : nullptr;
}

} // namespace patrol
