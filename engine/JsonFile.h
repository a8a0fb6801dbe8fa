#pragma once

#include "engine/JsonSourceMap.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace patrol {

// Reads and parses a JSON file. On failure returns false with `error` naming the file and, for
// malformed JSON, the line and column. With `positions`, also records where each value starts.
bool readJsonFile(const std::filesystem::path& path, nlohmann::json& json, std::string& error,
                  JsonSourceMap* positions = nullptr);
// Records where each value of `document`, read from the file at `path` before, starts in it; false if
// the file cannot be read or parsed now.
bool recordJsonPositions(const std::filesystem::path& path, const nlohmann::json& document,
                         JsonSourceMap& positions);
bool parseJsonText(const std::string& text, const std::string& origin, nlohmann::json& json,
                   std::string& error);

} // namespace patrol
