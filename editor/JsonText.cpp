/*
 * Keeps two readings of one JSON text, a parsed document for the values and a tree of byte ranges
 * for where each stands, and walks both with the same paths. An edit looks up its place in the
 * tree, works out replacements against the current text and hands them to commit, which splices
 * them in and has reparse read the result anew. Text, document and tree are replaced together, and
 * only once the new text has passed both readings, so a failed edit leaves all three alone. Node
 * pointers and offsets taken before a successful edit must not be used after it.
 */
#include "editor/JsonText.h"

#include "engine/JsonFile.h"
#include "platform/object/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace patrol {

namespace {

// Far deeper than any scene file; it keeps the scanner's recursion off the end of the stack.
constexpr int maxNesting = 512;

std::string spaces(std::size_t count) {
    return std::string(count, ' ');
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Numbers as the fields hold them: a float in its shortest text ("0.45", not "0.449999988").
std::string numberText(const nlohmann::json& number) {
    // Integers keep their own digits here: going through double would round those past 2^53.
    if (!number.is_number_float()) return number.dump();
    const double value = number.get<double>();
    const auto single = static_cast<float>(value);
    // A double that equals its own float came from a float field or loses nothing as one, so the
    // float's shorter text will do. 0.5 passes; 0.1 read as a double differs from 0.1f widened and
    // goes to shortestDecimal.
    if (std::isfinite(value) && static_cast<double>(single) == value) return shortestText(single);
    return shortestDecimal(value);
}

// The members of an object in the order they are written.
using KeyOrder = std::function<std::vector<std::string>(const nlohmann::json& object, const JsonText::Path& path)>;

// A value on one line, spaced as the content is written: {"name": "Cone", "position": [0, 1, 2]}.
std::string compactText(const nlohmann::json& value, JsonText::Path& path, const KeyOrder& keys) {
    if (value.is_number()) return numberText(value);
    if (value.is_array()) {
        std::string text = "[";
        for (std::size_t i = 0; i < value.size(); ++i) {
            // The path follows the recursion because `keys` looks up the written order by place.
            // Each push is matched by a pop, so the caller gets its path back unchanged.
            path.push_back(std::to_string(i));
            text += (i ? ", " : "") + compactText(value[i], path, keys);
            path.pop_back();
        }
        return text + "]";
    }
    if (value.is_object()) {
        std::string text = "{";
        // `keys` may name only members that `value` has: indexing a const object with a missing
        // key is undefined.
        for (const std::string& key : keys(value, path)) {
            path.push_back(key);
            text += (text.size() > 1 ? ", " : "") + nlohmann::json(key).dump() + ": " +
                    compactText(value[key], path, keys);
            path.pop_back();
        }
        return text + "}";
    }
    // Bytes that are not valid UTF-8 become the replacement character; the default handler would
    // throw on them.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Whether `value` has a member or an element that `old` lacks, at any depth.
bool grows(const nlohmann::json& old, const nlohmann::json& value) {
    // Scalars and a change of type do not count as growth. From here on both are arrays or both
    // are objects.
    if (old.type() != value.type() || !value.is_structured()) return false;
    if (value.is_array()) {
        if (value.size() > old.size()) return true;
        // `value` is no longer than `old` here, so old[i] exists.
        for (std::size_t i = 0; i < value.size(); ++i)
            if (grows(old[i], value[i])) return true;
        return false;
    }
    // Sizes alone would not tell: an object that swaps one key for another keeps its size and
    // still grows.
    for (const auto& [key, item] : value.items())
        if (!old.contains(key) || grows(old[key], item)) return true;
    return false;
}

// Two numbers that the fields would hold alike: what the file says and what a float field gives
// back for it ("0.45" and 0.449999988079071) are the same value.
bool sameNumber(const nlohmann::json& a, const nlohmann::json& b) {
    if (!a.is_number() || !b.is_number()) return false;
    const double x = a.get<double>(), y = b.get<double>();
    return x == y || static_cast<float>(x) == static_cast<float>(y);
}

bool sameValue(const nlohmann::json& a, const nlohmann::json& b) {
    // Numbers go first because 1 and 1.0 have different JSON types; compared by type they would
    // differ, and an untouched value would be rewritten.
    if (a.is_number() || b.is_number()) return sameNumber(a, b);
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_array()) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        // With equal sizes already checked, finding each key of `a` in `b` is enough to show that
        // the key sets match.
        for (const auto& [key, item] : a.items())
            if (!b.contains(key) || !sameValue(item, b[key])) return false;
        return true;
    }
    return a == b;
}

std::string pathText(const JsonText::Path& path) {
    std::string text;
    for (const std::string& step : path)
        text += "/" + step;
    return text.empty() ? "the document" : "\"" + text + "\"";
}

// The whole step must be decimal digits: "12" gives 12, while "2x", "-1" and an empty step give
// nothing. Callers use this to tell an array position from a member name.
std::optional<std::size_t> indexOf(std::string_view step) {
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(step.data(), step.data() + step.size(), index);
    if (error != std::errc() || end != step.data() + step.size() || step.empty()) return std::nullopt;
    return index;
}

} // namespace

