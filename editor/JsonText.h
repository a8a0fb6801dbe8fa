#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace patrol {

// A JSON file held as its text and edited in place, so that saving it changes only what was
// edited: a changed value is rewritten where it stands (in an array or an object, only the
// elements and members that differ), an added member or element is written in the file's own
// layout (on one line when it fits in the line width, else a member a line at the file's
// indentation, beside its siblings), and a removed one goes with its separator. Every other byte
// stays as it was, so the diff of a one-value change is one line.
class JsonText {
public:
    // Where a value stands: member names and array positions (as decimal text) from the root.
    using Path = std::vector<std::string>;
    // A change of the text: `removed` at `offset` replaced by `inserted`. Its inverse swaps the two.
    struct Splice {
        std::size_t offset = 0;
        std::string removed;
        std::string inserted;
        Splice inverse() const { return {offset, inserted, removed}; }
        bool empty() const { return removed == inserted; }
    };
    struct Position {
        std::size_t line = 0;   // from 1
        std::size_t column = 0; // from 1, in bytes
    };
    // Where a new member goes among the members of the object at `object`: in front of the first
    // member of a higher rank (members of equal rank keep the order they were added in).
    using MemberOrder = std::function<int(const Path& object, std::string_view key)>;

    // Lines the layout of new values keeps to, as the shipped content is written.
    static constexpr std::size_t lineWidth = 80;

    // Null, with `error` naming `origin`, the line and the column, when `text` is not JSON.
    static std::optional<JsonText> parse(std::string text, const std::string& origin, std::string& error);

    const std::string& text() const { return m_text; }
    const nlohmann::json& document() const { return m_document; }
    // The value at `path`, or null.
    const nlohmann::json* find(const Path& path) const;
    std::optional<Position> position(const Path& path) const;
    // The path of the innermost value whose text holds the byte at `offset`.
    Path pathAt(std::size_t offset) const;
    // The value's own text as the file has it, layout included.
    std::string source(const Path& path) const;

    // The edits. Each returns an empty text, or what is wrong, and then leaves the text as it was.
    // Sets the value at `path`, adding the member it names (and the objects above it that are
    // missing) when it is not there.
    std::string set(const Path& path, const nlohmann::json& value, const MemberOrder& order = {});
    // Puts `value` at `index` of the array at `path` (its size appends).
    std::string insert(const Path& array, std::size_t index, const nlohmann::json& value,
                       const MemberOrder& order = {});
    // Puts a copy of the value at `from`, its text and layout as they are (re-indented to its new
    // place), at `index` of the array at `array`.
    std::string insertCopy(const Path& from, const Path& array, std::size_t index);
    // Moves the element at `from` to `to`, which is its path once it has left `from` (so it may
    // name a place in the array it leaves), its text and layout as they are, re-indented.
    std::string move(const Path& from, const Path& to);
    // Removes a member or an element.
    std::string remove(const Path& path);
    // Applies a splice taken from this text (a change, or the inverse of one, for undo and redo).
    std::string apply(const Splice& splice);

    // A value on one line as the content writes it: {"name": "Cone", "position": [0, 0.45, 0]},
    // a float in the shortest text that reads back as the same float.
    static std::string compact(const nlohmann::json& value);
    // The one splice that turns `before` into `after`: their differing middle.
    static Splice difference(std::string_view before, std::string_view after);

private:
    friend class JsonTextScanner;
    struct Node {
        enum class Kind { Scalar, Object, Array } kind = Kind::Scalar;
        std::size_t begin = 0, end = 0;   // the value's text
        std::size_t keyBegin = 0;         // members: the key's opening quote
        std::string key;                  // members
        std::vector<Node> children;       // members or elements
    };
    // A replacement of the text [begin, end) computed against the current text.
    struct Change {
        std::size_t begin, end;
        std::string text;
    };

    JsonText() = default;
    static std::string reparse(JsonText& into, std::string text, const std::string& origin);
    const Node* node(const Path& path) const;
    std::size_t column(std::size_t offset) const;
    std::size_t lineIndent(std::size_t offset) const;
    std::size_t indentUnit() const;
    bool multiLine(const Node& container) const;
    // A value's text starting at `column`, on a line indented by `indent`; `path` is where it goes.
    std::string layout(const nlohmann::json& value, std::size_t column, std::size_t indent, Path& path,
                       const MemberOrder& order) const;
    bool overflows(const Node& container, const nlohmann::json& value, Path& path,
                   const MemberOrder& order) const;
    bool oneLine(const Node& value) const;
    // The members of the object that goes at `path` in their written order: those the text has
    // there first, as it has them, the others by rank.
    std::vector<std::string> keysInOrder(const nlohmann::json& object, const Path& path,
                                         const MemberOrder& order) const;
    std::string compactOf(const nlohmann::json& value, Path& path, const MemberOrder& order) const;
    // Grows the one-line container at `container` by `grow`, writing anew the outermost container on
    // its line when the line would overrun: the edit's outcome, or nothing when it fits and nothing
    // was done.
    std::optional<std::string> grownOnItsLine(const Path& container, const std::function<void(nlohmann::json&)>& grow,
                               const MemberOrder& order);
    // What goes between two members or elements of `container`, and the indent of each.
    std::string separator(const Node& container) const;
    std::size_t memberIndent(const Node& container) const;
    Change insertion(const Node& container, std::size_t index, const std::string& keyText,
                     const std::function<std::string(std::size_t, std::size_t)>& piece) const;
    Change removal(const Node& container, std::size_t index) const;
    void changes(const Node& at, const nlohmann::json& old, const nlohmann::json& value, Path& path,
                 const MemberOrder& order, std::vector<Change>& out) const;
    std::string insertText(const Path& array, std::size_t index, const std::string& text, std::size_t textIndent);
    std::size_t memberPlace(const Node& object, const Path& path, std::string_view key,
                            const MemberOrder& order) const;
    std::string commit(std::vector<Change> changes);

    std::string m_origin;
    std::string m_text;
    nlohmann::json m_document;
    Node m_root;
};

} // namespace patrol
