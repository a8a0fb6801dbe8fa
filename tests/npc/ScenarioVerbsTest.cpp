/*
 * Runs short scenario scripts against a small yard of NPCs and checks how their lines pass, fail
 * or refuse to parse. SetUp lays out the yard; run parses a script, plays it on the fixture's
 * world, compares the verdict with the one the test names and hands back the printed report. The
 * failure cases look for their expected and found texts in that report, while the syntax cases
 * call Scenario::parse directly and start no run.
 */
#include "NpcYard.h"
#include "scenario/Scenario.h"

#include <gmock/gmock.h>
#include <sstream>

namespace patrol::test {
namespace {

using ::testing::HasSubstr;

// A friendly guard, a friend far off, and a thug of a faction that fights only the officer, held
// where it stands and never close enough to fire.
class NpcScript : public NpcYard {
protected:
    void SetUp() override {
        open({npc("Guard", {0, 0, 0}), npc("Thug", {-20, 0, 20}, {{"factionNum", 4}, {"shootRange", 0.0}}),
              npc("Far", {25, 0, 25})},
             {0, 0, 5});
        on<NavMeshAgent>("Thug").setEnabled(false);
    }
    // Runs `script` on the yard; what it printed when it failed.
    std::string run(const std::string& script, bool passes) {
        std::vector<std::string> errors;
        const std::optional<Scenario> scenario = Scenario::parse(script, "inline", errors);
        EXPECT_TRUE(scenario) << (errors.empty() ? "" : errors.front());
        // EXPECT_TRUE lets the function go on, and the fatal ASSERT macros cannot be used where a
        // string is returned, so this return keeps an empty optional from being dereferenced.
        if (!scenario) return {};
        std::ostringstream out;
        EXPECT_EQ(scenario->run(tw.world, tw.headless, out) == Scenario::Result::Passed, passes) << out.str();
        return out.str();
    }
};

TEST_F(NpcScript, ChecksHoldOnWhatTheNpcsAreDoing) {
    run("wait 1.5s\n"
        "expect routine Guard watching\n"
        "expect target Guard none\n"
        "expect target Thug Player\n"
        "expect faction Thug 4\n"
        "expect anim-state Guard 0\n"
        "expect speed Guard 0\n"
        "expect distance Guard 0 0 0 at-most 0.5\n"
        "expect distance Far Guard at-least 30\n"
        "expect hits Guard 0\n"
        "expect down Guard false\n",
        true);
}

TEST_F(NpcScript, FailuresSayWhatWasExpectedAndWhatWasFound) {
    struct Case {
        const char* line;
        const char* expected;
        const char* found;
    };
    for (const Case& c :
         {Case{"expect routine Guard patrolling", "patrolling", "watching"},
          Case{"expect target Guard Thug", "\"Thug\"", "no target"},
          Case{"expect faction Guard 3", "faction 3", "faction 1"},
          Case{"expect distance Guard Far at-most 10", "at most 10 m from \"Far\"", "35.36 m"},
          Case{"expect hits Guard at-least 1", "at least 1 hits", "0 hits"},
          Case{"expect routine Nobody idle", "idle", "no object at \"Nobody\""},
          Case{"use-on Player Far", "\"Player\" uses \"Far\"", "his use reached nothing"}}) {
        // Each line gets a run of its own. For the distance case, Guard at (0, 0) and Far at (25,
        // 25) on the level are the square root of 1250 apart, or 35.36 m.
        const std::string out = run(std::string("wait 1.5s\n") + c.line + "\n", false);
        EXPECT_THAT(out, HasSubstr(std::string("expected: ") + c.expected)) << c.line;
        EXPECT_THAT(out, HasSubstr(std::string("found: ") + c.found)) << c.line;
    }
}

TEST_F(NpcScript, TheOfficerFiresAtAnNpcAndUsesOneBesideHim) {
    // The hit is counted before the Guard is moved; it is then put 1.6 m from the officer at z 5,
    // and a frame passes before the use.
    run("wait 1.5s\n"
        "fire-at Player Guard\n"
        "expect hits Guard 1\n"
        "place Guard 0 0 6.6\n"
        "wait 1 frame\n"
        "use-on Player Guard\n",
        true);
    EXPECT_FALSE(ai("Guard").followPlayer) << "it does not follow on use";
    // followPlayer would also be false had the use missed, so this pointer is what shows the Guard
    // was reached.
    EXPECT_EQ(on<PlayerController>("Player").lastUsed(), &object("Guard"));
}

TEST_F(NpcScript, LinesThatDoNotReadAreSyntaxErrors) {
    for (const char* line : {"expect routine Guard sleeping", "expect distance Guard 1 2 at-most 3",
                             "expect hits Guard some", "place Guard 1 2"}) {
        std::vector<std::string> errors;
        EXPECT_FALSE(Scenario::parse(line, "inline", errors)) << line;
        // Fatal, because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << line;
        EXPECT_THAT(errors[0], HasSubstr("inline:1:")) << line;
    }
}

} // namespace
} // namespace patrol::test