// Reads the layout of JSON text the parser has already accepted: where each value, member key,
// object and array begins and ends.
class JsonTextScanner {
public:
    using Node = JsonText::Node;

    // Holds a reference, so the text must outlive the scanner. The nodes it fills hold offsets
    // alone and stay good when the text is moved afterwards.
    explicit JsonTextScanner(const std::string& text) : m_text(text) {}

    // False when the text nests deeper than maxNesting.
    bool scan(Node& root) { return value(root, 0); }

private:
    void skip() {
        while (m_at < m_text.size() && isSpace(m_text[m_at]))
            ++m_at;
    }
    void string() {
        for (++m_at; m_at < m_text.size() && m_text[m_at] != '"'; ++m_at)
            if (m_text[m_at] == '\\') ++m_at;
        ++m_at;
    }
    // Fills `node` with the value's range, `end` being one past its last byte, and its children by
    // recursion. It checks no syntax and relies on the parser having accepted the text, so it must
    // not run on anything else.
    bool value(Node& node, int depth) {
        if (depth > maxNesting) return false;
        skip();
        node.begin = m_at;
        const char open = m_text[m_at];
        if (open == '{' || open == '[') {
            node.kind = open == '{' ? Node::Kind::Object : Node::Kind::Array;
            const char close = open == '{' ? '}' : ']';
            ++m_at;
            skip();
            while (m_text[m_at] != close) {
                // The reference holds through the recursion, which adds to the child's own
                // children and not to this vector.
                Node& child = node.children.emplace_back();
                if (node.kind == Node::Kind::Object) {
                    // Set for members alone; an element's keyBegin stays 0, which is why code that
                    // needs a child's start chooses by the container's kind.
                    child.keyBegin = m_at;
                    string();
                    child.key = key(child.keyBegin, m_at);
                    skip();
                    ++m_at; // the colon
                }
                if (!value(child, depth + 1)) return false;
                skip();
                if (m_text[m_at] == ',') ++m_at;
                skip();
            }
            ++m_at;
        } else if (open == '"') {
            string();
        } else {
            // A number, true, false or null has no closing mark and runs up to white space, a
            // comma or a closing bracket.
            while (m_at < m_text.size() && !isSpace(m_text[m_at]) && m_text[m_at] != ',' &&
                   m_text[m_at] != ']' && m_text[m_at] != '}')
                ++m_at;
        }
        node.end = m_at;
        return true;
    }
    std::string key(std::size_t begin, std::size_t end) const {
        const std::string_view quoted(m_text.data() + begin, end - begin);
        if (quoted.find('\\') == std::string_view::npos) return std::string(quoted.substr(1, quoted.size() - 2));
        return nlohmann::json::parse(quoted).get<std::string>();
    }

    const std::string& m_text;
    std::size_t m_at = 0;
};

std::optional<JsonText> JsonText::parse(std::string text, const std::string& origin, std::string& error) {
    JsonText parsed;
    parsed.m_origin = origin;
    // `error` is written on success too, as an empty text.
    error = reparse(parsed, std::move(text), origin);
    if (!error.empty()) return std::nullopt;
    return parsed;
}

// Both readings go into locals and `into` is assigned last, which is how the edits can fail
// without changing anything. The parser must come before the scanner, which trusts its input's
// syntax.
std::string JsonText::reparse(JsonText& into, std::string text, const std::string& origin) {
    nlohmann::json document;
    std::string error;
    if (!parseJsonText(text, origin, document, error)) return error;
    Node root;
    // The root is at depth 0, so a value at depth 512 still passes and one at 513 is refused.
    if (!JsonTextScanner(text).scan(root)) return origin + ": values nest more than 512 deep";
    into.m_text = std::move(text);
    into.m_document = std::move(document);
    into.m_root = std::move(root);
    return {};
}

