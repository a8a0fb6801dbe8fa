#pragma once

#include <cstddef>

namespace patrol {

// Where components live. Components of one size share chunks of slots of exactly that size; a new
// component takes the slot freed last, else the next unused one. So the components that a scene
// creates together lie side by side in creation order, and the frame loop reads them as a stream
// rather than hopping between heap blocks scattered among everything else the scene allocated.
// A slot is aligned as its type needs, up to 16 bytes: chunks start 16-byte aligned and a type's
// size is a multiple of its alignment. Used on the game thread only; the chunks are kept for the
// whole run and reused by later scenes.
class ComponentPool {
public:
    // `size`: bytes, a multiple of 8 (every component holds pointers).
    static void* allocate(std::size_t size);
    // `size` is the one `slot` was allocated with.
    static void release(void* slot, std::size_t size) noexcept;
};

} // namespace patrol
