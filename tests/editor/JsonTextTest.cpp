/*
 * Edits JSON text in place and checks that just the touched part of the text changes while the
 * layout around it stays. Most cases start from one small fixture, run an edit that returns an
 * error text or an empty string, and compare the whole text, the parsed document, and an undo and
 * redo made from the difference between the two texts. Refused edits have to name the place that
 * failed and leave the text alone. A last test runs over the shipped scenes and prefabs, setting
 * every value to itself and changing a sample of numbers there and back.
 */
#include "editor/JsonText.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace patrol::test {
namespace {

using Path = JsonText::Path;

// Indented by four, unlike the shipped content, so that a new value's indent is seen to be the file's.
const std::string fixture = R"({
    "objects": [
        {
            "name": "Cone",
            "position": [0, 0.45, 0.10],
            "components": [{"type": "Renderer", "materials": ["Orange"]}]
        },
        {"name": "Sign"}
    ]
}
)";

// The order a scene file writes an object's keys in.
int keyRank(const Path&, std::string_view key) {
    // Built once, on the first call. The views point at string literals, which live as long as the
    // program.
    static const std::vector<std::string_view> keys = {"prefab", "name",     "tag",        "position",
                                                       "rotation", "children", "components", "overrides"};
    auto found = std::find(keys.begin(), keys.end(), key);
    // A key's rank is its index: "rotation" has 4 and "components" 6, so a new rotation goes in
    // front of the components. A key not in the list gets 8, the list's length, and so ranks
    // behind all the known ones.
    return static_cast<int>(found - keys.begin());
}

JsonText parsed(const std::string& text) {
    std::string error;
    std::optional<JsonText> json = JsonText::parse(text, "test.json", error);
    EXPECT_TRUE(json) << error;
    // The failed EXPECT does not stop the test, so an empty document stands in and the caller
    // never reads through an empty optional.
    return json ? *json : *JsonText::parse("{}", "empty.json", error);
}

