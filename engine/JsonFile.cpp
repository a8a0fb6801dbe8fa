#include "engine/JsonFile.h"

#include "platform/object/Excerpt.h"
#include "platform/object/Text.h"

#include <fstream>
#include <nlohmann/detail/input/json_sax.hpp>
#include <sstream>

namespace patrol {

namespace {

// Builds the document as the library's own parser does, but stops at a value nested deeper than
// maxJsonDepth: what reads a document walks it recursively, and its source map would hold a path
// per level.
class BoundedDocumentBuilder {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    explicit BoundedDocumentBuilder(nlohmann::json& document) : m_builder(document) {}

    bool tooDeep = false;

    bool null() { return m_builder.null(); }
    bool boolean(bool value) { return m_builder.boolean(value); }
    bool number_integer(number_integer_t value) { return m_builder.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return m_builder.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) {
        return m_builder.number_float(value, text);
    }
    bool string(string_t& value) { return m_builder.string(value); }
    bool binary(binary_t& value) { return m_builder.binary(value); }
    bool start_object(std::size_t elements) { return deeper() && m_builder.start_object(elements); }
    bool key(string_t& name) { return m_builder.key(name); }
    bool end_object() {
        --m_depth;
        return m_builder.end_object();
    }
    bool start_array(std::size_t elements) { return deeper() && m_builder.start_array(elements); }
    bool end_array() {
        --m_depth;
        return m_builder.end_array();
    }
    // Throws the library's own exception, as its parser does.
    template <class Exception>
    bool parse_error(std::size_t at, const std::string& token, const Exception& error) {
        return m_builder.parse_error(at, token, error);
    }

private:
    bool deeper() {
        if (++m_depth <= maxJsonDepth) return true;
        tooDeep = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<nlohmann::json> m_builder;
    std::size_t m_depth = 0;
};

// "origin:line:column" of the byte at `offset`.
std::string placeOf(const std::string& text, std::size_t offset, const std::string& origin) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return origin + ":" + std::to_string(line) + ":" + std::to_string(column);
}


// The document read by the library's parser with its nesting bounded; false when it nests too deep.
// Malformed JSON throws the library's parse_error.
bool parseBounded(const std::string& text, nlohmann::json& json) {
    nlohmann::json document;
    BoundedDocumentBuilder builder(document);
    if (!nlohmann::json::sax_parse(text, &builder)) return false;
    json = std::move(document);
    return true;
}

} // namespace

bool parseJsonText(const std::string& text, const std::string& origin, nlohmann::json& json,
                   std::string& error) {
    try {
        if (parseBounded(text, json)) return true;
        error = placeOf(text, firstTooDeep(text), origin) + ": JSON nests more than " +
                std::to_string(maxJsonDepth) + " arrays and objects deep";
        return false;
    } catch (const nlohmann::json::parse_error& failure) {
        std::string reason = failure.what();
        if (const std::size_t colon = reason.find(": "); colon != std::string::npos)
            reason = reason.substr(colon + 2);
        // The library quotes what it last read, which may be a whole line of megabytes. It counts
        // the bytes it read; people look for a line and a column.
        error = placeOf(text, failure.byte > 0 ? failure.byte - 1 : 0, origin) +
                ": malformed JSON: " + excerpt(reason, 200);
        return false;
    } catch (const nlohmann::json::exception& failure) {
        // A number beyond what a double holds (1e999) is refused as a whole, not at a position.
        error = origin + ": unreadable JSON: " + std::string(failure.what());
        return false;
    }
}

std::size_t firstTooDeep(std::string_view text) {
    std::size_t depth = 0;
    bool inText = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inText) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxJsonDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return text.size();
}

bool jsonOrText(const std::string& text, nlohmann::json& value, std::string& error) {
    if (const std::string reason = notUtf8(text); !reason.empty()) {
        error = "the value's " + reason;
        return false;
    }
    try {
        if (parseBounded(text, value)) return true;
        error = "the value nests more than " + std::to_string(maxJsonDepth) + " arrays and objects deep";
        return false;
    } catch (const nlohmann::json::exception&) {
        // Not JSON (or a number beyond a double): the text itself.
        value = text;
        return true;
    }
}

bool readJsonFile(const std::filesystem::path& path, nlohmann::json& json, std::string& error,
                  JsonSourceMap* positions, std::uintmax_t* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    if (bytes) *bytes = content.size();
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
