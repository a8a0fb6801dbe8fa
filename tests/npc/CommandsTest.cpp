/*
 * Gives NPCs orders in a small yard scene and checks how they answer: the use command that toggles
 * following, with its spoken lines, and moves ordered by a trigger, by the registry or directly.
 * Tests open a scene with the NPCs and the officer's position, let time pass, give the order, then
 * read the AI's public fields, its voice or its position. The last tests cover a change of faction
 * and the debug drawing, whose shapes are compared in the order drawn.
 */
#include "NpcYard.h"
#include "engine/DebugShapes.h"
#include "kits/firstperson/NpcRegistry.h"
#include "kits/firstperson/PlayerControls.h"

#include <algorithm>

namespace patrol::test {
namespace {

nlohmann::json clip(const std::string& name, float length = 1.0f) {
    return {{"name", name}, {"length", length}};
}

// A partner who follows on use, with all its lines.
nlohmann::json partner(glm::vec3 position, nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json fields = {{"followOnUse", true},          {"stayFx1", clip("Stay1")},
                             {"stayFx2", clip("Stay2")},     {"followFx1", clip("Follow1")},
                             {"followFx2", clip("Follow2")}, {"jokeFx", clip("Joke", 5)}};
    // Extras are written last, so a key given here replaces the default of that name, as when a
    // test swaps out stayFx2.
    for (auto& [key, value] : extra.items())
        fields[key] = value;
    return npc("Partner", position, fields);
}

// Matches on the start of the clip name, so "Follow" counts both Follow1 and Follow2 and a test
// need not know which variant was picked.
int linesOf(const AudioSource& voice, const std::string& prefix) {
    return static_cast<int>(
        std::count_if(voice.oneShots().begin(), voice.oneShots().end(),
                      [&](const AudioSource::OneShot& line) { return line.clip.starts_with(prefix); }));
}

TEST_F(NpcYard, UsesCloserThanHalfASecondToggleFollowingOnce) {
    open({partner({0, 0, 0})}, {0, 0, 10});
    AI& buddy = ai("Partner");
    advance(1.0);
    buddy.CommandNPC();
    advance(0.3);
    buddy.CommandNPC();
    EXPECT_TRUE(buddy.followPlayer);
    EXPECT_EQ(linesOf(*buddy.vocalFx.get(), "Follow"), 1);
    advance(0.3);
    // The ignored use at 0.3 s must not restart the half second. If it did, this one would come
    // only 0.3 s later and be ignored as well.
    buddy.CommandNPC();
    EXPECT_FALSE(buddy.followPlayer) << "0.6 s after the first";
    EXPECT_EQ(linesOf(*buddy.vocalFx.get(), "Stay"), 1);
}

TEST_F(NpcYard, TheThirtyFourthRapidUseTellsAJokeAndLinesWaitTillItEnds) {
    open({partner({0, 0, 0})}, {0, 0, 10});
    AI& buddy = ai("Partner");
    AudioSource& voice = *buddy.vocalFx.get();
    advance(1.0);
    // At 0.1 s apart most of these uses are too close to toggle following, yet the counter must
    // reach 33: it counts uses, not accepted commands.
    for (int use = 1; use <= 33; ++use) {
        buddy.CommandNPC();
        advance(0.1);
    }
    EXPECT_EQ(linesOf(voice, "Joke"), 0);
    EXPECT_EQ(buddy.jokeCount, 33);
    buddy.CommandNPC();
    EXPECT_EQ(linesOf(voice, "Joke"), 1);
    EXPECT_EQ(buddy.jokeCount, 0);

    // While the 5 s joke runs, uses still toggle following but say nothing.
    const std::uint64_t spoken = voice.oneShotsBegun();
    const bool following = buddy.followPlayer;
    // Longer than the half second between accepted uses, so the next use does toggle and its
    // silence can only come from the joke.
    advance(0.6);
    buddy.CommandNPC();
    EXPECT_NE(buddy.followPlayer, following);
    EXPECT_EQ(voice.oneShotsBegun(), spoken);
    // Now 5.6 s after the joke began, past its 5 s length.
    advance(5.0);
    buddy.CommandNPC();
    EXPECT_EQ(voice.oneShotsBegun(), spoken + 1) << "the joke is over";
}

TEST_F(NpcYard, WithOnlyTheFirstStayLineTheStayCommandSpeaksAboutHalfTheTime) {
    open({partner({0, 0, 0}, {{"stayFx2", clip("")}, {"jokeFx", clip("")}})}, {0, 0, 10});
    AI& buddy = ai("Partner");
    advance(1.0);
    const AudioSource& voice = *buddy.vocalFx.get();
    int said = 0;
    for (int round = 0; round < 40; ++round) {
        buddy.CommandNPC(); // follow
        advance(0.6);
        // Taken after the follow command, so a line spoken for following isn't counted as a stay
        // line.
        const std::uint64_t before = voice.oneShotsBegun();
        buddy.CommandNPC(); // stay
        // The comparison comes first, so the last line is looked at only when one has begun since
        // the stay command.
        said += voice.oneShotsBegun() > before && voice.oneShots().back().clip.starts_with("Stay");
        advance(0.6);
    }
    // The choice is random, so the bounds are wide: 11 to 29 of 40 pass. At even odds the mean is
    // 20 with a deviation of about 3.2, which puts the limits some three deviations out.
    EXPECT_GT(said, 10);
    EXPECT_LT(said, 30);
}

// Each case breaks one condition and keeps the other: faction 2 with followOnUse set, then faction
// 1 without it.
struct IgnoredCase {
    const char* name;
    int faction;
    bool followOnUse;
};
void PrintTo(const IgnoredCase& c, std::ostream* out) {
    *out << c.name;
}

class Ignored : public NpcYard, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(Ignored, TheCommandIsIgnoredEntirely) {
    const IgnoredCase& c = GetParam();
    open({partner({0, 0, 0}, {{"factionNum", c.faction}, {"followOnUse", c.followOnUse}})}, {25, 0, 25});
    AI& buddy = ai("Partner");
    advance(1.0);
    buddy.CommandNPC();
    EXPECT_FALSE(buddy.followPlayer);
    // A second has passed before the command, so a time taken from the clock would differ from 0.
    EXPECT_FLOAT_EQ(buddy.commandedTime, 0.0f);
    EXPECT_FALSE(buddy.turning);
    EXPECT_TRUE(buddy.vocalFx.get()->oneShots().empty());
}

INSTANTIATE_TEST_SUITE_P(Npcs, Ignored,
                         ::testing::Values(IgnoredCase{"OfFactionTwo", 2, true},
                                           IgnoredCase{"WithoutFollowOnUse", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NpcYard, ThePartnerFollowsTheOfficerThenStaysWhereItWasToldNotAtItsOldPost) {
    open({partner({0, 0, -15})}, {0, 0, -13});
    AI& buddy = ai("Partner");
    advance(1.0);
    buddy.CommandNPC();
    EXPECT_TRUE(buddy.followPlayer);
    object("Player").setPosition({15, 0, 15});
    // Both conditions are needed: being close alone could catch the partner still walking, and the
    // position read next would not be where it stays.
    ASSERT_TRUE(stepUntil(15.0, [&] {
        return across("Partner", {15, 0, 15}) <= 2.5f && buddy.speedAmt == 0.0f;
    }));
    const glm::vec3 told = object("Partner").position();
    buddy.CommandNPC();
    EXPECT_FALSE(buddy.followPlayer);
    EXPECT_EQ(buddy.startPosition, told);
    // The officer leaves so that a partner still following would be drawn away. The old post is
    // over 30 units from the new one, so going back there would show too.
    object("Player").setPosition({-20, 0, 20});
    advance(6.0);
    EXPECT_LE(across("Partner", told), 2.5f);
}

TEST_F(NpcYard, TheOfficersUseButtonOnThePartnerUnderHisCrosshairCommandsIt) {
    open({partner({0, 0, 1.6f})}, {0, 0, 0});
    advance(1.0);
    // The button is held for one frame and released for the next, so the scene sees a single
    // press.
    tw.headless.input().setHeld(PlayerControls::Names::use, true);
    frames(1);
    tw.headless.input().setHeld(PlayerControls::Names::use, false);
    frames(1);
    EXPECT_TRUE(ai("Partner").followPlayer);
}

TEST_F(NpcYard, AMoveTriggerSendsTheNpcAndTurnsItToFaceThePoint) {
    open({npc("Guard", {0, 0, 0}),
          thing("Gate", {10, 0, -10}, nlohmann::json::array()),
          thing("Trigger", {0, 0, -20},
                {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 2, 4}}},
                 {{"type", "MoveTrigger"}, {"npcs", {"Guard"}}, {"destination", "Gate"}}})},
         {0, 0, -20});
    AI& guard = ai("Guard");
    advance(1.0);
    // Delivers the entry directly, so the test doesn't depend on the officer walking into the
    // volume.
    tw.world.enterTrigger(object("Trigger"), object("Player"));
    frames(1);
    EXPECT_EQ(guard.startPosition, glm::vec3(10, 0, -10));
    EXPECT_TRUE(guard.followed);
    EXPECT_TRUE(guard.turning) << "the order ends a turn under way, not the trigger's own";
    EXPECT_FALSE(guard.cancelRotate);
}

TEST_F(NpcYard, TheRegistrySendsThePlayersFollowersAndNoOneElse) {
    open({partner({0, 0, 0}), npc("Guard", {-4, 0, 0})}, {0, 0, -10});
    AI& follower = ai("Partner");
    advance(1.0);
    follower.CommandNPC();
    // Without a follower the order below would have no one to reach, so the test stops here.
    ASSERT_TRUE(follower.followPlayer);
    on<NpcRegistry>("NPC Manager").sendFollowers({20, 0, 20}, true);
    EXPECT_EQ(follower.startPosition, glm::vec3(20, 0, 20));
    EXPECT_TRUE(follower.orderedMove);
    EXPECT_NE(ai("Guard").startPosition, glm::vec3(20, 0, 20));
    EXPECT_FALSE(ai("Guard").orderedMove);
}

// The parameter is the run flag: false expects a speed of 1, true a speed of 6.
class OrderedMove : public NpcYard, public ::testing::WithParamInterface<bool> {};

TEST_P(OrderedMove, SendsAWatcherWalkingOrRunningToThePointWhereItStays) {
    const bool run = GetParam();
    open({npc("Guard", {-10, 0, 0})}, {25, 0, -25});
    AI& guard = ai("Guard");
    advance(1.0);
    guard.GoToPosition({10, 0, 0}, run);
    EXPECT_TRUE(guard.cancelRotate);
    advance(0.35);
    EXPECT_FLOAT_EQ(guard.speedAmt, run ? 6.0f : 1.0f);
    // The speed was just checked to be above zero, so zero here means the guard has stopped after
    // setting off, not that it never started. The wait is cut off at 30 s for a path of 20 units.
    ASSERT_TRUE(stepUntil(30.0, [&] { return guard.speedAmt == 0.0f; }));
    EXPECT_LE(across("Guard", {10, 0, 0}), 2.5f);
    // Two more seconds show that it keeps to the point and doesn't walk back to where it began.
    advance(2.0);
    EXPECT_LE(across("Guard", {10, 0, 0}), 2.5f);
}

INSTANTIATE_TEST_SUITE_P(WalkOrRun, OrderedMove, ::testing::Bool());

TEST_F(NpcYard, ChangingAnAttackerToFactionOneDropsItsTargetAndLeavesAnUnhurtOfficerAlone) {
    open({npc("Thug", {0, 0, 0}, {{"factionNum", 2}})}, {0, 0, 10});
    AI& thug = ai("Thug");
    // The thug must have picked the officer first, or the dropped target below would prove
    // nothing.
    ASSERT_TRUE(stepUntil(3.0, [&] { return thug.target.get() == &object("Player"); }));
    thug.ChangeFaction(1);
    EXPECT_FALSE(thug.target);
    EXPECT_EQ(thug.factionNum, 1);
    // Counted after the change, so shots fired while it was still an attacker don't matter.
    const int shots = on<NpcAttack>("Thug").shotsFired();
    advance(5.0);
    EXPECT_FALSE(thug.target);
    EXPECT_LE(on<NpcAttack>("Thug").shotsFired(), shots + 1) << "at most the cycle under way";
}

TEST_F(NpcYard, TheDebugDrawingShowsPositionEyesSightTargetFacingAndWidth) {
    open({npc("Guard", {0, 0, 0}, {{"factionNum", 2}, {"drawDebugGizmos", true}}), npc("Quiet", {20, 0, 0}),
          box("Wall", {-5, 1.5f, 0}, {0.5f, 3, 6})},
         {0, 0, 10});
    advance(1.5);
    AI& guard = ai("Guard");
    guard.lastVisibleTargetPosition = {3, 1, 3}; // in the open
    const std::vector<DebugShapes::Shape> shapes = tw.headless.drawDebugShapes(tw.world);
    // Stops the test on another count, since the loop below uses the same index into the table of
    // expected shapes.
    ASSERT_EQ(shapes.size(), 8u) << "only the NPC that draws";
    using Kind = DebugShapes::Shape::Kind;
    const glm::vec4 yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f}, red{1, 0, 0, 1}, green{0, 1, 0, 1},
        blue{0, 0, 1, 1};
    const glm::vec3 at = object("Guard").position(), eye = at + glm::vec3(0, 0.4f, 0);
    struct Expected {
        Kind kind;
        glm::vec3 from;
        glm::vec4 colour;
    };
    // Listed in drawing order, because shapes are matched by index. Only the start point is
    // compared here; the far end of the target line is checked after the loop.
    const Expected expected[] = {{Kind::Sphere, at, yellow},
                                 {Kind::Sphere, eye, red},
                                 {Kind::Line, eye, green},
                                 {Kind::Sphere, guard.lastVisibleTargetPosition, green},
                                 {Kind::Line, eye, yellow},
                                 {Kind::Sphere, eye + object("Guard").forward() * 0.6f, green},
                                 {Kind::Sphere, eye - object("Guard").right() * 0.4f, blue},
                                 {Kind::Sphere, eye + object("Guard").right() * 0.4f, blue}};
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(DebugShapes::describe(shapes[i]));
        EXPECT_EQ(shapes[i].kind, expected[i].kind);
        EXPECT_LT(glm::distance(shapes[i].from, expected[i].from), 1e-4f);
        EXPECT_EQ(shapes[i].colour, expected[i].colour);
        // Spheres have a radius of 0.2, and lines are expected to report 0.
        EXPECT_FLOAT_EQ(shapes[i].radius, shapes[i].kind == Kind::Sphere ? 0.2f : 0.0f);
    }
    EXPECT_LT(glm::distance(shapes[4].to, object("Player").position() + glm::vec3(0, 0.45f, 0)), 1e-4f)
        << "to the target's aim point";

    // The wall stands at x -5, between the guard's place at x 0 and this point.
    guard.lastVisibleTargetPosition = {-10, 1, 0}; // behind the wall
    const std::vector<DebugShapes::Shape> blocked = tw.headless.drawDebugShapes(tw.world);
    ASSERT_EQ(blocked.size(), 8u);
    // Only the sight line and the sphere at its end, shapes 2 and 3, turn from green to red when
    // the view is blocked.
    EXPECT_EQ(blocked[2].colour, red);
    EXPECT_EQ(blocked[3].colour, red);

    guard.drawDebugGizmos = false;
    EXPECT_TRUE(tw.headless.drawDebugShapes(tw.world).empty());
}

} // namespace
} // namespace patrol::test
