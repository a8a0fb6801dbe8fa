#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace patrol {

// The persistent key-value store of integers and floats. Keys are compared exactly.
// A missing key reads 0 / 0.0, and so does a key read with the other type than it was written.
// Every write is visible to the next read at once. A write reported Saved is on disk and survives
// the process being killed; one reported Waiting is kept in memory and saved by a later keepUp()
// or saveWaiting(), as soon as the disk takes it.
class PreferenceStore {
public:
    using Value = std::variant<std::int32_t, float>;
    struct Entry {
        std::string key;
        Value value;
    };
    enum class Write { Saved, Waiting };
    // A change as it reached the disk.
    struct Change {
        enum class Kind { Set, Delete, Clear } kind = Kind::Set;
        std::string key; // empty for Clear
        Value value;     // for Set
    };
    // Whether writes reach the disk now and, when they do not, why, in words for the player.
    struct Health {
        bool saving = true;
        std::string reason;
    };

    virtual ~PreferenceStore() = default;

    virtual std::int32_t getInt(std::string_view key) const = 0;
    virtual float getFloat(std::string_view key) const = 0;
    virtual Write setInt(std::string_view key, std::int32_t value) = 0;
    virtual Write setFloat(std::string_view key, float value) = 0;
    virtual Write deleteKey(std::string_view key) = 0;

    // For tools and tests: every entry the game reads, in key order, and removal of them all.
    virtual std::vector<Entry> entries() const = 0;
    virtual Write reset() = 0;

    // False while a change of this key (or a reset) waits to be saved: the game reads a value the
    // disk does not hold yet.
    virtual bool isSaved(std::string_view key) const = 0;
    // Changes made and not saved yet.
    virtual std::size_t waiting() const = 0;
    virtual Health health() const = 0;

    // Once a frame, between frames: takes in what other programs changed in the store and retries
    // what waits, never holding the frame up for more than a few milliseconds. Returns the changes
    // saved by this call, oldest first.
    virtual std::vector<Change> keepUp() = 0;
    // Before the program ends: one last try to save what waits, waiting up to `patience` for a lock
    // that another program holds.
    virtual std::vector<Change> saveWaiting(std::chrono::milliseconds patience) = 0;
};

} // namespace patrol