// An empty path gives the root. The result points into m_root and dangles after the next
// successful edit.
const JsonText::Node* JsonText::node(const Path& path) const {
    const Node* at = &m_root;
    for (const std::string& step : path) {
        if (at->kind == Node::Kind::Object) {
            // A key given twice means its last value, as the parsed document has it.
            auto member = std::find_if(at->children.rbegin(), at->children.rend(),
                                       [&](const Node& child) { return child.key == step; });
            if (member == at->children.rend()) return nullptr;
            at = &*member;
        } else if (at->kind == Node::Kind::Array) {
            const std::optional<std::size_t> index = indexOf(step);
            if (!index || *index >= at->children.size()) return nullptr;
            at = &at->children[*index];
        } else {
            return nullptr;
        }
    }
    return at;
}

// Makes the same walk as node() over the parsed values. Both trees come from one text, so a path
// that node() resolves is found here too; set() dereferences the result on that ground.
const nlohmann::json* JsonText::find(const Path& path) const {
    const nlohmann::json* at = &m_document;
    for (const std::string& step : path) {
        if (at->is_object()) {
            auto member = at->find(step);
            if (member == at->end()) return nullptr;
            at = &*member;
        } else if (at->is_array()) {
            const std::optional<std::size_t> index = indexOf(step);
            if (!index || *index >= at->size()) return nullptr;
            at = &(*at)[*index];
        } else {
            return nullptr;
        }
    }
    return at;
}

std::optional<JsonText::Position> JsonText::position(const Path& path) const {
    const Node* at = node(path);
    if (!at) return std::nullopt;
    // Counts the newlines in front of the value itself, not of its key.
    const std::size_t line = static_cast<std::size_t>(
        std::count(m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(at->begin), '\n'));
    return Position{line + 1, column(at->begin) + 1};
}

// Goes down one container at a time until no child holds the offset. In {"a": [1, 2]} offset 10,
// the 2, gives a, 1; offset 9, the space before it, gives a alone. An offset outside all children
// of the root gives the empty path.
JsonText::Path JsonText::pathAt(std::size_t offset) const {
    Path path;
    const Node* at = &m_root;
    while (true) {
        const Node* inside = nullptr;
        for (std::size_t i = 0; i < at->children.size() && !inside; ++i) {
            const Node& child = at->children[i];
            // A member counts from its key's quote, so an offset within the key or on the colon
            // finds the member and not the object around it.
            const std::size_t begin = at->kind == Node::Kind::Object ? child.keyBegin : child.begin;
            if (offset >= begin && offset < child.end) {
                inside = &child;
                path.push_back(at->kind == Node::Kind::Object ? child.key : std::to_string(i));
            }
        }
        if (!inside) return path;
        at = inside;
    }
}

std::string JsonText::source(const Path& path) const {
    const Node* at = node(path);
    return at ? m_text.substr(at->begin, at->end - at->begin) : std::string();
}

std::size_t JsonText::column(std::size_t offset) const {
    // Searching from the byte before `offset` puts a newline on the line it ends. Offset 0 is
    // taken apart because 0 - 1 would wrap and search the whole text.
    const std::size_t newline = offset == 0 ? std::string::npos : m_text.rfind('\n', offset - 1);
    return newline == std::string::npos ? offset : offset - newline - 1;
}

// Measures the white space that starts the line, whatever stands between it and `offset`: for an
// array that opens after a key indented by two, the answer is 2. Tabs count as one each.
std::size_t JsonText::lineIndent(std::size_t offset) const {
    std::size_t at = offset - column(offset);
    const std::size_t start = at;
    while (at < m_text.size() && (m_text[at] == ' ' || m_text[at] == '\t'))
        ++at;
    return at - start;
}

// The step by which the file indents a member past its container's line: that of the first
// container laid out a member a line, else two spaces.
std::size_t JsonText::indentUnit() const {
    std::vector<const Node*> open{&m_root};
    while (!open.empty()) {
        const Node* at = open.back();
        open.pop_back();
        if (multiLine(*at)) {
            const std::size_t inner = memberIndent(*at), outer = lineIndent(at->begin);
            // Members no further in than their container's line give no usable step, and the
            // unsigned difference would wrap, so the search goes on.
            if (inner > outer) return inner - outer;
        }
        for (const Node& child : at->children)
            open.push_back(&child);
    }
    return 2;
}

