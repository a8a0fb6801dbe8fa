#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace patrol {

// A field's value as scene files give it, for people: floats in their shortest form ("0.2", not
// "0.20000000298023224", since the fields hold floats), an empty reference as "none".
std::string fieldValueText(const nlohmann::json& value);

// Whether a field holds `expected`: the same shape, the same texts and flags, and numbers within a
// hundred-thousandth of each other (of their size, above 1), so that a float field of 0.05 holds
// 0.05 and a sum of frame steps that ought to be -1 does too.
bool holdsFieldValue(const nlohmann::json& actual, const nlohmann::json& expected);

} // namespace patrol
