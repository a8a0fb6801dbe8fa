#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace patrol {

// Where a world's objects and components live. Things of one size share chunks of slots of exactly
// that size; a new one takes the slot freed last, else the next unused one. So what a scene creates
// together lies side by side in creation order, and the frame loop reads its components as a
// stream rather than hopping between heap blocks scattered among everything else the scene
// allocated. A slot is aligned as its type needs, up to 16 bytes: chunks start 16-byte aligned
// and a type's size is a multiple of its alignment. Each world has its own, used on its thread; the
// chunks are kept until the world ends and reused by later scenes, so a warm world spawns
// without asking the heap.
class SlotPool {
public:
    static constexpr std::size_t maxAlignment = 16;

    SlotPool();
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;
    ~SlotPool();

    // `size`: bytes, a multiple of 8 (everything pooled holds pointers).
    void* allocate(std::size_t size);
    // `size` is the one `slot` was allocated with.
    void release(void* slot, std::size_t size) noexcept;

private:
    class SlotsOfOneSize;
    SlotsOfOneSize& slotsFor(std::size_t size);

    std::vector<std::unique_ptr<SlotsOfOneSize>> m_bySize; // indexed by size in units of 8 bytes
};

} // namespace patrol