// The first child decides for the whole container: a newline between the bracket and that child
// means a member a line. When find() gives npos, the comparison is false.
bool JsonText::multiLine(const Node& container) const {
    if (container.children.empty()) return false;
    const Node& first = container.children.front();
    const std::size_t start = container.kind == Node::Kind::Object ? first.keyBegin : first.begin;
    return m_text.find('\n', container.begin) < start;
}

// The container must have a child, since front() of an empty vector is undefined.
std::size_t JsonText::memberIndent(const Node& container) const {
    const Node& first = container.children.front();
    return lineIndent(container.kind == Node::Kind::Object ? first.keyBegin : first.begin);
}

std::string JsonText::separator(const Node& container) const {
    const bool object = container.kind == Node::Kind::Object;
    // With two children the file shows its own separator, comma and white space together, and new
    // pieces copy it byte for byte. With fewer, one is made up from the layout.
    if (container.children.size() >= 2) {
        const Node& second = container.children[1];
        const std::size_t from = container.children[0].end, to = object ? second.keyBegin : second.begin;
        return m_text.substr(from, to - from);
    }
    return multiLine(container) ? ",\n" + spaces(memberIndent(container)) : ", ";
}

std::vector<std::string> JsonText::keysInOrder(const nlohmann::json& object, const Path& path,
                                               const MemberOrder& order) const {
    // Those the text has keep their order; the others go in by rank, in front of the first of a
    // higher one, else at the end.
    std::vector<std::string> keys, added;
    // There may be nothing at `path` yet, or a value of another kind; then `keys` starts empty and
    // all members count as added.
    const Node* written = node(path);
    if (written && written->kind == Node::Kind::Object)
        for (const Node& member : written->children)
            if (object.contains(member.key) && std::find(keys.begin(), keys.end(), member.key) == keys.end())
                keys.push_back(member.key);
    for (const auto& item : object.items())
        if (std::find(keys.begin(), keys.end(), item.key()) == keys.end()) added.push_back(item.key());
    if (order)
        std::stable_sort(added.begin(), added.end(),
                         [&](const std::string& a, const std::string& b) { return order(path, a) < order(path, b); });
    // A key goes behind those of its own rank. With name at 0 and size at 2 already written, color
    // at 1 lands between them; `added` being sorted keeps keys of equal rank in turn.
    for (const std::string& key : added) {
        auto before = order ? std::find_if(keys.begin(), keys.end(),
                                           [&](const std::string& k) { return order(path, k) > order(path, key); })
                            : keys.end();
        keys.insert(before, key);
    }
    return keys;
}

std::string JsonText::compactOf(const nlohmann::json& value, Path& path, const MemberOrder& order) const {
    return compactText(value, path, [this, &order](const nlohmann::json& object, const Path& at) {
        return keysInOrder(object, at, order);
    });
}

// Tries the value on one line and breaks it up only if it runs past the width, then asks the same
// of each member, so short inner values stay on one line. At column 10 a compact text of 70 bytes
// fits in 80 and one of 71 is broken.
std::string JsonText::layout(const nlohmann::json& value, std::size_t column, std::size_t indent, Path& path,
                             const MemberOrder& order) const {
    std::string compact = compactOf(value, path, order);
    // Scalars and empty containers cannot be broken, so they are written as they are at whatever
    // length.
    const bool container = (value.is_array() || value.is_object()) && !value.empty();
    if (!container || column + compact.size() <= lineWidth) return compact;
    const std::size_t inner = indent + indentUnit();
    std::vector<std::string> steps;
    if (value.is_object()) {
        steps = keysInOrder(value, path, order);
    } else {
        for (std::size_t i = 0; i < value.size(); ++i)
            steps.push_back(std::to_string(i));
    }
    std::string text = value.is_object() ? "{\n" : "[\n";
    for (const std::string& step : steps) {
        std::string line = spaces(inner);
        if (value.is_object()) line += nlohmann::json(step).dump() + ": ";
        path.push_back(step);
        const nlohmann::json& item = value.is_object() ? value[step] : value[*indexOf(step)];
        // line.size() is the column at which the item starts, after the indent and the key. The
        // size test tells whether anything follows the two opening characters yet, and so whether
        // a comma is due.
        text += (text.size() > 2 ? ",\n" : "") + line + layout(item, line.size(), inner, path, order);
        path.pop_back();
    }
    return text + "\n" + spaces(indent) + (value.is_object() ? "}" : "]");
}

