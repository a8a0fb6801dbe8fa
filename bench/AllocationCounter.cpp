/*
 * Replaces the global operator new and delete so that each allocation request raises a per-thread
 * counter, which allocationsSoFar reads. Two helpers count and fetch the memory; the throwing
 * forms pass the result through orThrow, the nothrow forms return it as it is. The delete forms
 * all end in free and leave the counter alone.
 */
#include "bench/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// Per thread, so that counting costs no more than an increment and another thread's allocations
// never land in a measurement.
thread_local std::uint64_t t_allocations = 0;

// The count comes first, so a failed request counts too. Size 0 becomes 1 because malloc(0) may
// return null, which orThrow would report as lack of memory.
void* allocate(std::size_t size) noexcept {
    ++t_allocations;
    return std::malloc(size == 0 ? 1 : size);
}

// A request for 20 bytes aligned to 16 becomes (20 + 15) / 16 * 16 = 32 bytes, and size 0 becomes
// one whole alignment.
void* allocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    ++t_allocations;
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size == 0 ? align : (size + align - 1) / align * align);
    return std::aligned_alloc(align, rounded);
}

void* orThrow(void* block) {
    if (!block) throw std::bad_alloc();
    return block;
}

} // namespace

namespace patrol::bench {
// Nothing resets the total, so only the difference of two readings on one thread measures work:
// 120 before and 123 after mean three allocations.
std::uint64_t allocationsSoFar() {
    return t_allocations;
}
} // namespace patrol::bench

void* operator new(std::size_t size) {
    return orThrow(allocate(size));
}
void* operator new[](std::size_t size) {
    return orThrow(allocate(size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return orThrow(allocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return orThrow(allocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}

// free ignores null, so deleting a null pointer needs no test.
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
// Memory from aligned_alloc is released by plain free, so the alignment goes unused.
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
