#pragma once

#include <cstdint>

namespace patrol::bench {

// Heap allocations made by the calling thread so far, through any form of operator new. The
// benchmarks read it before and after the work they measure; the global operator new and delete
// of this program are replaced to keep it.
std::uint64_t allocationsSoFar();

} // namespace patrol::bench
