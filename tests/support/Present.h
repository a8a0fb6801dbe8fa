#pragma once

#include <stdexcept>
#include <string>

namespace patrol::test {

// What a fixture's look-up found. One that found nothing ends the test there, failed with `what`
// (the test framework reports the exception), rather than the whole program on a null reference.
template <class T> T& present(T* found, const std::string& what) {
    if (!found) throw std::runtime_error(what);
    return *found;
}

} // namespace patrol::test