std::string readText(const std::filesystem::path& file) {
    // Binary mode keeps the line ends as they are in the file, which the byte for byte comparisons
    // need.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    // getline drops the line end and gives no empty line after a last one, so "a\nb\n" makes two
    // lines.
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

// One row for both tables of cases. `edit` returns the error text, empty when the edit went
// through; `expected` is the whole text after a successful edit, or the error message for a
// refused one.
struct EditCase {
    const char* name;
    std::function<std::string(JsonText&)> edit;
    std::string expected;
};

TEST(JsonText, EditsChangeOnlyWhatTheyTouchAndWriteNewValuesInTheFilesLayout) {
    // The first and last cases pass floats. 0.45f widened to a double is 0.449999988..., not the
    // 0.45 of the file, and 0.1f is not its 0.10 either, yet both must count as unchanged and keep
    // their spelling. In the first case only the 0 becomes 4.5; in the last nothing changes at
    // all.
    const EditCase cases[] = {
        {"a number of a vector, and nothing else of it",
         [](JsonText& json) { return json.set({"objects", "0", "position"}, {4.5, 0.45f, 0.1f}); },
         R"({
    "objects": [
        {
            "name": "Cone",
            "position": [4.5, 0.45, 0.10],
            "components": [{"type": "Renderer", "materials": ["Orange"]}]
        },
        {"name": "Sign"}
    ]
}
)"},
        {"a new member of a one-line object stays on its line",
         [](JsonText& json) { return json.set({"objects", "1", "position"}, {1, 2, 3}, keyRank); },
         R"({
    "objects": [
        {
            "name": "Cone",
            "position": [0, 0.45, 0.10],
            "components": [{"type": "Renderer", "materials": ["Orange"]}]
        },
        {"name": "Sign", "position": [1, 2, 3]}
    ]
}
)"},
        {"a new member goes in front of the first that ranks after it",
         [](JsonText& json) { return json.set({"objects", "0", "rotation"}, {0, 90, 0}, keyRank); },
         R"({
    "objects": [
        {
            "name": "Cone",
            "position": [0, 0.45, 0.10],
            "rotation": [0, 90, 0],
            "components": [{"type": "Renderer", "materials": ["Orange"]}]
        },
        {"name": "Sign"}
    ]
}
)"},
        {"an element too long for a line is laid out a member a line, in rank order",
         [](JsonText& json) {
             // nlohmann::json keeps an object's keys sorted, so these arrive as name, position,
             // prefab, tag, and it is keyRank that puts them in the order prefab, name, tag,
             // position. On one line the element would be 91 columns wide with its indent, so it
             // gets a line for each member.
             return json.insert({"objects"}, 1,
                                {{"name", "Briefing"}, {"prefab", "Objective"}, {"position", {-12, 0, -4}},
                                 {"tag", "cps"}},
                                keyRank);
         },
         R"({
    "objects": [
        {
            "name": "Cone",
            "position": [0, 0.45, 0.10],
            "components": [{"type": "Renderer", "materials": ["Orange"]}]
        },
        {
            "prefab": "Objective",
            "name": "Briefing",
            "tag": "cps",
            "position": [-12, 0, -4]
        },
        {"name": "Sign"}
    ]
}
)"},
        {"an element appended to a one-line array",
         [](JsonText& json) {
             // The array is given whole, with its first element as before. The line grows from 73
             // to 81 columns and still stays in one piece.
             return json.set({"objects", "0", "components", "0", "materials"}, {"Orange", "Glow"});
         },
         R"({
    "objects": [
        {
            "name": "Cone",
            "position": [0, 0.45, 0.10],
            "components": [{"type": "Renderer", "materials": ["Orange", "Glow"]}]
        },
        {"name": "Sign"}
    ]
}
)"},
        {"members missing on the way are made, and a one-line object too long for it is laid out anew",
         [](JsonText& json) {
             // Nothing from "overrides" on exists yet, so each step of the path before the last is
             // made as an object. On one line the sign would be 98 columns wide, so it is split;
             // its overrides alone would still be 84 with their indent, so they are split as well,
             // and what they hold then fits on one line.
             return json.set({"objects", "1", "overrides", "", "components", "Renderer", "materials"}, {"Blue"},
                             keyRank);
         },
         R"({
    "objects": [
        {
            "name": "Cone",
            "position": [0, 0.45, 0.10],
            "components": [{"type": "Renderer", "materials": ["Orange"]}]
        },
        {
            "name": "Sign",
            "overrides": {
                "": {"components": {"Renderer": {"materials": ["Blue"]}}}
            }
        }
    ]
}
)"},
        {"what outgrows its line is written anew from the outermost container on it, in the text's order",
         [](JsonText& json) {
             // The line would grow to 103 columns. The outermost container on it is the components
             // array, so that is laid out anew while the object around it stays as it is. No rank
             // is passed, and "type" still comes before "materials" as in the text, although a
             // parsed object would sort them the other way.
             return json.set({"objects", "0", "components", "0", "shapes"}, {{{"shape", "box"}}});
         },
         R"({
    "objects": [
        {
            "name": "Cone",
            "position": [0, 0.45, 0.10],
            "components": [
                {
                    "type": "Renderer",
                    "materials": ["Orange"],
                    "shapes": [{"shape": "box"}]
                }
            ]
        },
        {"name": "Sign"}
    ]
}
)"},
        {"the first element goes with the separator after it",
         [](JsonText& json) { return json.remove({"objects", "0"}); },
         R"({
    "objects": [
        {"name": "Sign"}
    ]
}
)"},
        {"the last element goes with the separator before it",
         [](JsonText& json) { return json.remove({"objects", "1"}); },
         R"({
    "objects": [
        {
            "name": "Cone",
            "position": [0, 0.45, 0.10],
            "components": [{"type": "Renderer", "materials": ["Orange"]}]
        }
    ]
}
)"},
        {"the only element leaves an empty array",
         [](JsonText& json) { return json.remove({"objects", "0", "components", "0"}); },
         R"({
    "objects": [
        {
            "name": "Cone",
            "position": [0, 0.45, 0.10],
            "components": []
        },
        {"name": "Sign"}
    ]
}
)"},
        {"a member in the middle",
         [](JsonText& json) { return json.remove({"objects", "0", "position"}); },
         R"({
    "objects": [
        {
            "name": "Cone",
            "components": [{"type": "Renderer", "materials": ["Orange"]}]
        },
        {"name": "Sign"}
    ]
}
)"},
        {"a copy keeps the text and layout of what it copies",
         [](JsonText& json) { return json.insertCopy({"objects", "0"}, {"objects"}, 2); },
         R"({
    "objects": [
        {
            "name": "Cone",
            "position": [0, 0.45, 0.10],
            "components": [{"type": "Renderer", "materials": ["Orange"]}]
        },
        {"name": "Sign"},
        {
            "name": "Cone",
            "position": [0, 0.45, 0.10],
            "components": [{"type": "Renderer", "materials": ["Orange"]}]
        }
    ]
}
)"},
        {"a copy placed deeper is indented to its place",
         [](JsonText& json) {
             // The copy needs an array to go into, so an empty one is made first; if that fails,
             // its error is returned and no copy is tried. The copied lines then move from an
             // indent of 8 to one of 12.
             std::string error = json.set({"objects", "1", "children"}, nlohmann::json::array(), keyRank);
             return error.empty() ? json.insertCopy({"objects", "0"}, {"objects", "1", "children"}, 0) : error;
         },
         R"({
    "objects": [
        {
            "name": "Cone",
            "position": [0, 0.45, 0.10],
            "components": [{"type": "Renderer", "materials": ["Orange"]}]
        },
        {"name": "Sign", "children": [
            {
                "name": "Cone",
                "position": [0, 0.45, 0.10],
                "components": [{"type": "Renderer", "materials": ["Orange"]}]
            }
        ]}
    ]
}
)"},
        {"an element moved to the front of its array takes its layout along",
         [](JsonText& json) { return json.move({"objects", "1"}, {"objects", "0"}); },
         R"({
    "objects": [
        {"name": "Sign"},
        {
            "name": "Cone",
            "position": [0, 0.45, 0.10],
            "components": [{"type": "Renderer", "materials": ["Orange"]}]
        }
    ]
}
)"},
        {"a value given again as the float a field holds changes nothing",
         [](JsonText& json) { return json.set({"objects", "0", "position"}, {0.0f, 0.45f, 0.1f}); }, fixture},
    };
    for (const EditCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Each case starts from a fresh parse, so no edit builds on the one before it.
        JsonText json = parsed(fixture);
        EXPECT_EQ(row.edit(json), "");
        EXPECT_EQ(json.text(), row.expected);
        // The parsed document is kept beside the text and has to follow every edit. Comparing it
        // with a fresh parse of the expected text would show the two drifting apart.
        EXPECT_EQ(json.document(), nlohmann::json::parse(row.expected));
        // The change and its inverse, as undo and redo apply them.
        const JsonText::Splice change = JsonText::difference(fixture, json.text());
        // Order matters here: a splice applies only to the text it was made on, so the inverse
        // needs the edited text and the change needs the fixture that the inverse brings back. For
        // the case that changes nothing both texts are equal, and such a splice must apply too.
        EXPECT_EQ(json.apply(change.inverse()), "");
        EXPECT_EQ(json.text(), fixture);
        EXPECT_EQ(json.apply(change), "");
        EXPECT_EQ(json.text(), row.expected);
    }
}

