#pragma once

// The few standard library pieces that the browser build's library (libc++ 13) lacks, each with a
// plain fallback, so the game builds the same on every standard library.

#include <cstring>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
namespace patrol::coro {
using std::coroutine_handle;
using std::suspend_always;
} // namespace patrol::coro
#else
#include <experimental/coroutine>
namespace patrol::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
} // namespace patrol::coro
#endif

namespace patrol {

// The bits of `from` read as a `To` of the same size, as std::bit_cast does.
template <typename To, typename From> To bitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                  std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

} // namespace patrol