bool JsonText::oneLine(const Node& value) const {
    // A newline behind the value, or none at all (npos), lies at or past `end`. Raw newlines
    // cannot occur inside JSON strings, so a newline found within the range is layout.
    return m_text.find('\n', value.begin) >= value.end;
}

// Whether the container at `path`, written on one line, would run past the line width holding
// `value`: then it is written anew, a member a line.
bool JsonText::overflows(const Node& container, const nlohmann::json& value, Path& path,
                         const MemberOrder& order) const {
    return !container.children.empty() && oneLine(container) &&
           column(container.begin) + compactOf(value, path, order).size() > lineWidth;
}

std::optional<std::string> JsonText::grownOnItsLine(const Path& container,
                                                    const std::function<void(nlohmann::json&)>& grow,
                                                    const MemberOrder& order) {
    // The outermost container that shares the line with it holds the growth and is written anew if
    // the line would overrun; else nothing is done here.
    std::size_t outer = container.size();
    // Climbs while the parent is on one line too. For the array at a, b in {"a": {"b": [1, 2]}}
    // `outer` falls from 2 to 0, and the root is what gets written anew.
    while (outer > 0 && oneLine(*node(Path(container.begin(), container.begin() + static_cast<std::ptrdiff_t>(outer) - 1))))
        --outer;
    Path at(container.begin(), container.begin() + static_cast<std::ptrdiff_t>(outer));
    // The growth is tried on a copy, so m_document is untouched if it turns out to fit.
    nlohmann::json grown = *find(at);
    nlohmann::json* inner = &grown;
    // Follows the rest of the path inside the copy to the container that takes the new value.
    for (std::size_t i = outer; i < container.size(); ++i)
        inner = inner->is_array() ? &(*inner)[*indexOf(container[i])] : &(*inner)[container[i]];
    grow(*inner);
    const Node* outerNode = node(at);
    // Nothing means the caller must still insert. That differs from an optional holding an empty
    // text, which is commit's success and means the edit is done.
    if (!overflows(*outerNode, grown, at, order)) return std::nullopt;
    return commit({{outerNode->begin, outerNode->end,
                    layout(grown, column(outerNode->begin), lineIndent(outerNode->begin), at, order)}});
}

// `piece` writes the new member or element for the column it starts at and the indent of its line.
JsonText::Change JsonText::insertion(const Node& container, std::size_t index, const std::string& keyText,
                                     const std::function<std::string(std::size_t, std::size_t)>& piece) const {
    auto member = [&](std::size_t column, std::size_t indent) {
        return keyText + piece(column + keyText.size(), indent);
    };
    const bool object = container.kind == Node::Kind::Object;
    if (container.children.empty()) {
        const std::size_t indent = lineIndent(container.begin);
        // The piece starts one past the opening bracket; the 2 in the width test below counts both
        // brackets.
        const std::string inline_ = member(column(container.begin) + 1, indent);
        if (inline_.find('\n') == std::string::npos &&
            column(container.begin) + inline_.size() + 2 <= lineWidth)
            return {container.begin + 1, container.end - 1, inline_};
        const std::size_t inner = indent + indentUnit();
        // Replaces all that stands between the brackets, so white space inside an empty container
        // does not pile up around the new member.
        return {container.begin + 1, container.end - 1,
                "\n" + spaces(inner) + member(inner, inner) + "\n" + spaces(indent)};
    }
    const std::string between = separator(container);
    const bool lines = multiLine(container);
    const std::size_t indent = lines ? memberIndent(container) : lineIndent(container.begin);
    // In front of a sibling the piece comes first and the separator after it; at the end it is the
    // other way round. In [1, 2], a 9 at index 1 inserts "9, " before the 2, and at index 2 it
    // inserts ", 9" after it.
    if (index < container.children.size()) {
        const Node& next = container.children[index];
        const std::size_t at = object ? next.keyBegin : next.begin;
        return {at, at, member(column(at), indent) + between};
    }
    const std::size_t at = container.children.back().end;
    // In a member-a-line container the separator ends with a new line's indent, so the piece
    // starts there; otherwise it starts right after the separator on the same line.
    const std::size_t startColumn = lines ? indent : column(at) + between.size();
    return {at, at, between + member(startColumn, indent)};
}

