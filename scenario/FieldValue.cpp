/*
 * Turns JSON field values into text for people and decides whether two of them match. Both
 * functions walk arrays and objects recursively, so a nested value is printed and compared by the
 * same rules as a plain one. Neither keeps any state.
 */
#include "scenario/FieldValue.h"

#include "platform/object/Text.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace patrol {

namespace {

// A text a component holds may have been cut inside a character: shown with U+FFFD there, never
// thrown over.
std::string jsonText(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string fieldValueText(const nlohmann::json& value) {
    if (value.is_null()) return "none";
    if (value.is_number_float()) {
        const double number = value.get<double>();
        const auto single = static_cast<float>(number);
        // A double that survives the trip through float is printed as a float: 0.20000000298023224
        // gives "0.2". Other doubles keep their own digits.
        return static_cast<double>(single) == number ? shortestText(single) : jsonText(value);
    }
    if (value.is_array()) {
        std::string items;
        for (const nlohmann::json& item : value)
            items += (items.empty() ? "" : ", ") + fieldValueText(item);
        return "[" + items + "]";
    }
    if (value.is_object()) {
        std::string members;
        for (const auto& [key, item] : value.items())
            members +=
                (members.empty() ? "" : ", ") + jsonText(key) + ": " + fieldValueText(item);
        return "{" + members + "}";
    }
    // Texts keep their JSON quotes, so the text "none" differs from the bare none of a null.
    return jsonText(value);
}

bool holdsFieldValue(const nlohmann::json& actual, const nlohmann::json& expected) {
    if (actual.is_number() && expected.is_number()) {
        const double a = actual.get<double>(), b = expected.get<double>();
        // The allowance is 1e-5 up to size 1 and grows beyond it: at 200000 a difference of 2
        // still matches.
        return std::fabs(a - b) <= 1e-5 * std::max({1.0, std::fabs(a), std::fabs(b)});
    }
    if (actual.is_array() && expected.is_array()) {
        if (actual.size() != expected.size()) return false;
        for (std::size_t i = 0; i < actual.size(); ++i)
            if (!holdsFieldValue(actual[i], expected[i])) return false;
        return true;
    }
    if (actual.is_object() && expected.is_object()) {
        // With equal sizes, finding each expected key also rules out extra keys in `actual`.
        if (actual.size() != expected.size()) return false;
        for (const auto& [key, item] : expected.items())
            if (!actual.contains(key) || !holdsFieldValue(actual[key], item)) return false;
        return true;
    }
    return actual == expected;
}

} // namespace patrol
