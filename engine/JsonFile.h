#pragma once

#include "engine/JsonSourceMap.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace patrol {

// The most arrays and objects a JSON text may nest, one in another. A scene's objects nest at most
// 128 deep, two levels each (the object and its children), so scene data stays well inside it.
inline constexpr std::size_t maxJsonDepth = 512;

// Reads and parses a JSON file. On failure returns false with `error` naming the file and, for
// malformed JSON, the line and column. With `positions`, also records where each value starts;
// with `bytes`, the file's size.
bool readJsonFile(const std::filesystem::path& path, nlohmann::json& json, std::string& error,
                  JsonSourceMap* positions = nullptr, std::uintmax_t* bytes = nullptr);
// Records where each value of `document`, read from the file at `path` before, starts in it; false if
// the file cannot be read or parsed now.
bool recordJsonPositions(const std::filesystem::path& path, const nlohmann::json& document,
                         JsonSourceMap& positions);
// Parses `text`; on failure returns false with `error` giving `origin`, the line and the column, and
// what is wrong: malformed, or nested more than maxJsonDepth deep.
bool parseJsonText(const std::string& text, const std::string& origin, nlohmann::json& json,
                   std::string& error);
// Where the first array or object nested deeper than maxJsonDepth opens in `text`, which is JSON up
// to there, or the text's length when none does. For readers of JSON that follow it recursively.
std::size_t firstTooDeep(std::string_view text);
// A value typed by a person (a script's line, `--set`): JSON when it reads as JSON, else the text
// itself. False with `error` when it is JSON nested more than maxJsonDepth deep or is not UTF-8.
bool jsonOrText(const std::string& text, nlohmann::json& value, std::string& error);

} // namespace patrol
