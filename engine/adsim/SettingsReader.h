/*
 * Copies one JSON object into typed settings. The caller passes in variables that already hold
 * their defaults; a typed read overwrites its variable only when the key is present and the value
 * fits, so an absent key keeps the default. The typed reads look their key up through find(),
 * which gives null once an error is recorded, so the first failure turns later reads into no-ops
 * and its message survives. The caller can therefore make all its reads in a row and check ok()
 * once at the end. The JSON object and the error string are held by reference and must outlive the
 * reader.
 */
#pragma once

#include "engine/adsim/AnswerSchedule.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace patrol::adsim {

// Reads the fields of one JSON object of a simulation's settings without throwing. The first bad
// field sets `error` to its path and stops every later read from changing anything.
class SettingsReader {
public:
    // An error string that already holds text makes the reader start out failed, so readers of
    // nested objects can share one string and stop together.
    SettingsReader(const nlohmann::json& object, std::string path, std::string& error)
        : m_object(object), m_path(std::move(path)), m_error(error) {
        if (!m_object.is_object()) fail("", "must be an object");
    }

    bool ok() const { return m_error.empty(); }
    // Path "ads" and key "delay" give "ads.delay"; with an empty path it is just "delay".
    std::string path(std::string_view key) const {
        return m_path.empty() ? std::string(key) : m_path + "." + std::string(key);
    }
    // Fails on keys the caller does not know, so a misspelt key cannot go unnoticed.
    void only(std::initializer_list<std::string_view> keys) {
        if (!ok()) return;
        for (const auto& [key, value] : m_object.items()) {
            bool known = false;
            for (std::string_view k : keys)
                known = known || k == key;
            if (!known) return fail(key, "is not a known key");
        }
    }
    const nlohmann::json* find(std::string_view key) const {
        if (!ok()) return nullptr;
        const auto found = m_object.find(std::string(key));
        return found == m_object.end() ? nullptr : &*found;
    }
    void number(std::string_view key, double& out, bool nonNegative = true) {
        const nlohmann::json* value = find(key);
        if (!value) return;
        if (!value->is_number()) return fail(key, "must be a number");
        const double read = value->get<double>();
        // Written as a negated comparison so that NaN is refused along with negative numbers; 0
        // passes.
        if (nonNegative && !(read >= 0)) return fail(key, "must not be negative");
        out = read;
    }
    // Tells three cases apart: an absent key keeps the old value, a JSON null clears it, and a
    // number replaces it.
    void optionalNumber(std::string_view key, std::optional<double>& out) {
        const nlohmann::json* value = find(key);
        if (!value) return;
        if (value->is_null()) {
            out.reset();
            return;
        }
        double read = 0;
        number(key, read);
        // number() leaves `read` at 0 when it fails, so without this check a bad field would be
        // stored as 0.
        if (ok()) out = read;
    }
    void integer(std::string_view key, int& out) {
        const nlohmann::json* value = find(key);
        if (!value) return;
        // A value written as 2.0 is refused too, because the JSON library stores it as floating
        // point.
        if (!value->is_number_integer()) return fail(key, "must be an integer");
        out = value->get<int>();
    }
    void integer64(std::string_view key, std::int64_t& out) {
        const nlohmann::json* value = find(key);
        if (!value) return;
        if (!value->is_number_integer()) return fail(key, "must be an integer");
        out = value->get<std::int64_t>();
    }
    void boolean(std::string_view key, bool& out) {
        const nlohmann::json* value = find(key);
        if (!value) return;
        if (!value->is_boolean()) return fail(key, "must be true or false");
        out = value->get<bool>();
    }
    void text(std::string_view key, std::string& out) {
        const nlohmann::json* value = find(key);
        if (!value) return;
        if (!value->is_string()) return fail(key, "must be a text");
        out = value->get<std::string>();
    }
    // How answers are delivered: "deterministic" (at set game times) or "realtime".
    void timing(std::string_view key, AnswerTiming& out) {
        const nlohmann::json* value = find(key);
        if (!value) return;
        if (*value == "deterministic")
            out = AnswerTiming::Deterministic;
        else if (*value == "realtime")
            out = AnswerTiming::RealTime;
        else
            fail(key, "must be \"deterministic\" or \"realtime\"");
    }
    // An empty key blames the object itself: at the root the message reads "settings must be an
    // object", while path "ads" and key "delay" give "ads.delay must be a number".
    void fail(std::string_view key, std::string_view why) {
        if (ok())
            m_error = (key.empty() ? (m_path.empty() ? std::string("settings") : m_path) : path(key)) + " " +
                      std::string(why);
    }

private:
    const nlohmann::json& m_object;
    std::string m_path;
    std::string& m_error;
};

} // namespace patrol::adsim
