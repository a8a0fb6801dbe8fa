#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace patrol {

// The persistent key-value store of integers and floats. Keys are compared exactly.
// A missing key reads 0 / 0.0, and so does a key read with the other type than it was written.
// Every write is visible to the next read at once and is durable once the call returns.
class PreferenceStore {
public:
    using Value = std::variant<std::int32_t, float>;
    struct Entry {
        std::string key;
        Value value;
    };

    virtual ~PreferenceStore() = default;

    virtual std::int32_t getInt(std::string_view key) const = 0;
    virtual float getFloat(std::string_view key) const = 0;
    virtual void setInt(std::string_view key, std::int32_t value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void deleteKey(std::string_view key) = 0;

    // For tools and tests: every stored entry in key order, and removal of them all.
    virtual std::vector<Entry> entries() const = 0;
    virtual void reset() = 0;
};

} // namespace patrol
