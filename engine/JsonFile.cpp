/*
 * Turns text or a file into a JSON document and turns the parser's exceptions into a false return
 * with a message that begins with the origin. readJsonFile loads the bytes, hands them to
 * parseJsonText and records positions only once the parse has succeeded. recordJsonPositions reads
 * the file again for a document that already sits at its lasting address.
 */
#include "engine/JsonFile.h"

#include <fstream>
#include <sstream>

namespace patrol {

bool parseJsonText(const std::string& text, const std::string& origin, nlohmann::json& json,
                   std::string& error) {
    try {
        json = nlohmann::json::parse(text);
        return true;
    } catch (const nlohmann::json::parse_error& failure) {
        // The library reports a byte offset; people look for a line and a column.
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i + 1 < failure.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string reason = failure.what();
        // Drops the library's prefix, which gives the position in its own way.
        if (const std::size_t colon = reason.find(": "); colon != std::string::npos)
            reason = reason.substr(colon + 2);
        error = origin + ":" + std::to_string(line) + ":" + std::to_string(column) +
                ": malformed JSON: " + reason;
        return false;
    } catch (const nlohmann::json::exception& failure) {
        // A number beyond what a double holds (1e999) is refused as a whole, not at a position.
        error = origin + ": unreadable JSON: " + std::string(failure.what());
        return false;
    }
}

bool readJsonFile(const std::filesystem::path& path, nlohmann::json& json, std::string& error,
                  JsonSourceMap* positions) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    if (!parseJsonText(content, path.string(), json, error)) return false;
    if (positions) positions->record(content, json);
    return true;
}

bool recordJsonPositions(const std::filesystem::path& path, const nlohmann::json& document,
                         JsonSourceMap& positions) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    return positions.record(text.str(), document);
}

} // namespace patrol
