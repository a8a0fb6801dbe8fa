/*
 * Checks how script text becomes a list of commands, without a world to run them in. Text goes
 * through Scenario::parse, which either yields a scenario or adds messages to the caller's error
 * list; parts of the tests go one level lower, to the tokenizer and to the argument reader that
 * turns tokens into values. The wording of messages is part of what is checked, so rewording one
 * means changing its row here.
 */
#include "scenario/Scenario.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace patrol {
namespace {

struct SyntaxCase {
    const char* script;
    const char* error; // the whole first error, or its start when it ends with "..."
};

// The parser knows component types and fields without a world, so "Rigidbdy" and "dragg" already
// fail here, with a suggestion.
TEST(ScenarioParse, SyntaxErrorsNameTheLineAndTheProblem) {
    // Some rows turn on a limit: 3000000000 is past the largest 32-bit int, 2147483647, and 1e39
    // is past the largest float, about 3.4e38. Columns and bytes count from 1: in the row with the
    // unclosed text, the words and spaces before the quote fill columns 1 to 25, so the text
    // starts at column 26.
    const SyntaxCase cases[] = {
        {"wait 1s\ndance high", "s:2: unknown command \"dance\" (commands: ..."},
        {"wait", "s:1: wait: expected how long (usage: wait 2.5s | wait 30 frames)"},
        {"wait 2", "s:1: wait: expected how long such as 2.5s or 30 frames, found \"2\"..."},
        {"wait 2 minutes", "s:1: wait: expected how long such as 2.5s or 30 frames, found \"2\"..."},
        {"wait -1s", "s:1: wait: expected how long such as 2.5s or 30 frames, found \"-1s\"..."},
        {"wait 1.5 frames", "s:1: wait: expected how long such as 2.5s or 30 frames, found \"1.5\"..."},
        {"wait 1s 2s", "s:1: wait: unexpected \"2s\" at the end of the line..."},
        {"\n\n  press", "s:3: press: expected the path of a button (usage: press PATH)"},
        {"slide Canvas/Volume loud", "s:1: slide: expected a slider value, found \"loud\"..."},
        {"call Canvas/X Ping", "s:1: call: expected Type.operation, found \"Ping\"..."},
        {"call Canvas/X Witness.Note two",
         "s:1: call: expected the operation's argument (a whole number), found \"two\"..."},
        {"enter Canvas/Gate", "s:1: enter: expected the path of the object touching it..."},
        {"device memory lots",
         "s:1: device: expected the system memory in MB (a whole number), found \"lots\"..."},
        {"device memory -1", "s:1: device: the system memory cannot be negative..."},
        {"device network maybe",
         "s:1: device: expected whether the network is reachable (false|true|off|on|no|yes)..."},
        {"device colour red", "s:1: device: expected a device setting (memory|network), found \"colour\"..."},
        {"device", "s:1: device: expected a device setting (usage: device memory 2048 | device network on|off)"},
        {"pref set-int Level 2.5", "s:1: pref: expected the value (a whole number), found \"2.5\"..."},
        {"pref set-int Level 3000000000", "s:1: pref: expected the value (a whole number)..."},
        {"pref set-float Volume 1e39",
         "s:1: pref: expected a float value such as 0.5 or 0.5f, found \"1e39\"..."},
        {"pref rename A B", "s:1: pref: expected a preference action (set-int|set-float|delete)..."},
        {"timescale -1", "s:1: timescale: a time scale cannot be negative..."},
        {"pause now", "s:1: pause: unexpected \"now\" at the end of the line (usage: pause)"},
        {"expect", "s:1: expect: expected what to check (usage: expect CHECK ...)"},
        {"expect colour Canvas red", "s:1: expect: unknown check \"colour\" (checks: ..."},
        {"expect active Canvas/Title maybe",
         "s:1: expect: expected true or false (false|true|off|on|no|yes), found \"maybe\" "
         "(usage: expect active PATH true|false)"},
        {"expect pref Level 1.5",
         "s:1: expect: expected a whole number, a float such as 0.5f, or absent, found \"1.5\"..."},
        {"expect pref Level",
         "s:1: expect: expected the stored value (usage: expect pref KEY 3|0.5f|absent)"},
        {"expect text Canvas/Title \"open", "s:1: the text that starts at column 26 has no closing quote"},
        {"expect text Canvas/Title \"a\\tb\"", "s:1: a backslash in a text must be followed by \" or \\"},
        {"expect text Canvas/Title \"a\"b", "s:1: a closing quote must be followed by a space"},
        {"expect text Canvas/Ti\"tle\" x",
         "s:1: a quote inside the word \"Canvas/Ti\"tle\"\"; put the whole text in quotes"},
        {"until scene Garage", "s:1: until: expected a time limit at the end: within 10s..."},
        {"until scene Garage within", "s:1: until: expected a time limit..."},
        {"until scene Garage within soon",
         "s:1: until: expected a time limit such as 2.5s or 30 frames, found \"soon\"..."},
        {"until scene within 2s", "s:1: until: expected a scene name (usage: until scene NAME within 10s)"},
        {"\"press\" Canvas/Play", "s:1: unknown command \"press\"..."},
        {"expect field Car Rigidbody 2", "s:1: expect: expected Type.field, found \"Rigidbody\"..."},
        {"expect field Car Rigidbdy.drag 2",
         "s:1: expect: there is no component type \"Rigidbdy\" (did you mean \"Rigidbody\"?)..."},
        {"expect field Car Rigidbody.dragg 2",
         "s:1: expect: Rigidbody has no field \"dragg\" (did you mean \"drag\"?)..."},
        {"expect field Car Renderer.materials/~9 x", "s:1: expect: \"/~9\" is not a part of a value..."},
        // Values reach JSON and the trace, which hold only UTF-8 and whose readers recurse.
        {"expect field Canvas Label.text \"caf\xE9\"", "s:1: byte 36 (0xE9) is not UTF-8 text"},
        {"press Canvas/\xC0\xAF", "s:1: byte 14 (0xC0) is not UTF-8 text"},
        {"# \xED\xA0\x80 a surrogate in a comment", "s:1: byte 3 (0xED) is not UTF-8 text"},
        {"expect field Canvas Label.text \"\xF0\x9F\x98\"", "s:1: byte 33 (0xF0) is not UTF-8 text"},
        {"expect field Canvas Label.text ((514)) ",
         "s:1: expect: the value nests more than 512 arrays and objects deep..."},
        {"adnet settings ((514)) ", "s:1: adnet: the settings:1:513: JSON nests more than 512..."},
        {"switch Car Rigidbody maybe",
         "s:1: switch: expected on or off (false|true|off|on|no|yes), found \"maybe\"..."},
    };
    for (const SyntaxCase& c : cases) {
        // "((514))" stands for arrays nested 514 deep.
        std::string script = c.script;
        // The 7 characters of the mark become 514 opening and 514 closing brackets. That is two
        // levels past the 512 allowed, and the adnet row expects the complaint at column 513, the
        // first bracket too deep.
        if (const std::size_t deep = script.find("((514))"); deep != std::string::npos)
            script.replace(deep, 7, std::string(514, '[') + std::string(514, ']'));
        // A fresh list per row: parse appends, so a shared list would keep the first row's error
        // at the front.
        std::vector<std::string> errors;
        const std::optional<Scenario> scenario = Scenario::parse(script, "s", errors);
        EXPECT_FALSE(scenario.has_value()) << c.script;
        // front() below needs an element. ASSERT ends the whole test here instead, and the rows
        // after this one then go unchecked.
        ASSERT_FALSE(errors.empty()) << c.script;
        std::string wanted = c.error;
        // The three dots are cut off and that many characters are compared. substr clamps its
        // length, so a message shorter than the wanted start compares unequal instead of throwing.
        if (wanted.ends_with("..."))
            EXPECT_EQ(errors.front().substr(0, wanted.size() - 3), wanted.substr(0, wanted.size() - 3))
                << c.script;
        else
            EXPECT_EQ(errors.front(), wanted) << c.script;
    }
}

TEST(ScenarioParse, EveryFaultyLineIsReportedAndNothingRuns) {
    // The list starts with one entry to show that parse adds to it and leaves earlier entries in
    // place.
    std::vector<std::string> errors = {"an earlier file's error"};
    const std::optional<Scenario> scenario =
        Scenario::parse("wait 1s\nfly\nwait\npress Canvas/Play\nsing", "f.scenario", errors);
    EXPECT_FALSE(scenario.has_value());
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_TRUE(errors[1].starts_with("f.scenario:2: unknown command \"fly\""));
    EXPECT_TRUE(errors[2].starts_with("f.scenario:3: wait:"));
    EXPECT_TRUE(errors[3].starts_with("f.scenario:5: unknown command \"sing\""));
}

TEST(ScenarioParse, KeepsCommandsWithTheirLineNumbersAndWithoutComments) {
    const std::string script = "# a heading comment\n"
                               "\n"
                               "  press   Canvas/Play   # the big button\r\n"
                               "expect text Canvas/Title \"# not a comment \\\"quoted\\\"\" # a comment\n"
                               "\t\n"
                               "wait 30 frames";
    std::vector<std::string> errors;
    const std::optional<Scenario> scenario = Scenario::parse(script, "s", errors);
    ASSERT_TRUE(scenario.has_value()) << (errors.empty() ? "" : errors.front());
    // Of the six lines, the heading comment, the empty one and the one holding just a tab are
    // dropped. They still count towards the numbers, so the kept lines are 3, 4 and 6.
    ASSERT_EQ(scenario->lines().size(), 3u);
    EXPECT_EQ(scenario->lines()[0].number, 3);
    // Indentation, the trailing comment and the carriage return of the line ending are gone. The
    // three spaces between the words stay, since source is the text as written.
    EXPECT_EQ(scenario->lines()[0].source, "press   Canvas/Play");
    EXPECT_EQ(scenario->lines()[1].number, 4);
    // A # inside quotes does not begin a comment, and source keeps the backslashes that a token's
    // text loses.
    EXPECT_EQ(scenario->lines()[1].source, "expect text Canvas/Title \"# not a comment \\\"quoted\\\"\"");
    EXPECT_EQ(scenario->lines()[2].number, 6);
    EXPECT_EQ(scenario->origin(), "s");

    std::vector<ScenarioToken> tokens;
    std::string error;
    // The lone # at the end begins a comment and yields no token, so four remain. Inside the
    // quotes a doubled backslash becomes one, and a backslash with a quote becomes a plain quote.
    ASSERT_TRUE(tokenizeScenarioLine("expect text A \"x \\\\ \\\"y\\\"\" #", tokens, error));
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[3].text, "x \\ \"y\"");
    // The flag tells a text from a bare word with the same letters; in the table above, "press" in
    // quotes is not accepted as a command.
    EXPECT_TRUE(tokens[3].quoted);
    EXPECT_FALSE(tokens[2].quoted);
}