JsonText::Change JsonText::removal(const Node& container, std::size_t index) const {
    const bool object = container.kind == Node::Kind::Object;
    auto start = [&](const Node& child) { return object ? child.keyBegin : child.begin; };
    const std::vector<Node>& children = container.children;
    // The only child goes with the white space around it, leaving an empty pair of brackets.
    if (children.size() == 1) return {container.begin + 1, container.end - 1, ""};
    // A child with a successor takes the separator behind it along, the last one the separator in
    // front. [1, 2, 3] loses "2, " for index 1 and ", 3" for index 2.
    if (index + 1 < children.size()) return {start(children[index]), start(children[index + 1]), ""};
    return {children[index - 1].end, children[index].end, ""};
}

std::size_t JsonText::memberPlace(const Node& object, const Path& path, std::string_view key,
                                  const MemberOrder& order) const {
    if (!order) return object.children.size();
    const int rank = order(path, key);
    // Equal ranks do not stop the search, so a new member goes behind its equals.
    for (std::size_t i = 0; i < object.children.size(); ++i)
        if (order(path, object.children[i].key) > rank) return i;
    return object.children.size();
}

// Compares old and new side by side and collects in `out` the replacements that turn one into the
// other, going down into containers present in both. Nothing is applied here: all offsets refer to
// the current text, and `at` must be the node of `old`.
void JsonText::changes(const Node& at, const nlohmann::json& old, const nlohmann::json& value, Path& path,
                       const MemberOrder& order, std::vector<Change>& out) const {
    // Numbers that a float field holds alike stop here, so the file keeps its own spelling of
    // them.
    if (sameValue(old, value)) return;
    // The new piece's path is that of the element or member it becomes.
    auto laidOut = [&](const nlohmann::json& item, std::string step) {
        // Each piece gets its own copy of the path because layout() pushes and pops on it. `item`
        // is held by reference, which is enough since insertion() calls the piece before it
        // returns.
        return [this, &item, &order, place = [&] {
            Path p = path;
            p.push_back(std::move(step));
            return p;
        }()](std::size_t column, std::size_t indent) mutable { return layout(item, column, indent, place, order); };
    };
    // A one-line container that grows past the line is written anew, a member a line; the others
    // change member by member.
    const bool relaid = grows(old, value) && overflows(at, value, path, order);
    // Filling an empty array or emptying a full one has no elements to match up and falls through
    // to the rewrite at the end.
    if (!relaid && old.is_array() && value.is_array() && !old.empty() && !value.empty()) {
        const std::size_t common = std::min(old.size(), value.size());
        for (std::size_t i = 0; i < common; ++i) {
            path.push_back(std::to_string(i));
            changes(at.children[i], old[i], value[i], path, order, out);
            path.pop_back();
        }
        for (std::size_t i = common; i < value.size(); ++i)
            out.push_back(insertion(at, old.size(), "", laidOut(value[i], std::to_string(i))));
        for (std::size_t i = common; i < old.size(); ++i)
            out.push_back(removal(at, i));
        return;
    }
    if (!relaid && old.is_object() && value.is_object() && !old.empty() && !value.empty()) {
        // Kept apart until it is known whether members are both added and dropped. In that case
        // the lists are discarded, as their ranges would overlap the rewrite of the whole object.
        std::vector<Change> inside, added, dropped;
        for (const auto& [key, item] : value.items()) {
            if (old.contains(key)) {
                // Searched from the back, since for a key written twice `old` holds the last
                // value.
                auto child = std::find_if(at.children.rbegin(), at.children.rend(),
                                          [&name = key](const Node& c) { return c.key == name; });
                path.push_back(key);
                changes(*child, old[key], item, path, order, inside);
                path.pop_back();
            } else {
                const std::size_t place = memberPlace(at, path, key, order);
                added.push_back(insertion(at, place, nlohmann::json(key).dump() + ": ", laidOut(item, key)));
            }
        }
        for (std::size_t i = 0; i < at.children.size(); ++i)
            if (!value.contains(at.children[i].key)) dropped.push_back(removal(at, i));
        // Members removed and added at once could meet at one separator: then the object is written anew.
        if (added.empty() || dropped.empty()) {
            for (std::vector<Change>* part : {&inside, &added, &dropped})
                out.insert(out.end(), part->begin(), part->end());
            return;
        }
    }
    // Reached for scalars, a change of type, containers that are empty on one side, and those to
    // be written anew. The key in front of the value stays as it is.
    out.push_back({at.begin, at.end, layout(value, column(at.begin), lineIndent(at.begin), path, order)});
}