TEST(JsonText, RefusesEditsThatHaveNoPlaceAndLeavesTheTextAsItWas) {
    // The fixture has two objects, at 0 and 1. An insertion at 2 would append, as the copying case
    // above does, so 3 is the first index with no place. The splice names old text that the
    // fixture does not have where it points, and that is how it is known to belong to another
    // text.
    const EditCase cases[] = {
        {"an element past the end", [](JsonText& json) { return json.set({"objects", "5", "name"}, "X"); },
         "test.json: \"/objects\" has no element \"5\""},
        {"a member of a text", [](JsonText& json) { return json.set({"objects", "1", "name", "x"}, 1); },
         "test.json: \"/objects/1/name\" has no member \"x\""},
        {"an insertion into an object", [](JsonText& json) { return json.insert({"objects", "1"}, 0, 1); },
         "test.json: \"/objects/1\" is not an array"},
        {"an insertion past the end", [](JsonText& json) { return json.insert({"objects"}, 3, 1); },
         "test.json: \"/objects\" has 2 elements, so nothing goes at 3"},
        {"a removal of nothing", [](JsonText& json) { return json.remove({"objects", "1", "tag"}); },
         "test.json: there is no value at \"/objects/1/tag\""},
        {"a splice made on another text",
         [](JsonText& json) { return json.apply({5, "\"nothing\"", "1"}); },
         "test.json: the text is no longer what the change was made on"},
    };
    for (const EditCase& row : cases) {
        SCOPED_TRACE(row.name);
        JsonText json = parsed(fixture);
        EXPECT_EQ(row.edit(json), row.expected);
        // A refusal must come before any change to the text, or leave no trace of one, even where
        // the first steps of the path exist.
        EXPECT_EQ(json.text(), fixture);
    }
    std::string error;
    EXPECT_FALSE(JsonText::parse("{\n  \"objects\": [1,]\n}", "bad.json", error));
    EXPECT_EQ(error.rfind("bad.json:2:", 0), 0u) << error;
}

