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
bool parseJsonText(const std::string& text, const std::string& origin, nlohmann::json& json,
                   std::string& error);

} // namespace patrol