std::string JsonText::commit(std::vector<Change> changes) {
    // Setting a value to what it already is ends here, without a new parse.
    if (changes.empty()) return {};
    // From the end of the text back, so that each change's offsets still hold when it is made;
    // insertions at one place go in in the order they were asked for.
    std::vector<std::size_t> order(changes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // For two insertions at offset 10, the second is made first and the first then lands in front
    // of it, which leaves them in the order asked for.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return changes[a].begin != changes[b].begin ? changes[a].begin > changes[b].begin : a > b;
    });
    std::string text = m_text;
    std::size_t limit = text.size();
    for (std::size_t i : order) {
        const Change& change = changes[i];
        // `limit` is where the last replacement made begins; a range reaching past it would cut
        // into text already rewritten. The work is on a copy, so returning here changes nothing.
        if (change.end > limit) return m_origin + ": two changes of one edit overlap";
        text.replace(change.begin, change.end - change.begin, change.text);
        limit = change.begin;
    }
    return reparse(*this, std::move(text), m_origin);
}

std::string JsonText::set(const Path& path, const nlohmann::json& value, const MemberOrder& order) {
    if (const Node* at = node(path)) {
        std::vector<Change> out;
        Path walked = path;
        changes(*at, *find(path), value, walked, order, out);
        return commit(std::move(out));
    }
    // The deepest value that is there, which must be an object to take the missing member.
    std::size_t there = 0;
    const Node* at = &m_root;
    // Ends before the path runs out, because the whole path is already known to lead nowhere;
    // path[there] is then the first missing step.
    while (const Node* next = node(Path(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(there) + 1))) {
        at = next;
        ++there;
    }
    Path parent(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(there));
    // Only an object can take a missing name. An index past the end of an array is refused too:
    // appending is done by insert().
    if (at->kind != Node::Kind::Object)
        return m_origin + ": " + pathText(parent) + " has no " +
               (at->kind == Node::Kind::Array ? "element " : "member ") + inQuotes(path[there]);
    // Wraps the value from the inside out in the objects that are missing. To set a, b, c to 1
    // where only a exists, `member` becomes {"c": 1} and is then added to a under b.
    nlohmann::json member = value;
    for (std::size_t i = path.size() - 1; i > there; --i)
        member = nlohmann::json{{path[i], std::move(member)}};
    // An empty container is left to insertion(), which picks its layout itself. When nothing comes
    // back the text is unchanged, so `at` is still good below.
    if (!at->children.empty() && oneLine(*at))
        if (std::optional<std::string> relaid =
                grownOnItsLine(parent, [&](nlohmann::json& object) { object[path[there]] = member; }, order))
            return *relaid;
    Path place = parent;
    place.push_back(path[there]);
    auto laidOut = [&](std::size_t column, std::size_t indent) { return layout(member, column, indent, place, order); };
    return commit({insertion(*at, memberPlace(*at, parent, path[there], order),
                             nlohmann::json(path[there]).dump() + ": ", laidOut)});
}

std::string JsonText::insert(const Path& array, std::size_t index, const nlohmann::json& value,
                             const MemberOrder& order) {
    const Node* at = node(array);
    if (!at || at->kind != Node::Kind::Array) return m_origin + ": " + pathText(array) + " is not an array";
    // An index equal to the size is allowed and appends.
    if (index > at->children.size())
        return m_origin + ": " + pathText(array) + " has " + std::to_string(at->children.size()) +
               " elements, so nothing goes at " + std::to_string(index);
    if (!at->children.empty() && oneLine(*at))
        if (std::optional<std::string> relaid = grownOnItsLine(
                array,
                [&](nlohmann::json& list) { list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), value); },
                order))
            return *relaid;
    Path place = array;
    place.push_back(std::to_string(index));
    auto laidOut = [&](std::size_t column, std::size_t indent) { return layout(value, column, indent, place, order); };
    return commit({insertion(*at, index, "", laidOut)});
}

std::string JsonText::insertCopy(const Path& from, const Path& array, std::size_t index) {
    const Node* source = node(from);
    if (!source) return m_origin + ": there is no value at " + pathText(from);
    // substr makes a copy, so the text being inserted does not change under the edit that replaces
    // m_text.
    return insertText(array, index, m_text.substr(source->begin, source->end - source->begin),
                      lineIndent(source->begin));
}