TEST(ScenarioParse, DurationsCountFramesOfTheFixedRate) {
    struct Case {
        const char* line;
        double fps;
        std::uint64_t frames;
    };
    // Seconds are multiplied by the rate: 2.5 s at 60 is 150 frames, and 1 s at 24 is 24. 0.01 s
    // at 60 comes to 0.6 and must give 1, not 0. A length given in frames is taken as it is.
    const Case cases[] = {
        {"2.5s", 60, 150},     {"2.5 s", 60, 150}, {"1 second", 30, 30}, {"0.25 seconds", 60, 15},
        {"30 frames", 60, 30}, {"1 frame", 60, 1}, {"0s", 60, 0},        {"1s", 24, 24},
        {"0.01s", 60, 1},      {"12f", 60, 12}};
    for (const Case& c : cases) {
        std::vector<ScenarioToken> tokens;
        std::string error;
        ASSERT_TRUE(tokenizeScenarioLine(c.line, tokens, error)) << c.line;
        // These lines hold no command word, so the duration starts at the first token. It may span
        // one token, as in "2.5s", or two, as in "2.5 s".
        ScenarioArguments arguments(tokens, ScenarioVerbs::standard());
        const ScenarioDuration duration = arguments.duration("how long");
        // Asked before the value is used, because a duration that could not be read, or a token
        // left over after it, shows up here.
        ASSERT_TRUE(arguments.finish()) << c.line << ": " << arguments.error();
        EXPECT_EQ(duration.frames(c.fps), c.frames) << c.line;
    }
}

} // namespace
} // namespace patrol
