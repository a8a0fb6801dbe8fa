/*
 * Runs scripts against a headless world and judges them by the returned result, the exact text
 * printed and the frames the clock has counted, 60 to the second. Scripts go through
 * ScenarioWorld::run with the standard verbs or, where a test adds verbs of its own, through
 * Scenario::parse and run with an extended table. A run that passes prints nothing; a failing one
 * prints the line with what was expected and found, and skips the rest. A second run in the same
 * world carries on from the state and frame count the first one left.
 */
#include "ScenarioFixture.h"
#include "engine/Timeline.h"
#include "platform/services/Audio.h"
#include "platform/services/Device.h"

#include <stdexcept>

namespace patrol::test {
namespace {

struct FailureCase {
    // Lines before the last one set the stage and must pass, because the expected report is built
    // from the last line's text and number.
    const char* script;
    const char* report; // everything printed, for a failure on the script's last line
};

// Each failure names the line and shows the expected and the found side; the run stops there.
TEST(ScenarioRun, FailuresShowTheLineWhatWasExpectedAndWhatWasFound) {
    // Some rows rest on frame counts: 0.1 s is 6 frames, so that "until" gives up after 6, and 90
    // frames are 1.5 s, where "before 1.5s" already fails. A preference keeps its type, so a
    // stored float 3 does not meet an expected int 3, and the report adds (int) or (float) to tell
    // them apart. Loading a scene that is not in the list does not fail its own line; it leaves a
    // log line.
    const FailureCase cases[] = {
        {"expect text Canvas/Title \"Police\"", "expected: \"Police\"\n  found: \"P\""},
        {"expect text Canvas/Play \"Go\"", "expected: \"Go\"\n  found: \"Canvas/Play\" has no Label"},
        {"expect text Canvas/Nothing \"Go\"", "expected: \"Go\"\n  found: no object at \"Canvas/Nothing\""},
        {"press Canvas/Locked", "expected: a press of the Button at \"Canvas/Locked\"\n  found: the Button "
                                "of \"Canvas/Locked\" is not interactable"},
        {"press Canvas/Hidden",
         "expected: a press of the Button at \"Canvas/Hidden\"\n  found: \"Canvas/Hidden\" is hidden"},
        {"press Canvas/Drawer/Inside", "expected: a press of the Button at \"Canvas/Drawer/Inside\"\n  "
                                       "found: \"Canvas/Drawer/Inside\" is under a hidden parent"},
        {"press Canvas/Missing",
         "expected: a press of the Button at \"Canvas/Missing\"\n  found: no object at \"Canvas/Missing\""},
        {"press Canvas/Title",
         "expected: a press of the Button at \"Canvas/Title\"\n  found: \"Canvas/Title\" has no Button"},
        {"slide Canvas/Play 0.3", "expected: a Slider at \"Canvas/Play\" that the player can move\n  found: "
                                  "\"Canvas/Play\" has no Slider"},
        {"call Music AudioSource.Jump", "expected: a call of AudioSource.Jump on \"Music\"\n  found: "
                                        "AudioSource has no operation \"Jump\" (operations: Play, Stop)"},
        {"call Music Label.Play",
         "expected: a call of Label.Play on \"Music\"\n  found: \"Music\" has no Label"},
        {"call Music AudioSource.Play 3", "expected: a call of AudioSource.Play on \"Music\"\n  found: "
                                          "AudioSource.Play takes no argument, and one was given"},
        {"expect active Canvas/Drawer/Inside true",
         "expected: active\n  found: inactive: active itself, under a hidden parent"},
        {"expect active Canvas/Hidden true", "expected: active\n  found: inactive"},
        {"expect active Canvas/Play false", "expected: inactive\n  found: active"},
        {"expect value Canvas/Volume 0.25", "expected: 0.25\n  found: 0.5"},
        {"expect value Canvas/Play 0.25", "expected: 0.25\n  found: \"Canvas/Play\" has no Slider"},
        {"expect pref Level 3", "expected: 3 (int)\n  found: absent"},
        {"pref set-float Level 3\nexpect pref Level 3", "expected: 3 (int)\n  found: 3f (float)"},
        {"pref set-int Level 2\nexpect pref Level 2f", "expected: 2f (float)\n  found: 2 (int)"},
        {"pref set-float Level 0.5\nexpect pref Level 0.25f",
         "expected: 0.25f (float)\n  found: 0.5f (float)"},
        {"pref set-int Level 2\nexpect pref Level absent", "expected: absent\n  found: 2 (int)"},
        {"expect log \"witness\"",
         "expected: a log line containing \"witness\"\n  found: none in 0 lines logged so far"},
        {"load Moon\nexpect no-log \"cannot load\"",
         "expected: no log line containing \"cannot load\"\n  found: \"cannot load scene \"Moon\": it is not "
         "in the scene "
         "list\""},
        {"expect scene Garage", "expected: \"Garage\"\n  found: \"Menu\""},
        {"expect volume 0.5", "expected: 0.5\n  found: 1"},
        {"expect url \"https://a.example\"",
         "expected: \"https://a.example\" opened\n  found: no address opened"},
        {"expect quit", "expected: the game asked to quit\n  found: it did not"},
        {"expect playing Music true", "expected: playing\n  found: not playing"},
        {"expect enabled Music AudioSource false",
         "expected: AudioSource disabled\n  found: AudioSource enabled"},
        {"expect enabled Music Label true", "expected: Label enabled\n  found: \"Music\" has no Label"},
        {"expect scene-time after 1s", "expected: after 1s of the scene\n  found: 0s"},
        {"wait 90 frames\nexpect scene-time before 1.5s",
         "expected: before 1.5s of the scene\n  found: 1.5s"},
        {"until text Canvas/Title \"Pol\" within 0.1s",
         "expected: \"Pol\" within 0.1s\n  found: \"P\" after 6 frames"},
        {"until scene Garage within 3 frames",
         "expected: \"Garage\" within 3 frames\n  found: \"Menu\" after 3 frames"},
    };
    for (const FailureCase& c : cases) {
        // A new world per row, so that preferences, log lines and frames from one script cannot
        // change what the next one finds. The row expecting "none in 0 lines" depends on it.
        ScenarioWorld test;
        EXPECT_EQ(test.run(c.script), Scenario::Result::Failed) << c.script;
        const std::string script = c.script;
        // rfind gives npos for a one-line script, and the text is then taken from index 0. With
        // "pref set-int Level 2" before the last line, the break is at index 20, so the reported
        // text starts at 21 and the line number is 1 + 1 = 2.
        const std::size_t lastBreak = script.rfind('\n');
        const int lastLine = 1 + static_cast<int>(std::count(script.begin(), script.end(), '\n'));
        const std::string expected = "inline:" + std::to_string(lastLine) + ": " +
                                     script.substr(lastBreak == std::string::npos ? 0 : lastBreak + 1) +
                                     "\n  " + c.report + "\n";
        EXPECT_EQ(test.output.str(), expected) << c.script;
    }
}

TEST(ScenarioRun, StopsAtTheFirstFailure) {
    ScenarioWorld test;
    EXPECT_EQ(test.run("wait 2 frames\nexpect scene Garage # wrong\nwait 10 frames\nexpect scene Other"),
              Scenario::Result::Failed);
    EXPECT_EQ(test.output.str(),
              "inline:2: expect scene Garage\n  expected: \"Garage\"\n  found: \"Menu\"\n");
    EXPECT_EQ(test.world.clock().frameCount, 2u);
}

TEST(ScenarioRun, UntilStopsOnTheFrameTheCheckHolds) {
    ScenarioWorld test;
    // The third letter comes after two pauses of 0.2 s, at frame 24.
    EXPECT_EQ(test.run("until text Canvas/Title \"Pol\" within 1s"), Scenario::Result::Passed)
        << test.output.str();
    // The limit of 1 s allows 60 frames, so stopping at 24 shows that the check ended the wait and
    // not the limit.
    EXPECT_EQ(test.world.clock().frameCount, 24u);
    // The same world carries on at frame 24 with the text already long enough, so the check has to
    // be made before the first step.
    EXPECT_EQ(test.run("until text Canvas/Title \"Pol\" within 1s"), Scenario::Result::Passed);
    EXPECT_EQ(test.world.clock().frameCount, 24u) << "a check that already holds takes no frame";
    EXPECT_EQ(test.output.str(), "");
}

// A path keeps naming what is at it now: renamed, moved, destroyed and replaced objects included.
TEST(ScenarioRun, PathsFindWhatIsThereNowAfterEveryChange) {
    TestWorld test;
    // Two roots share the name A, and the one with the child B comes first, which the last lookup
    // relies on.
    test.load(
        {{"objects", {{{"name", "A"}, {"children", {{{"name", "B"}}}}}, {{"name", "C"}}, {{"name", "A"}}}}});
    ScenarioContext context(test.world, test.headless, std::nullopt);
    SceneObject& b = test.object("A/B");
    EXPECT_EQ(context.object("A/B"), &b);
    b.setName("X");
    // No frame passes between the rename and this lookup, so an answer remembered from the lookup
    // above would be wrong here.
    EXPECT_EQ(context.object("A/B"), nullptr);
    EXPECT_EQ(context.object("A/X"), &b);
    b.setParent(&test.object("C"));
    // The move changes the path of the object although its own name stays X.
    EXPECT_EQ(context.object("A/X"), nullptr);
    EXPECT_EQ(context.object("C/X"), &b);
    test.world.destroy(b);
    // A frame is stepped after destroy before the path is looked up again, and b is not used from
    // here on.
    test.world.step();
    EXPECT_EQ(context.object("C/X"), nullptr);
    // A different object takes over the path C/X. It is created as a root and is reached by that
    // path once it has its parent.
    SceneObject& replacement = test.world.createObject("X");
    replacement.setParent(&test.object("C"));
    EXPECT_EQ(context.object("C/X"), &replacement);
    // The first root of a name, in creation order.
    EXPECT_EQ(context.object("A"), test.find("A"));
}

TEST(ScenarioRun, SceneTimeCountsFramesSinceTheLoadAndEnabledReadsTheComponentsSwitch) {
    ScenarioWorld test;
    // At frame 0 "before 1 frame" holds. "after 0.5s" first holds at frame 30, which is exactly
    // 0.5 s, so "after" includes its own moment while "before" does not; 30 is still before 31.
    EXPECT_EQ(test.run("expect scene-time before 1 frame\nuntil scene-time after 0.5s within 1s\n"
                       "expect scene-time before 31 frames\nexpect enabled Music AudioSource true"),
              Scenario::Result::Passed)
        << test.output.str();
    EXPECT_EQ(test.world.clock().frameCount, 30u);
    // Relies on AudioSource being the first component of Music. No frame is stepped after the
    // change, and the next run must see it all the same.
    test.object("Music").components().front()->setEnabled(false);
    EXPECT_EQ(test.run("expect enabled Music AudioSource false"), Scenario::Result::Passed)
        << test.output.str();
}

TEST(ScenarioRun, TriggersCollisionsPausesAndCallsReachTheComponents) {
    ScenarioWorld test;
    // Car is inactive, yet scripts can still name it by path and report it to Gate as the other
    // side of a trigger or collision.
    test.load({{"objects",
                {{{"name", "Gate"}, {"components", {{{"type", "Witness"}}}}},
                 {{"name", "Car"}, {"active", false}}}}});
    // "enter" is not delivered at once: right after it the log has no trigger line, and one frame
    // later it has. "hit", "pause" and "resume" are likewise given a frame before their log lines
    // are checked. "call" needs none, as its log line is there for the very next check.
    const char* script = R"(enter Gate Car
expect no-log "trigger"
wait 1 frame
expect log "witness Gate: trigger Car"
hit Gate Car
wait 1 frame
expect log "witness Gate: collision Car"
pause
wait 1 frame
expect log "witness Gate: paused"
resume
wait 1 frame
expect log "witness Gate: resumed"
call Gate Witness.Note 7
expect log "witness Gate: note 7"
call Gate Witness.Ping
expect log "witness Gate: ping"
call Gate Witness.Note
)";
    EXPECT_EQ(test.run(script), Scenario::Result::Failed);
    // The missing argument is noticed while running, not while parsing, so the 17 lines before it
    // have already taken effect.
    EXPECT_EQ(test.output.str(),
              "inline:18: call Gate Witness.Note\n  expected: a call of Witness.Note on \"Gate\"\n"
              "  found: Witness.Note takes a whole-number argument, and none was given\n");
    // run empties output before it starts, so the report compared below does not begin with the
    // one from the script above.
    EXPECT_EQ(test.run("enter Gate Nobody"), Scenario::Result::Failed);
    EXPECT_EQ(test.output.str(),
              "inline:1: enter Gate Nobody\n  expected: \"Nobody\" entering the trigger of \"Gate\"\n"
              "  found: no object at \"Nobody\"\n");
}

TEST(ScenarioRun, DeviceSettingsAndPreferencesReachTheGame) {
    ScenarioWorld test;
    EXPECT_EQ(
        test.run("device memory 2049\ndevice network off\npref set-int Level 4\npref set-float Volume 0.75f\n"
                 "pref set-int Gone 1\npref delete Gone"),
        Scenario::Result::Passed)
        << test.output.str();
    Device& device = test.world.device();
    EXPECT_EQ(device.systemMemoryMB(), 2049);
    EXPECT_FALSE(device.networkReachable());
    EXPECT_EQ(test.world.preferences().getInt("Level"), 4);
    // 0.75 has an exact binary form, so comparing the floats for equality works without a
    // tolerance.
    EXPECT_EQ(test.world.preferences().getFloat("Volume"), 0.75f);
    // Level and Volume. Gone was set and then deleted, and a deleted key leaves no entry behind.
    EXPECT_EQ(test.world.preferences().entries().size(), 2u);
    // The reference taken above is read again after this run, so the world has to keep the same
    // device from one run to the next.
    EXPECT_EQ(test.run("device network on"), Scenario::Result::Passed);
    EXPECT_TRUE(device.networkReachable());
}

TEST(ScenarioRun, ChecksSeeWhatTheGameDidAndAQuitEndsEveryWait) {
    ScenarioWorld test;
    // These three calls come before any script. The checks read the world's state and the log
    // lines it already holds, so they see them even though the run began later.
    test.world.audio().setMasterVolume(0.5f);
    test.world.device().openUrl("https://patrol.example/privacy");
    test.world.device().quit();
    EXPECT_EQ(test.run("expect volume 0.5\nexpect url \"https://patrol.example/privacy\"\nexpect quit\n"
                       "wait 10s\nuntil quit within 1s\nexpect log \"opened\""),
              Scenario::Result::Passed)
        << test.output.str();
    // The wait alone would be 600 frames. With the game already asked to quit it ends without
    // stepping one and still passes, so the checks after it run.
    EXPECT_EQ(test.world.clock().frameCount, 0u);
    // An unmet "until" does fail after a quit, and its report says that the quit ended it, not the
    // time limit.
    EXPECT_EQ(test.run("until scene Garage within 1s"), Scenario::Result::Failed);
    EXPECT_EQ(test.output.str(), "inline:1: until scene Garage within 1s\n  expected: \"Garage\" within 1s\n"
                                 "  found: \"Menu\" after 0 frames, when the game quit\n");
}

TEST(ScenarioRun, TheRunsLengthCutsAScriptShortWithoutFailingIt) {
    ScenarioWorld test;
    Timeline timeline(test.world.clock());
    std::ostringstream printed;
    timeline.printTo(&printed);
    // The settings are filled by position, so their order matters here. The 30 limits the run to
    // 30 frames: the first wait uses 15, and the second needs 60 but gets 15 before the run stops.
    // The last line would fail, since the scene is Menu, but it is not reached.
    EXPECT_EQ(test.run("wait 0.25s\nwait 1s\nexpect scene Garage", {30, &timeline, nullptr, {}}),
              Scenario::Result::OutOfTime);
    EXPECT_EQ(test.world.clock().frameCount, 30u);
    EXPECT_EQ(test.output.str(),
              "inline:2: wait 1s\n  stopped here: the run's length given with --seconds was over\n");
    EXPECT_EQ(printed.str(), "    0.000s  f0      script  line 1: wait 0.25s\n"
                             "    0.250s  f15     script  line 2: wait 1s\n");
}

// The log a run keeps is bounded, yet a check still finds the line it names from the start of the
// run: the first line holding each text the script looks for is kept for it.
TEST(ScenarioRun, LogChecksLookBackOverTheWholeRunThoughOnlyRecentLinesAreKept) {
    // The failure to load Moon is logged first, and the many failures to load Mars that follow
    // push it out of the recent lines.
    std::string script = "load Moon\n";
    for (std::size_t i = 0; i < LogHub::recentLines + 10; ++i)
        script += "load Mars\n";
    ScenarioWorld test;
    EXPECT_EQ(test.run(script + "expect log \"Moon\"\nexpect no-log \"Venus\""), Scenario::Result::Passed)
        << test.output.str();
    const LogHub& log = test.world.logHub();
    EXPECT_EQ(log.captured().size(), LogHub::recentLines);
    // The count includes lines that have been dropped. One for Moon and recentLines + 10 for Mars
    // already exceed the bound by one.
    EXPECT_GT(log.capturedCount(), LogHub::recentLines + 10);
    EXPECT_EQ(log.find("Mars")->text, "cannot load scene \"Mars\": it is not in the scene list")
        << "an unwatched text is found among the recent lines";
    EXPECT_EQ(log.captured().front().text.find("Moon"), std::string::npos) << "the first line has left them";

    // The same loads without the two checks at the end. A name in a "load" line does not count as
    // a text being looked for, so Moon's log line is lost with the other old ones.
    ScenarioWorld late;
    EXPECT_EQ(late.run(script), Scenario::Result::Passed);
    EXPECT_EQ(late.world.logHub().find("Moon"), nullptr) << "nobody watched for it";
}

// A feature's own command and check, written as the game's verbs are; both read the counter the
// registration binds.
struct Honk {
    // Not owned. The parsed scenario holds this pointer until it runs, so the counter must outlive
    // the scenario.
    int* honks;
    int times;

