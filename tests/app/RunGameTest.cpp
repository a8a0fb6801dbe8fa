/*
 * Checks the `run` command in two ways: the RunGame tests call runGame in this process, and
 * PatrolCommand starts the built binary through the shell. A GameRun bundles the options and
 * output streams over the shared test content, with a data folder inside its own temporary folder.
 * A test sets the options, calls run(), then reads the exit code, the printed timeline, the
 * summary line and sometimes the trace file. Stored values pass between runs only where two runs
 * get the same data folder or one GameRun runs twice. The chosen level and vehicle are static, so
 * they outlive a run.
 */
#include "app/RunCommand.h"
#include "frontend/LevelSelection.h"
#include "frontend/VehicleSelectionN.h"
#include "scenario/ScenarioFixture.h"

#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <sys/wait.h>

namespace patrol::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Reads in binary mode so that the bytes compare exactly as written. A file that cannot be opened
// comes back as an empty text, so a trace that was not written fails the comparison on its
// content.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One `patrol run` through the library, over the test content with a store of its own.
struct GameRun {
    // Without a script the option stays unset, and the run's length comes from the options alone.
    // With one, the text goes to a file in the run's folder; the temporary stream closes at the
    // end of its statement, so the file is complete before runGame reads it.
    explicit GameRun(std::string script = {}) {
        options.contentDir = scenarioContent();
        options.dataDir = folder.path() / "data";
        if (!script.empty()) {
            options.script = folder.path() / "test.scenario";
            std::ofstream(options.script) << script;
        }
    }
    // Empties both streams first, so a second run() on the same GameRun is judged on its own
    // output alone. The data folder is not emptied: a repeated run finds what the first one stored
    // there.
    int run() {
        out.str({});
        err.str({});
        return runGame(options, out, err);
    }
    // The last line of the output.
    std::string summary() const {
        // Drops the final newline and keeps what follows the newline before it: "a\nb\n" gives
        // "b". With a single line rfind finds nothing, and npos + 1 wraps to 0, so the whole line
        // is returned. The output must end in a newline, or its last character is lost.
        std::string text = out.str();
        if (!text.empty()) text.pop_back();
        return text.substr(text.rfind('\n') + 1);
    }

    TempDir folder;
    RunOptions options;
    std::ostringstream out;
    std::ostringstream err;
};

TEST(RunGame, RunsTenSecondsOrTheGivenLengthAtTheFixedRate) {
    // No length, rate or script is set, so this pins the defaults: 10 s at 60 frames per second
    // make 600 frames.
    GameRun plain;
    EXPECT_EQ(plain.run(), 0) << plain.err.str();
    EXPECT_EQ(plain.summary(),
              "run: 600 frames, 10.000 s of game time, 2 events, 0 errors logged, 0 writes not saved");
    EXPECT_THAT(plain.out.str(),
                HasSubstr("    0.000s  f0      scene   loaded \"Menu\" (index 0, 12 objects)\n"));

    // Half a second at 30 frames per second is 15 frames. As quiet drops the timeline, the whole
    // output can be compared and not just its last line.
    GameRun shorter;
    shorter.options.seconds = 0.5;
    shorter.options.framesPerSecond = 30;
    shorter.options.scene = "Start";
    shorter.options.quiet = true;
    EXPECT_EQ(shorter.run(), 0);
    EXPECT_EQ(shorter.out.str(),
              "run: 15 frames, 0.500 s of game time, 2 events, 0 errors logged, 0 writes not saved\n");

    // Both expectations are met without a frame passing, so the run ends at frame 0 and does not
    // go on to the default ten seconds.
    GameRun garage("expect scene Garage\nexpect text Canvas/Heading \"Garage\"");
    garage.options.scene = "Garage";
    EXPECT_EQ(garage.run(), 0) << garage.out.str();
    EXPECT_EQ(garage.summary(),
              "run: 0 frames, 0.000 s of game time, 4 events, 0 errors logged, 0 writes not saved")
        << "a script ends the run when it ends";

    // A length given together with a script keeps the run going after the script is done: the
    // script waits 30 frames, but the run lasts 2 s, which is 120 frames.
    GameRun longer("wait 0.5s");
    longer.options.seconds = 2;
    EXPECT_EQ(longer.run(), 0);
    EXPECT_THAT(longer.summary(), HasSubstr("run: 120 frames, 2.000 s"));
}