std::string JsonText::move(const Path& from, const Path& to) {
    const Node* source = node(from);
    if (!source || to.empty()) return m_origin + ": there is no value at " + pathText(from);
    const std::optional<std::size_t> index = indexOf(to.back());
    if (!index) return m_origin + ": " + pathText(to) + " is not a place in an array";
    // Text and indent must be taken before remove(), which frees the tree that `source` points
    // into.
    const std::string text = m_text.substr(source->begin, source->end - source->begin);
    const std::size_t indent = lineIndent(source->begin);
    // A move is two edits, and this copy undoes the first if the second fails. `to` is read after
    // the removal: in [a, b, c], moving 0 to 2 first leaves [b, c] and then gives [b, c, a].
    const JsonText before = *this;
    if (std::string error = remove(from); !error.empty()) return error;
    if (std::string error = insertText(Path(to.begin(), to.end() - 1), *index, text, indent); !error.empty()) {
        *this = before;
        return error;
    }
    return {};
}

// Unlike insert(), it does not lay the value out anew: its line breaks stay, even when a line then
// passes the width.
std::string JsonText::insertText(const Path& array, std::size_t index, const std::string& text,
                                 std::size_t textIndent) {
    const Node* at = node(array);
    if (!at || at->kind != Node::Kind::Array) return m_origin + ": " + pathText(array) + " is not an array";
    if (index > at->children.size())
        return m_origin + ": " + pathText(array) + " has " + std::to_string(at->children.size()) +
               " elements, so nothing goes at " + std::to_string(index);
    // Every line after the first moves by as much as the first line's indent does.
    auto reindented = [&](std::size_t, std::size_t indent) {
        std::string moved;
        std::size_t lineStart = 0;
        for (std::size_t newline; (newline = text.find('\n', lineStart)) != std::string::npos;) {
            moved += text.substr(lineStart, newline + 1 - lineStart);
            lineStart = newline + 1;
            std::size_t own = 0;
            while (lineStart + own < text.size() && text[lineStart + own] == ' ')
                ++own;
            // Keeps each line's depth relative to the first. A line at 6 in text taken from indent
            // 4 goes to 10 when the new indent is 8; a line that stood further out than the first
            // goes to 8.
            moved += spaces(indent + (own >= textIndent ? own - textIndent : 0));
            lineStart += own;
        }
        return moved + text.substr(lineStart);
    };
    return commit({insertion(*at, index, "", reindented)});
}

std::string JsonText::remove(const Path& path) {
    if (path.empty()) return m_origin + ": the document itself cannot be removed";
    const Path parentPath(path.begin(), path.end() - 1);
    const Node* parent = node(parentPath);
    if (!parent || !node(path)) return m_origin + ": there is no value at " + pathText(path);
    std::size_t index = 0;
    if (parent->kind == Node::Kind::Array) {
        // node(path) has just resolved this step, so it is a valid index.
        index = *indexOf(path.back());
    } else {
        // Runs to the end without stopping, so a key given twice means its last member, as in
        // node().
        for (std::size_t i = 0; i < parent->children.size(); ++i)
            if (parent->children[i].key == path.back()) index = i;
    }
    return commit({removal(*parent, index)});
}

std::string JsonText::apply(const Splice& splice) {
    // The size test comes first because compare() throws for an offset past the end. The removed
    // text must stand at the offset, or the splice would overwrite something else.
    if (splice.offset > m_text.size() || m_text.compare(splice.offset, splice.removed.size(), splice.removed) != 0)
        return m_origin + ": the text is no longer what the change was made on";
    std::string text = m_text;
    text.replace(splice.offset, splice.removed.size(), splice.inserted);
    // The result must be valid JSON again, or the text stays as it was.
    return reparse(*this, std::move(text), m_origin);
}

std::string JsonText::compact(const nlohmann::json& value) {
    Path path;
    return compactText(value, path, [](const nlohmann::json& object, const Path&) {
        std::vector<std::string> keys;
        // There is no file to take an order from, so members come as the JSON object iterates
        // them, which for nlohmann::json is sorted by key.
        for (const auto& item : object.items())
            keys.push_back(item.key());
        return keys;
    });
}

JsonText::Splice JsonText::difference(std::string_view before, std::string_view after) {
    std::size_t prefix = 0;
    const std::size_t shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // The suffix may not reach back into the prefix. From "aa" to "aaa" the prefix takes 2 and
    // leaves 0 for the suffix, giving an insertion of "a" at offset 2; without the bound the
    // lengths below would wrap.
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {prefix, std::string(before.substr(prefix, before.size() - prefix - suffix)),
            std::string(after.substr(prefix, after.size() - prefix - suffix))};
}

} // namespace patrol