    // The second parameter receives what was bound at registration. The phrase given to integer
    // becomes part of the message, "expected how many times". A failed read needs no check here,
    // because the parse of the line still fails with that message.
    static Honk parse(ScenarioArguments& arguments, int* honks) {
        return {honks, arguments.integer("how many times")};
    }
    // const covers the pointer and not the int behind it, so the command can change the counter
    // while staying unchanged itself. Running it again adds again.
    ScenarioOutcome run(ScenarioContext&) const {
        *honks += times;
        return ScenarioOutcome::done();
    }
};

struct Honked {
    const int* honks;
    int times;

    // Takes the int* as registered but keeps it as a pointer to const: a check should look without
    // changing anything, since "until" may repeat it frame after frame.
    static Honked parse(ScenarioArguments& arguments, int* honks) {
        return {honks, arguments.integer("how many times")};
    }
    ScenarioOutcome run(ScenarioContext&) const {
        if (*honks == times) return ScenarioOutcome::done();
        // Expected comes first and found second; swapped, the report would show them the wrong way
        // round.
        return ScenarioOutcome::failed(std::to_string(times), std::to_string(*honks));
    }
};

TEST(ScenarioRun, FeaturesAddTheirOwnCommandsAndChecks) {
    ScenarioWorld game;
    int honks = 0;
    // The verbs are added before parse, which needs the table to recognise the words. run is not
    // given the table.
    ScenarioVerbs verbs = ScenarioVerbs::standard();
    verbs.addCommand<Honk>("honk", "honk N", &honks);
    // One registration serves both "expect honked N" and "until honked N within ...".
    verbs.addCheck<Honked>("honked", "honked N", &honks);
    std::vector<std::string> errors;
    // The counter goes to 2 and then to 3. "until honked 3" holds at once, and the last line finds
    // 3 where 4 is wanted.
    const std::optional<Scenario> scenario = Scenario::parse(
        "honk 2\nexpect honked 2\nhonk 1\nuntil honked 3 within 1s\nexpect honked 4", "s", errors, verbs);
    ASSERT_TRUE(scenario.has_value()) << (errors.empty() ? "" : errors.front());
    std::ostringstream out;
    EXPECT_EQ(scenario->run(game.world, game.headless, out), Scenario::Result::Failed);
    EXPECT_EQ(out.str(), "s:5: expect honked 4\n  expected: 4\n  found: 3\n");
    EXPECT_EQ(honks, 3);

    EXPECT_FALSE(Scenario::parse("honk 2", "s", errors).has_value()) << "the standard table stays as it was";
    EXPECT_FALSE(Scenario::parse("honk loud", "s", errors, verbs).has_value());
    // The good parse added nothing, and the two bad ones added one message each. Index 1 comes
    // from the extended table, which knows honk and so complains about its argument.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1],
              "s:1: honk: expected how many times (a whole number), found \"loud\" (usage: honk N)");
}

