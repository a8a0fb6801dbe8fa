#include "platform/object/SlotPool.h"

#include <algorithm>
#include <new>
#include <sanitizer/asan_interface.h>
#include <utility>

namespace patrol {

namespace {
constexpr std::size_t sizeUnit = 8;
constexpr std::size_t chunkBytes = 64 * 1024;

// Chunks are asked of the heap at the pool's alignment: plain operator new aligns to only 8 bytes
// on 32-bit targets (the browser, older phones).
struct ChunkRelease {
    void operator()(std::byte* chunk) const noexcept {
        ::operator delete (chunk, std::align_val_t{SlotPool::maxAlignment});
    }
};
using Chunk = std::unique_ptr<std::byte[], ChunkRelease>;

Chunk newChunk(std::size_t bytes) {
    return Chunk(static_cast<std::byte*>(::operator new (bytes, std::align_val_t{SlotPool::maxAlignment})));
}

// A freed slot holds the link to the slot freed before it. Under the address sanitizer a freed slot
// is poisoned, so that touching a destroyed component is still caught.
struct FreeSlot {
    FreeSlot* next;
};
} // namespace

class SlotPool::SlotsOfOneSize {
public:
    explicit SlotsOfOneSize(std::size_t slotSize) : m_slotSize(slotSize) {}
    SlotsOfOneSize(const SlotsOfOneSize&) = delete;
    SlotsOfOneSize& operator=(const SlotsOfOneSize&) = delete;
    ~SlotsOfOneSize() {
        for (const auto& chunk : m_chunks)
            ASAN_UNPOISON_MEMORY_REGION(chunk.get(), chunkSize());
    }

    void* allocate() {
        if (FreeSlot* slot = m_free) {
            ASAN_UNPOISON_MEMORY_REGION(slot, m_slotSize);
            m_free = slot->next;
            return slot;
        }
        if (m_unused == m_end) {
            m_unused = m_chunks.emplace_back(newChunk(chunkSize())).get();
            m_end = m_unused + chunkSize();
        }
        return std::exchange(m_unused, m_unused + m_slotSize);
    }

    void release(void* slot) noexcept {
        m_free = new (slot) FreeSlot{m_free};
        ASAN_POISON_MEMORY_REGION(slot, m_slotSize);
    }

private:
    std::size_t chunkSize() const { return std::max<std::size_t>(chunkBytes / m_slotSize, 1) * m_slotSize; }

    std::size_t m_slotSize;
    std::vector<Chunk> m_chunks;
    std::byte* m_unused = nullptr; // the first slot of the last chunk that was never handed out
    std::byte* m_end = nullptr;
    FreeSlot* m_free = nullptr; // the slot freed last
};

SlotPool::SlotPool() = default;
SlotPool::~SlotPool() = default;

SlotPool::SlotsOfOneSize& SlotPool::slotsFor(std::size_t size) {
    const std::size_t units = (size + sizeUnit - 1) / sizeUnit;
    if (m_bySize.size() <= units) m_bySize.resize(units + 1);
    std::unique_ptr<SlotsOfOneSize>& slots = m_bySize[units];
    if (!slots) slots = std::make_unique<SlotsOfOneSize>(units * sizeUnit);
    return *slots;
}

void* SlotPool::allocate(std::size_t size) {
    return slotsFor(size).allocate();
}

void SlotPool::release(void* slot, std::size_t size) noexcept {
    slotsFor(size).release(slot);
}

} // namespace patrol