// Each case puts a single fault into an otherwise good run. Code 2 means the input was refused
// before anything ran, with the reason on err; code 1 means the run started and failed, with the
// reason in the timeline on out.
TEST(RunGame, ExitCodesTellBadInputFromAFailedRun) {
    struct Case {
        const char* what;
        std::function<void(GameRun&)> arrange;
        int exitCode;
        const char* message; // on err for 2, on out for 1
    };
    // Some messages hold derived numbers. In "caf\xE9" the bad byte is the fourth, counted from 1.
    // The nested value opens 600 arrays, past the limit of 512. The cases near the end have
    // well-formed options whose fault only shows while the scene is loading or running, hence
    // their code 1.
    const Case cases[] = {
        {"a setting without a value", [](GameRun& r) { r.options.settings = {"Label.text"}; }, 2,
         "run: --set \"Label.text\": expected Type.field=value"},
        {"a setting without a field", [](GameRun& r) { r.options.settings = {"Label=1"}; }, 2,
         "expected Type.field=value"},
        {"a setting without a type", [](GameRun& r) { r.options.settings = {".text=1"}; }, 2,
         "expected Type.field=value"},
        {"a setting of an unknown type", [](GameRun& r) { r.options.settings = {"Lable.text=1"}; }, 2,
         "run: --set Lable.text: there is no component type \"Lable\""},
        {"a setting of an unknown field", [](GameRun& r) { r.options.settings = {"Slider.colour=1"}; }, 2,
         "run: --set Slider.colour: Slider has no field \"colour\" (fields: value, minValue, maxValue, "
         "onValueChanged)"},
        {"a setting whose text is not UTF-8", [](GameRun& r) { r.options.settings = {"Label.text=caf\xE9"}; },
         2, "run: --set Label.text: the value's byte 4 (0xE9) is not UTF-8 text"},
        {"a setting nested past JSON's depth",
         [](GameRun& r) { r.options.settings = {"Label.text=" + std::string(600, '[') + std::string(600, ']')}; },
         2, "run: --set Label.text: the value nests more than 512 arrays and objects deep"},
        {"a frame rate of 0", [](GameRun& r) { r.options.framesPerSecond = 0; }, 2,
         "--fps 0 is not a frame rate"},
        {"a negative length", [](GameRun& r) { r.options.seconds = -1; }, 2,
         "--seconds -1 is not a length of time"},
        {"a missing script", [](GameRun& r) { r.options.script = r.folder.path() / "absent.scenario"; }, 2,
         "absent.scenario: no such readable file"},
        {"a script that is a folder", [](GameRun& r) { r.options.script = r.folder.path(); }, 2,
         "no such readable file"},
        {"a script with a syntax error",
         [](GameRun& r) {
             r.options.script = r.folder.path() / "typo.scenario";
             std::ofstream(r.options.script) << "wait 1s\nwiat 1s\n";
         },
         2, "typo.scenario:2: unknown command \"wiat\""},
        {"an unwritable trace",
         [](GameRun& r) { r.options.trace = r.folder.path() / "no/such/folder/trace.jsonl"; }, 2,
         "run: cannot write the trace file"},
        {"a failed expectation",
         [](GameRun& r) {
             // The boot scene is Menu, so expecting Garage fails at once. The message names the
             // script's line, the command, and the expected and found values.
             r.options.script = r.folder.path() / "fail.scenario";
             std::ofstream(r.options.script) << "expect scene Garage\n";
         },
         1, "fail.scenario:1: expect scene Garage\n  expected: \"Garage\"\n  found: \"Menu\"\n"},
        {"a boot scene not in the list", [](GameRun& r) { r.options.scene = "Moon"; }, 1,
         "error   scene \"Moon\" is not in the scene list"},
        {"a boot scene with faulty data", [](GameRun& r) { r.options.scene = "Broken"; }, 1,
         "scene \"Broken\" not loaded: 1 fault(s)"},
        {"a setting whose value the field refuses",
         [](GameRun& r) { r.options.settings = {"Slider.value=loud"}; }, 1, "--set Slider.value"},
        {"a content folder without a scene list", [](GameRun& r) { r.options.contentDir = r.folder.path(); },
         2, "there is no scenes.json there"},
    };
    for (const Case& c : cases) {
        GameRun run;
        c.arrange(run);
        EXPECT_EQ(run.run(), c.exitCode) << c.what << "\n" << run.out.str() << run.err.str();
        // The message is looked for only on the stream its exit code calls for, so a reason
        // printed on the wrong stream fails the case.
        EXPECT_THAT(c.exitCode == 2 ? run.err.str() : run.out.str(), HasSubstr(c.message)) << c.what;
        if (c.exitCode == 2) {
            EXPECT_EQ(run.out.str(), "") << c.what << ": bad input runs nothing";
            // Refused input must not create the data folder either. The case that sets a trace
            // file is left out of this check.
            if (run.options.trace.empty()) {
                EXPECT_FALSE(std::filesystem::exists(run.options.dataDir))
                    << c.what << ": nor opens the store";
            }
        } else {
            // A failed run still closes with its summary line, even when the boot scene did not
            // load.
            EXPECT_THAT(run.summary(), HasSubstr("run: ")) << c.what;
        }
    }
}

