#include "platform/object/ComponentPool.h"

#include <algorithm>
#include <memory>
#include <new>
#include <sanitizer/asan_interface.h>
#include <utility>
#include <vector>

namespace patrol {

namespace {

constexpr std::size_t sizeUnit = 8;
constexpr std::size_t chunkBytes = 64 * 1024;
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16);

// A freed slot holds the link to the slot freed before it. Under the address sanitizer a freed slot
// is poisoned, so that touching a destroyed component is still caught.
struct FreeSlot {
    FreeSlot* next;
};

class SlotsOfOneSize {
public:
    explicit SlotsOfOneSize(std::size_t slotSize) : m_slotSize(slotSize) {}

    void* allocate() {
        if (FreeSlot* slot = m_free) {
            ASAN_UNPOISON_MEMORY_REGION(slot, m_slotSize);
            m_free = slot->next;
            return slot;
        }
        if (m_unused == m_end) {
            const std::size_t bytes = std::max<std::size_t>(chunkBytes / m_slotSize, 1) * m_slotSize;
            m_unused = m_chunks.emplace_back(std::make_unique_for_overwrite<std::byte[]>(bytes)).get();
            m_end = m_unused + bytes;
        }
        return std::exchange(m_unused, m_unused + m_slotSize);
    }

    void release(void* slot) noexcept {
        m_free = new (slot) FreeSlot{m_free};
        ASAN_POISON_MEMORY_REGION(slot, m_slotSize);
    }

private:
    std::size_t m_slotSize;
    std::vector<std::unique_ptr<std::byte[]>> m_chunks;
    std::byte* m_unused = nullptr; // the first slot of the last chunk that was never handed out
    std::byte* m_end = nullptr;
    FreeSlot* m_free = nullptr; // the slot freed last
};

SlotsOfOneSize& slotsFor(std::size_t size) {
    // Indexed by size in units. Never destroyed: a world held in a static may delete its components
    // after every other static is gone.
    static auto& bySize = *new std::vector<SlotsOfOneSize>;
    const std::size_t units = (size + sizeUnit - 1) / sizeUnit;
    while (bySize.size() <= units)
        bySize.emplace_back(bySize.size() * sizeUnit);
    return bySize[units];
}

} // namespace

void* ComponentPool::allocate(std::size_t size) {
    return slotsFor(size).allocate();
}

void ComponentPool::release(void* slot, std::size_t size) noexcept {
    slotsFor(size).release(slot);
}

} // namespace patrol
