#include "engine/JsonSourceMap.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace patrol {

namespace {

// An iterator over the text that remembers how far the parser has read: when the parser reports
// a value, it has just read the value's last character (and, after a number, one more).
class ReadingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    ReadingIterator(const char* at, const char** reached) : m_at(at), m_reached(reached) {}
    reference operator*() const { return *m_at; }
    ReadingIterator& operator++() {
        *m_reached = ++m_at;
        return *this;
    }
    ReadingIterator operator++(int) {
        ReadingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const ReadingIterator& other) const { return m_at == other.m_at; }

private:
    const char* m_at;
    const char** m_reached;
};

// Follows the parse with the path of each value (as member names and array positions) and notes
// where the value starts: the first character after the previous value that is not white space
// or one of the separators `,` and `:`.
class PositionRecorder : public nlohmann::json::json_sax_t {
public:
    struct Found {
        std::vector<std::string> path; // member names, or positions as decimal text
        std::size_t offset;
    };

    PositionRecorder(const std::string& text, const char** reached) : m_text(text), m_reached(reached) {}

    std::vector<Found> found;

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool key(string_t& name) override {
        m_open.back().key = name;
        m_scanned = consumed();
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    struct Container {
        bool isArray;
        std::size_t elements = 0; // arrays: the elements begun so far
        std::string key;          // objects: the member being read
    };

    std::size_t consumed() const { return static_cast<std::size_t>(*m_reached - m_text.data()); }

    std::size_t start() const {
        std::size_t at = m_scanned;
        while (at < m_text.size() && std::string_view(" \t\r\n,:").find(m_text[at]) != std::string_view::npos)
            ++at;
        return at;
    }
    // The path of the value starting now: in each enclosing array, the element being read.
    std::vector<std::string> pathHere() {
        if (!m_open.empty() && m_open.back().isArray) ++m_open.back().elements;
        std::vector<std::string> path;
        for (const Container& container : m_open)
            path.push_back(container.isArray ? std::to_string(container.elements - 1) : container.key);
        return path;
    }
    bool value() {
        found.push_back({pathHere(), start()});
        m_scanned = consumed();
        return true;
    }
    bool open(bool isArray) {
        found.push_back({pathHere(), start()});
        m_scanned = consumed();
        m_open.push_back({isArray, 0, {}});
        return true;
    }
    bool close() {
        m_open.pop_back();
        m_scanned = consumed();
        return true;
    }

    const std::string& m_text;
    const char** m_reached;
    std::size_t m_scanned = 0; // everything before this offset belongs to values already found
    std::vector<Container> m_open;
};

const nlohmann::json* valueAt(const nlohmann::json& document, const std::vector<std::string>& path) {
    const nlohmann::json* at = &document;
    for (const std::string& step : path) {
        if (at->is_array()) {
            const std::size_t index = std::stoul(step);
            if (index >= at->size()) return nullptr;
            at = &(*at)[index];
        } else if (at->is_object()) {
            auto member = at->find(step);
            if (member == at->end()) return nullptr;
            at = &*member;
        } else {
            return nullptr;
        }
    }
    return at;
}

} // namespace

bool JsonSourceMap::record(const std::string& text, const nlohmann::json& document) {
    m_positions.clear();
    const char* reached = text.data();
    PositionRecorder recorder(text, &reached);
    const ReadingIterator first(text.data(), &reached), last(text.data() + text.size(), &reached);
    if (!nlohmann::json::sax_parse(first, last, &recorder)) return false;

    std::vector<std::size_t> lineStarts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') lineStarts.push_back(i + 1);
    for (const PositionRecorder::Found& found : recorder.found) {
        // A member named twice keeps the last value, as the document does; the first is gone.
        const nlohmann::json* value = valueAt(document, found.path);
        if (!value) continue;
        const auto line = std::upper_bound(lineStarts.begin(), lineStarts.end(), found.offset) - 1;
        m_positions[value] = {static_cast<std::size_t>(line - lineStarts.begin()) + 1,
                              found.offset - *line + 1};
    }
    return true;
}

const JsonSourceMap::Position* JsonSourceMap::find(const nlohmann::json& value) const {
    auto found = m_positions.find(&value);
    return found == m_positions.end() ? nullptr : &found->second;
}

std::string JsonSourceMap::place(const std::string& origin, const nlohmann::json& value) const {
    const Position* position = find(value);
    if (!position) return origin;
    return origin + ":" + std::to_string(position->line) + ":" + std::to_string(position->column);
}

} // namespace patrol