TEST(RunGame, SettingsReplaceSceneDataInEveryLoadedScene) {
    // The title has ten letters. With the first shown at once and a pause of 0.1 s before each of
    // the other nine, it is complete after 0.9 s, just when the script looks.
    const char* script =
        "wait 0.9s\nexpect text Canvas/Title \"Police Run\"\nexpect value Canvas/Volume 0.25\n";
    // This run has to fail: it proves that the settings, and not the content's own values, let the
    // next one pass.
    GameRun plain(script);
    EXPECT_EQ(plain.run(), 1) << "without the settings the title is still typing";

    GameRun faster(script);
    faster.options.settings = {"AutoTypeText.letterPause=0.1", "Slider.value=0.25"};
    EXPECT_EQ(faster.run(), 0) << faster.out.str();

    // A value that does not read as JSON is a text.
    GameRun text("expect text Canvas/Title \"H\"\nuntil text Canvas/Title \"Hi there\" within 2s");
    text.options.settings = {"Label.text=Hi there"};
    EXPECT_EQ(text.run(), 0) << text.out.str();
}

TEST(RunGame, LevelAndVehicleAreHandedToTheFirstSceneAsTheScreensWouldHandThem) {
    // LevelNo and _index are statics that a run leaves set, so they can be read after it. The
    // order of the two runs matters: the plain one comes second and would still find 3 and 2 if a
    // run did not set them back to 0.
    GameRun chosen;
    chosen.options.seconds = 0.1;
    chosen.options.level = 3;
    chosen.options.vehicle = 2;
    ASSERT_EQ(chosen.run(), 0) << chosen.err.str();
    EXPECT_EQ(LevelSelection::LevelNo, 3);
    EXPECT_EQ(VehicleSelectionN::_index, 2);

    GameRun plain;
    plain.options.seconds = 0.1;
    ASSERT_EQ(plain.run(), 0) << plain.err.str();
    EXPECT_EQ(LevelSelection::LevelNo, 0) << "a run without the options starts as the process does";
    EXPECT_EQ(VehicleSelectionN::_index, 0);
}

