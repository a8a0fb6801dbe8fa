#pragma once

#include <cstddef>

namespace patrol::sequenceMemory {

// Memory for what a timed sequence is made of (its coroutine frames and its record), kept for reuse
// when they end: starting a sequence takes blocks of its sizes from those that ended sequences gave
// back, so a game that keeps starting short sequences (a hit's flash, a burst of shots, a turn)
// allocates only until it has had as many of a size in use at once as it ever will. Blocks are kept
// per thread, as each world runs on one; larger ones than any sequence of the game come from the
// heap and go back to it. `give` takes a block `take` gave, with the same size.
void* take(std::size_t size);
void give(void* block, std::size_t size) noexcept;

} // namespace patrol::sequenceMemory