// A feature's verb that meets a library's exception, as `expect field` once did over a text that was
// not UTF-8.
struct Throws {
    // Nothing is bound at registration, so parse takes the arguments alone.
    static Throws parse(ScenarioArguments&) { return {}; }
    ScenarioOutcome run(ScenarioContext&) const { throw std::out_of_range("map::at"); }
};

TEST(ScenarioRun, AnExceptionInAStepFailsItsLineAndNothingAfterRuns) {
    ScenarioWorld game;
    int honks = 0;
    ScenarioVerbs verbs = ScenarioVerbs::standard();
    verbs.addCommand<Throws>("throw", "throw");
    verbs.addCommand<Honk>("honk", "honk N", &honks);
    std::vector<std::string> errors;
    const std::optional<Scenario> scenario = Scenario::parse("honk 1\nthrow\nhonk 1", "s", errors, verbs);
    ASSERT_TRUE(scenario.has_value()) << (errors.empty() ? "" : errors.front());
    std::ostringstream out;
    EXPECT_EQ(scenario->run(game.world, game.headless, out), Scenario::Result::Failed);
    EXPECT_EQ(out.str(), "s:2: throw\n  expected: the line to complete\n  found: an error: map::at\n");
    EXPECT_EQ(honks, 1);
}

} // namespace
} // namespace patrol::test