TEST(RunGame, TheSameArgumentsPrintTheSameTimelineAndTrace) {
    const char* script =
        "until text Canvas/Title \"Police Run\" within 3s\nslide Canvas/Volume 0.75\npref set-float Volume "
        "0.75\n"
        "press Canvas/Nowhere\npress Canvas/Play\nwait 2 frames\npress Canvas/Back\nwait 0.5s\n";
    // Each pass makes a new GameRun, with its own script file and an empty store, so nothing of
    // the first run can reach the second. Verbose output is needed here because the timeline is
    // later rebuilt from the trace, which holds every event.
    std::string outputs[2], traces[2];
    for (int i = 0; i < 2; ++i) {
        GameRun run(script);
        run.options.verbose = true;
        run.options.trace = run.folder.path() / "trace.jsonl";
        EXPECT_EQ(run.run(), 0) << run.out.str();
        outputs[i] = run.out.str();
        traces[i] = readFile(run.options.trace);
    }
    // The two runs live in different folders, so equal timelines also mean that no folder path is
    // printed in them. The logged error about "Moon" does not fail the run: it still returns 0.
    EXPECT_EQ(outputs[0], outputs[1]);
    // The header names the run's own files; the events after it are the same.
    EXPECT_EQ(traces[0].substr(traces[0].find('\n')), traces[1].substr(traces[1].find('\n')));
    EXPECT_THAT(outputs[0], HasSubstr("pref    Volume = 0.75f\n"));
    EXPECT_THAT(outputs[0], HasSubstr("error   cannot load scene \"Moon\": it is not in the scene list\n"));
    EXPECT_THAT(outputs[0],
                HasSubstr("    1.817s  f109    scene   loaded \"Garage\" (index 1, 3 objects)\n"));

    // The trace holds the printed timeline line for line, between its header and its end.
    std::istringstream lines(traces[0]);
    // Rebuilds the printed timeline from the trace's events and counts them. The header and the
    // end line are set aside, as they are neither printed in the timeline nor counted as events in
    // the summary.
    std::string line, rebuilt;
    std::size_t count = 0;
    nlohmann::json header, end;
    while (std::getline(lines, line)) {
        // Parsing with exceptions off turns a malformed line into a discarded value, which is not
        // an object, so the assertion stops the test and shows the line.
        const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(event.is_object()) << line;
        if (event["kind"] == "header") {
            header = event;
            continue;
        }
        if (event["kind"] == "end") {
            end = event;
            continue;
        }
        // Must match the layout of the printed timeline exactly: seconds in nine columns, the
        // frame padded to six and the kind to seven. Time 1.817, frame 109 and kind "scene" give "
        // 1.817s  f109    scene   ", followed by the event's text.
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%9.3fs  f%-6llu %-7s ", event["t"].get<double>(),
                      event["frame"].get<unsigned long long>(), event["kind"].get<std::string>().c_str());
        rebuilt += stamp + event["text"].get<std::string>() + "\n";
        ++count;
    }
    // 140 frames at 60 per second are 2.333 s. The number of events comes from the loop above, so
    // the summary's own count is checked against the trace.
    const std::string summary = "run: 140 frames, 2.333 s of game time, " + std::to_string(count) +
                                " events, 1 error logged, 0 writes not saved";
    EXPECT_EQ(rebuilt + summary + "\n", outputs[0]);
    // The fallbacks 0 and empty differ from the expected values, so an absent key fails the check
    // and does not throw.
    EXPECT_EQ(header.value("seed", 0), 1);
    EXPECT_EQ(header.value("content", ""), scenarioContent().string());
    EXPECT_EQ(end.value("result", ""), "passed");
    EXPECT_EQ(end.value("summary", ""), summary);
    // The text shows the float as 0.75f for a reader, while the value field holds the plain number
    // 0.75 for a program.
    EXPECT_THAT(traces[0], HasSubstr(R"("kind":"pref","text":"Volume = 0.75f","key":"Volume","value":0.75)"));
}

// The terminal's short view leaves out what only --verbose shows; the trace has everything.
TEST(RunGame, TheShortViewKeepsScenesPanelsResultsAndStoredKeys) {
    // Storing Level4 as 1 makes two lines: the stored key, and the result that level 4 is
    // complete. The time is 0.0 s because no frame has passed yet.
    GameRun run("pref set-int Level4 1\nload Garage\nwait 1 frame\n");
    run.options.trace = run.folder.path() / "trace.jsonl";
    ASSERT_EQ(run.run(), 0) << run.err.str();
    const std::string shortView = run.out.str();
    EXPECT_THAT(shortView, HasSubstr("pref    Level4 = 1\n"));
    EXPECT_THAT(shortView, HasSubstr("result  level 4 complete at 0.0 s\n"));
    EXPECT_THAT(shortView, HasSubstr("scene   loaded \"Garage\""));
    EXPECT_THAT(readFile(run.options.trace),
                HasSubstr(R"("kind":"result","text":"level 4 complete at 0.0 s")"));

    GameRun verbose("pause\nwait 1 frame\n");
    verbose.options.verbose = true;
    GameRun terse("pause\nwait 1 frame\n");
    ASSERT_EQ(verbose.run(), 0);
    ASSERT_EQ(terse.run(), 0);
    EXPECT_THAT(verbose.out.str(), HasSubstr("app     paused\n"));
    EXPECT_EQ(terse.out.str().find("app     paused"), std::string::npos);
    EXPECT_EQ(terse.out.str().find("\033["), std::string::npos) << "no colours unless asked for";
    // Runs the same GameRun again with colour on. The kind is padded to its seven columns inside
    // the colour codes, so the text after it stays aligned.
    terse.options.colour = true;
    ASSERT_EQ(terse.run(), 0);
    EXPECT_THAT(terse.out.str(), HasSubstr("\033[36mscene  \033[0m loaded"));
}

