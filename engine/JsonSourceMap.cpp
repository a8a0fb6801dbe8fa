#include "engine/JsonSourceMap.h"

#include <algorithm>
#include <iterator>
#include <string_view>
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

// Follows the parse beside the parsed document and notes where each value starts: the first
// character after the previous value that is not white space or one of the separators `,` and
// `:`. Each value is found in the document as a member or element of the container being read, so
// what is kept is one entry per open container, never a path per value.
class PositionRecorder : public nlohmann::json::json_sax_t {
public:
    PositionRecorder(const std::string& text, const nlohmann::json& document, const char** reached,
                     std::unordered_map<const nlohmann::json*, JsonSourceMap::Position>& positions)
        : m_text(text), m_document(document), m_reached(reached), m_positions(positions) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') m_lineStarts.push_back(i + 1);
    }

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(); }
    bool start_array(std::size_t) override { return open(); }
    bool key(string_t& name) override {
        m_open.back().key = std::move(name);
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
        const nlohmann::json* value; // in the document; null where the text and the document differ
        std::size_t elements = 0;    // arrays: the elements begun so far
        std::string key;             // objects: the member being read
    };

    std::size_t consumed() const { return static_cast<std::size_t>(*m_reached - m_text.data()); }

    std::size_t start() const {
        std::size_t at = m_scanned;
        while (at < m_text.size() && std::string_view(" \t\r\n,:").find(m_text[at]) != std::string_view::npos)
            ++at;
        return at;
    }
    // The value starting now, in the document. A member named twice is the document's last one, so
    // the first one's contents are looked up there too, and where it has none they get no place.
    const nlohmann::json* here() {
        if (m_open.empty()) return &m_document;
        Container& container = m_open.back();
        const nlohmann::json* in = container.value;
        if (!in) return nullptr;
        if (in->is_array()) {
            const std::size_t index = container.elements++;
            return index < in->size() ? &(*in)[index] : nullptr;
        }
        if (!in->is_object()) return nullptr;
        const auto member = in->find(container.key);
        return member == in->end() ? nullptr : &*member;
    }
    const nlohmann::json* note() {
        const nlohmann::json* value = here();
        if (value) {
            const std::size_t offset = start();
            const auto line = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset) - 1;
            m_positions[value] = {static_cast<std::size_t>(line - m_lineStarts.begin()) + 1,
                                  offset - *line + 1};
        }
        m_scanned = consumed();
        return value;
    }
    bool value() {
        note();
        return true;
    }
    bool open() {
        m_open.push_back({note(), 0, {}});
        return true;
    }
    bool close() {
        m_open.pop_back();
        m_scanned = consumed();
        return true;
    }

    const std::string& m_text;
    const nlohmann::json& m_document;
    const char** m_reached;
    std::unordered_map<const nlohmann::json*, JsonSourceMap::Position>& m_positions;
    std::vector<std::size_t> m_lineStarts{0};
    std::size_t m_scanned = 0; // everything before this offset belongs to values already found
    std::vector<Container> m_open;
};

} // namespace

bool JsonSourceMap::record(const std::string& text, const nlohmann::json& document) {
    m_positions.clear();
    const char* reached = text.data();
    PositionRecorder recorder(text, document, &reached, m_positions);
    const ReadingIterator first(text.data(), &reached), last(text.data() + text.size(), &reached);
    if (nlohmann::json::sax_parse(first, last, &recorder)) return true;
    m_positions.clear();
    return false;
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