// The paths of `value` and of everything in it, each container before what it holds.
void collect(const nlohmann::json& value, Path& path, std::vector<Path>& all) {
    // {"a": [7]} gives three paths: the empty one for the whole, then "a", then "a", "0".
    all.push_back(path);
    if (!value.is_structured()) return;
    std::size_t index = 0;
    for (const auto& [key, item] : value.items()) {
        // One path is shared by the whole recursion: each step is pushed here and popped after the
        // call, so the caller gets its path back as it was. Array elements are named by their
        // index written as text, the form JsonText's paths take.
        path.push_back(value.is_array() ? std::to_string(index++) : key);
        collect(item, path, all);
        path.pop_back();
    }
}

TEST(JsonText, EveryValueOfTheShippedContentRoundTripsAndAOneValueChangeIsOneLine) {
    const std::filesystem::path content = std::filesystem::path(PATROL_SOURCE_DIR) / "content";
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"scenes", "prefabs"})
        for (const auto& entry : std::filesystem::directory_iterator(content / folder))
            files.push_back(entry.path());
    // The order of a directory iterator is unspecified; sorting makes every run go through the
    // files in the same order.
    std::sort(files.begin(), files.end());
    // Without a lower bound, empty folders would let the loop below run zero times and the test
    // pass.
    ASSERT_GE(files.size(), 20u);
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string original = readText(file);
        JsonText json = parsed(original);
        ASSERT_EQ(json.document(), nlohmann::json::parse(original));
        std::vector<Path> paths;
        // Starts empty, so the first path collected is that of the whole document, and it too is
        // set to itself below.
        Path walk;
        collect(json.document(), walk, paths);
        std::vector<Path> numbers;
        for (const Path& path : paths) {
            // Each value's own text reads back as the value, and setting it again changes nothing.
            const nlohmann::json& value = *json.find(path);
            // ASSERT throughout this loop, because a text that has once gone wrong would make
            // every later path fail as well.
            ASSERT_EQ(nlohmann::json::parse(json.source(path)), value) << json.source(path);
            ASSERT_EQ(json.set(path, value), "");
            ASSERT_EQ(json.text(), original);
            if (value.is_number()) numbers.push_back(path);
        }
        // A sample of numbers spread over the file, each changed and changed back.
        const std::size_t stride = std::max<std::size_t>(1, numbers.size() / 25);
        // The stride keeps the sample small: 110 numbers give a stride of 4 and 28 samples, while
        // with fewer than 50 it is 1 and every number is taken. The lower limit of 1 also keeps
        // the loop moving when the division gives 0.
        for (std::size_t i = 0; i < numbers.size(); i += stride) {
            const Path& path = numbers[i];
            // A copy, since the edit replaces the value in the document and the old one is needed
            // for the comparison afterwards.
            const nlohmann::json value = *json.find(path);
            // 1.25 is exact in binary and is sure to change the text: an integer 3 becomes 4.25.
            ASSERT_EQ(json.set(path, value.get<double>() + 1.25), "");
            const std::vector<std::string> before = lines(original), after = lines(json.text());
            // An ASSERT, because the loop below indexes both lists by the length of the first.
            ASSERT_EQ(before.size(), after.size());
            std::size_t differing = 0;
            for (std::size_t line = 0; line < before.size(); ++line)
                differing += before[line] != after[line];
            EXPECT_EQ(differing, 1u) << json.source(path);
            // Exact equality: the number has to be written with enough digits to read back as the
            // same double.
            EXPECT_EQ(json.find(path)->get<double>(), value.get<double>() + 1.25);
            // Undone through the splice, not by setting the old value, so that a spelling such as
            // 0.10 comes back as it was and the next sample starts from the original text.
            ASSERT_EQ(json.apply(JsonText::difference(original, json.text()).inverse()), "");
            ASSERT_EQ(json.text(), original);
        }
    }
}

} // namespace
} // namespace patrol::test