// --fresh reads nothing an earlier run stored and leaves nothing; --strict fails on a scene data
// fault; "--trace -" writes only JSON lines to stdout.
TEST(RunGame, FreshStrictAndTraceToStdoutDoWhatTheySay) {
    // Three runs over one data folder, in this order: the first stores Level 3, the fresh one must
    // not see it and writes 5, and the last must still find 3. The options accept a data folder
    // together with fresh, while the command line refuses the pair.
    GameRun stored("pref set-int Level 3\n");
    ASSERT_EQ(stored.run(), 0);
    GameRun fresh("expect pref Level absent\npref set-int Level 5\n");
    fresh.options.dataDir = stored.options.dataDir;
    fresh.options.fresh = true;
    EXPECT_EQ(fresh.run(), 0) << fresh.out.str();
    GameRun after("expect pref Level 3\n");
    after.options.dataDir = stored.options.dataDir;
    EXPECT_EQ(after.run(), 0) << after.out.str() << "the fresh run left the stored store alone";

    // A typewriter without its label: a scene data fault as the caption is shown.
    for (const bool strict : {false, true}) {
        // The content is written by hand: a scene list with one scene, which therefore is the boot
        // scene, and in it an AutoTypeText on an object that has no Label. Both files are closed
        // before the run reads them.
        GameRun faulty("wait 1 frame\n");
        const std::filesystem::path content = faulty.folder.path() / "content";
        std::filesystem::create_directories(content / "scenes");
        std::ofstream(content / "scenes.json")
            << R"({"scenes": [{"name": "Faulty", "file": "scenes/Faulty.json"}]})";
        std::ofstream(content / "scenes" / "Faulty.json")
            << R"({"objects": [{"name": "Caption", "components": [{"type": "AutoTypeText"}]}]})";
        faulty.options.contentDir = content;
        faulty.options.strict = strict;
        // The same fault is logged either way; only strict turns it into exit code 1. The clean
        // run below shows that strict alone does not fail a run.
        EXPECT_EQ(faulty.run(), strict ? 1 : 0) << faulty.out.str();
        EXPECT_THAT(faulty.summary(),
                    HasSubstr(strict ? "1 scene data fault with --strict" : "1 error logged"));
        GameRun clean("wait 1 frame\n");
        clean.options.strict = strict;
        EXPECT_EQ(clean.run(), 0) << clean.out.str();
    }

    // With the trace on stdout each line there must parse as a JSON object, so the lines meant for
    // people go to err instead.
    GameRun piped("wait 1 frame\n");
    piped.options.trace = "-";
    ASSERT_EQ(piped.run(), 0);
    std::istringstream lines(piped.out.str());
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(nlohmann::json::parse(line, nullptr, false).is_object()) << line;
    EXPECT_THAT(piped.err.str(), ::testing::StartsWith("run: "));
}

TEST(RunGame, QuietPrintsOnlyFailuresAndTheSummary) {
    // The failing command is on the script's fourth line, and the waits of 2 and 1 frames add up
    // to 3 frames, 0.050 s. The scene change is left out of the output but still counted among the
    // 7 events and written to the trace.
    GameRun run("wait 2 frames\npress Canvas/Play\nwait 1 frame\nexpect scene Menu");
    run.options.quiet = true;
    run.options.trace = run.folder.path() / "trace.jsonl";
    EXPECT_EQ(run.run(), 1);
    EXPECT_EQ(run.out.str(), run.options.script.string() +
                                 ":4: expect scene Menu\n  expected: \"Menu\"\n  found: \"Garage\"\n"
                                 "run: 3 frames, 0.050 s of game time, 7 events, 0 errors logged, 0 writes "
                                 "not saved; the scenario failed\n");
    // Searches the raw JSON, in which the quotes inside a text are escaped with a backslash.
    EXPECT_THAT(readFile(run.options.trace), HasSubstr("loaded \\\"Garage\\\""));
}

