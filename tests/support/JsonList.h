#pragma once

#include <nlohmann/json.hpp>

namespace patrol::test {

// A list that a test writes `{one}`, one value of type json in braces: g++ builds an array of it,
// clang copies the value itself (the language allows both readings). Scene helpers pass the lists
// they are given through this, so that both compilers build the same scene.
inline nlohmann::json asList(nlohmann::json list) {
    return list.is_array() ? list : nlohmann::json::array({std::move(list)});
}

} // namespace patrol::test
