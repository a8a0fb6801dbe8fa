/*
 * Converts flags, numbers, texts, vectors and object references between JSON and memory. Each
 * reader checks the JSON before converting it, and returns an empty text on success or a message
 * saying what was expected. A refused plain value leaves the field untouched, whereas a refused
 * object reference leaves it empty.
 */
#include "platform/object/FieldCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace patrol {

namespace {
std::string found(const nlohmann::json& json) {
    return ", found " + std::string(json.type_name());
}

// Narrowing a double beyond the float range is undefined, so such numbers are refused.
bool fitsFloat(const nlohmann::json& json) {
    // 1e38 passes and 1e39 is refused. The type test must come first, since `get` throws on a
    // text.
    return json.is_number() && std::abs(json.get<double>()) <= std::numeric_limits<float>::max();
}

template <int N, class Vec> std::string readVector(const nlohmann::json& json, Vec& value) {
    // An array of the wrong length, or with something other than numbers in it, gets no "found"
    // part, as "found array" would explain nothing.
    if (!json.is_array() || json.size() != N ||
        !std::all_of(json.begin(), json.end(), [](auto& v) { return v.is_number(); }))
        return "expected an array of " + std::to_string(N) + " numbers" +
               (json.is_array() ? "" : found(json));
    // All elements are checked before the first is stored, so a bad last coordinate cannot leave a
    // half-written vector.
    if (!std::all_of(json.begin(), json.end(), fitsFloat))
        return "expected numbers within the float range, found " + json.dump();
    for (int i = 0; i < N; ++i)
        value[i] = json[static_cast<std::size_t>(i)].template get<float>();
    return {};
}
} // namespace

std::string FieldCodec<bool>::typeName() {
    return "boolean";
}
std::string FieldCodec<bool>::read(const nlohmann::json& json, bool& value, const ReferenceResolver&) {
    if (!json.is_boolean()) return "expected true or false" + found(json);
    value = json.get<bool>();
    return {};
}
nlohmann::json FieldCodec<bool>::write(const bool& value) {
    return value;
}

std::string FieldCodec<std::int32_t>::typeName() {
    return "integer";
}
std::string FieldCodec<std::int32_t>::read(const nlohmann::json& json, std::int32_t& value,
                                           const ReferenceResolver&) {
    // A number written as 3.0 is held as floating point and refused here, although it is whole.
    if (!json.is_number_integer()) return "expected an integer" + found(json);
    // Reading 64 bits first lets 3000000000 reach the range test and be reported with its value,
    // instead of wrapping to a negative 32-bit number.
    const auto wide = json.get<std::int64_t>();
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max())
        return "expected a 32-bit integer, found " + std::to_string(wide);
    value = static_cast<std::int32_t>(wide);
    return {};
}
nlohmann::json FieldCodec<std::int32_t>::write(const std::int32_t& value) {
    return value;
}

std::string FieldCodec<float>::typeName() {
    return "number";
}
std::string FieldCodec<float>::read(const nlohmann::json& json, float& value, const ReferenceResolver&) {
    // Integers are accepted too: 3 reads as 3.0.
    if (!json.is_number()) return "expected a number" + found(json);
    if (!fitsFloat(json)) return "expected a number within the float range, found " + json.dump();
    value = json.get<float>();
    return {};
}
nlohmann::json FieldCodec<float>::write(const float& value) {
    // The float widens to a double, so 0.1 is written as 0.10000000149011612, which reads back as
    // the same float.
    return value;
}

std::string FieldCodec<std::string>::typeName() {
    return "text";
}
std::string FieldCodec<std::string>::read(const nlohmann::json& json, std::string& value,
                                          const ReferenceResolver&) {
    if (!json.is_string()) return "expected a text" + found(json);
    value = json.get<std::string>();
    return {};
}
nlohmann::json FieldCodec<std::string>::write(const std::string& value) {
    return value;
}

std::string FieldCodec<glm::vec2>::typeName() {
    return "2D vector";
}
std::string FieldCodec<glm::vec2>::read(const nlohmann::json& json, glm::vec2& value,
                                        const ReferenceResolver&) {
    return readVector<2>(json, value);
}
nlohmann::json FieldCodec<glm::vec2>::write(const glm::vec2& value) {
    // A braced list of bare numbers makes a JSON array, the form that `readVector` accepts.
    return {value.x, value.y};
}

std::string FieldCodec<glm::vec3>::typeName() {
    return "3D vector";
}
std::string FieldCodec<glm::vec3>::read(const nlohmann::json& json, glm::vec3& value,
                                        const ReferenceResolver&) {
    return readVector<3>(json, value);
}
nlohmann::json FieldCodec<glm::vec3>::write(const glm::vec3& value) {
    return {value.x, value.y, value.z};
}

std::string FieldCodec<Handle<SceneObject>>::read(const nlohmann::json& json, Handle<SceneObject>& value,
                                                  const ReferenceResolver& resolver) {
    // Cleared first, so that null succeeds with an empty handle instead of keeping an earlier
    // reference.
    value = {};
    if (json.is_null()) return {};
    if (!json.is_string()) return "expected an object path (text) or null" + found(json);
    std::string error;
    SceneObject* target = resolver.resolve(json.get<std::string>(), error);
    // The resolver must give a reason along with its null: an empty text returned here would pass
    // for success.
    if (!target) return error;
    value = Handle<SceneObject>(target);
    return {};
}

nlohmann::json FieldCodec<Handle<SceneObject>>::write(const Handle<SceneObject>& value) {
    // The path is taken from the object at the time of writing; an empty reference becomes null.
    return value ? nlohmann::json(value.get()->path()) : nlohmann::json(nullptr);
}

} // namespace patrol