// A store whose folder cannot be made: its report reaches the run's count of errors, the writes show
// as unsaved, `expect pref` does not take an unsaved value for a stored one, and the run fails.
TEST(RunGame, WritesThatCouldNotBeSavedFailTheRun) {
    // The first script expects nothing and still fails, because lost progress is enough for exit
    // code 1. The second also fails its expectation: the value is 1 in memory but not saved. The
    // summary then names both reasons.
    const struct {
        const char* script;
        const char* printed;
        const char* ending;
    } cases[] = {
        {"pref set-int Level3 1", "unsaved Level3 = 1 (its folder",
         "1 error logged, 1 write not saved; progress was lost ("},
        {"pref set-int Level3 1\nexpect pref Level3 1",
         "expected: 1 (int), saved\n  found: 1 (int), not saved yet (its folder",
         "1 error logged, 1 write not saved; the scenario failed; progress was lost ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        GameRun run(c.script);
        // A regular file stands where a parent folder is needed, so the data folder cannot be
        // made, whatever the user's permissions.
        std::ofstream(run.folder.path() / "blocker") << "a file where the data folder should be";
        run.options.dataDir = run.folder.path() / "blocker" / "data";
        EXPECT_EQ(run.run(), 1);
        const std::string out = run.out.str();
        EXPECT_THAT(out,
                    HasSubstr("f0      error   preference store \"" + (run.options.dataDir / "").string()));
        EXPECT_THAT(out, HasSubstr("f0      store   opened with 0 keys, not saving: its folder"));
        EXPECT_THAT(out, HasSubstr(c.printed));
        // An unsaved write appears only as "unsaved Level3"; the usual pref line would claim that
        // it was stored.
        EXPECT_THAT(out, Not(HasSubstr("pref    Level3")));
        EXPECT_THAT(run.summary(), HasSubstr(c.ending));
    }
}

// The real command: its own parsing of the command line, and what reaches the shell.
TEST(PatrolCommand, BadCommandLinesExitWithTwoAndSayWhy) {
    TempDir folder;
    const std::string patrol = PATROL_BINARY_DIR "/patrol";
    const std::string content = scenarioContent().string();
    const std::string data = (folder.path() / "data").string();
    struct Case {
        std::string arguments;
        int exitCode;
        const char* stderrHas;
        const char* stdoutHas;
    };
    // At the default rate 0.1 s is 6 frames. The run with the scene Moon appears twice because a
    // case checks one piece of stdout: first the error and the start of the summary, then the
    // reason at its end.
    const Case cases[] = {
        {"run --bogus", 2, "--bogus", ""},
        {"run --fps fast", 2, "fast", ""},
        {"run --seconds", 2, "--seconds", ""},
        {"run --script " + (folder.path() / "nothing.scenario").string(), 2,
         "nothing.scenario: no such readable file", ""},
        {"run --set Label.text", 2, "expected Type.field=value", ""},
        {"run --quiet --content " + content + " --data-dir " + data + " --seconds 0.1", 0, "",
         "run: 6 frames, 0.100 s of game time, 2 events, 0 errors logged, 0 writes not saved\n"},
        // A quiet run that fails still names its errors.
        {"run --quiet --content " + content + " --data-dir " + data + " --scene Moon --seconds 1", 1, "",
         "run: error: scene \"Moon\" is not in the scene list\nrun: 0 frames"},
        {"run --quiet --content " + content + " --data-dir " + data + " --scene Moon --seconds 1", 1, "",
         "the boot scene was not loaded"},
        {"rnu --seconds 1", 2,
         "patrol: there is no command \"rnu\" (did you mean \"run\"?) (commands: run, tour", ""},
        {"--version", 0, "", "patrol " PATROL_VERSION "\n"},
        {"run --fresh --data-dir " + data, 2, "--data-dir excludes --fresh", ""},
        {"run --content " + folder.path().string(), 2, "there is no scenes.json there", ""},
        {"describe Lable", 2, "describe: there is no component type \"Lable\" (did you mean \"Label\"?)", ""},
        {"describe Label", 0, "",
         "Label\n  A text label of the user interface.\n  field text: text, default \"\"\n"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path out = folder.path() / "out.txt", err = folder.path() / "err.txt";
        // The shell splits the arguments and sends each stream to a file, which the next case
        // overwrites.
        const int status =
            std::system((patrol + " " + c.arguments + " >" + out.string() + " 2>" + err.string()).c_str());
        // The exit status only has a meaning if the process ended normally, so this is asserted
        // before it is read.
        ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.arguments << "\n" << readFile(err);
        EXPECT_THAT(readFile(err), HasSubstr(c.stderrHas)) << c.arguments;
        EXPECT_THAT(readFile(out), HasSubstr(c.stdoutHas)) << c.arguments;
    }
}

} // namespace
} // namespace patrol::test
