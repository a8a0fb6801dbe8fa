#include "platform/object/SequenceMemory.h"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PATROL_POISONS_FREE_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PATROL_POISONS_FREE_BLOCKS 1
#endif
#endif
#ifdef PATROL_POISONS_FREE_BLOCKS
#include <sanitizer/asan_interface.h>
#endif

namespace patrol::sequenceMemory {

namespace {

// Sizes are rounded up to a multiple of this, which every fundamental alignment divides.
constexpr std::size_t granule = 64;
// Frames of the game's sequences take a few hundred bytes.
constexpr std::size_t largestKept = 4096;

struct FreeBlock {
    FreeBlock* next;
};

// A kept block is unreadable to AddressSanitizer past the link to the next one, so that a sequence
// used after its end is still caught.
void hide(FreeBlock* block, std::size_t size) {
#ifdef PATROL_POISONS_FREE_BLOCKS
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(block) + sizeof(FreeBlock), size - sizeof(FreeBlock));
#else
    (void)block;
    (void)size;
#endif
}

void reveal(void* block, std::size_t size) {
#ifdef PATROL_POISONS_FREE_BLOCKS
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#else
    (void)block;
    (void)size;
#endif
}

std::size_t rounded(std::size_t size) {
    return (size + granule - 1) / granule * granule;
}

class Kept {
public:
    ~Kept() {
        m_open = false;
        for (std::size_t i = 0; i < m_free.size(); ++i)
            while (FreeBlock* block = m_free[i]) {
                m_free[i] = block->next;
                reveal(block, (i + 1) * granule);
                ::operator delete(block);
            }
    }

    void* take(std::size_t size) {
        if (size > largestKept || size == 0) return ::operator new(size == 0 ? 1 : size);
        FreeBlock*& first = m_free[rounded(size) / granule - 1];
        if (!first) return ::operator new(rounded(size));
        FreeBlock* block = first;
        first = block->next;
        reveal(block, rounded(size));
        return block;
    }

    void give(void* block, std::size_t size) noexcept {
        if (size > largestKept || size == 0) {
            ::operator delete(block);
            return;
        }
        auto* kept = static_cast<FreeBlock*>(block);
        FreeBlock*& first = m_free[rounded(size) / granule - 1];
        kept->next = first;
        first = kept;
        hide(kept, rounded(size));
    }

    static bool open() { return m_open; }

private:
    std::array<FreeBlock*, largestKept / granule> m_free{};
    static thread_local bool m_open;
};

thread_local bool Kept::m_open = true;
thread_local Kept t_kept;

} // namespace

// A sequence that outlives its thread's keeping (a frame freed while the thread itself ends) takes
// from and gives back to the heap.
void* take(std::size_t size) {
    return Kept::open() ? t_kept.take(size) : ::operator new(size == 0 ? 1 : size);
}

void give(void* block, std::size_t size) noexcept {
    if (Kept::open())
        t_kept.give(block, size);
    else
        ::operator delete(block);
}

} // namespace patrol::sequenceMemory
