/*
 * Checks whom an NPC takes as its target and whether it sees or hears that target. Each test
 * places the figures at chosen distances, lets about a second pass so that the AI is running,
 * changes one thing such as a shot, a lean or a hit, and then reads the AI's fields. A wait of
 * 0.35 s gives the AI time for one more look around, while a direct call of CanSeeTarget gives the
 * result in the same frame. Having a target and seeing it are separate: several tests expect a
 * target that is not visible. Legs are switched off where a walking or turning NPC would spoil the
 * geometry.
 */
#include "NpcYard.h"
#include "kits/firstperson/PlayerControls.h"

#include <cmath>

namespace patrol::test {
namespace {

using Names = PlayerControls::Names;

TEST_F(NpcYard, AFriendIgnoresAnUnhurtOfficerAndTakesOnOneWhoHurtIt) {
    open({npc("Partner", {0, 0, 0}, {{"factionNum", 1}})}, {0, 0, 10});
    AI& partner = ai("Partner");
    advance(1.5);
    // The weapon's start time is what an NPC hears a shot by, so setting it stands for firing
    // without any input or hit.
    gun().shootStartTime = now(); // he fires
    advance(1.0);
    EXPECT_FALSE(partner.heardPlayer);
    EXPECT_FALSE(partner.target);
    EXPECT_EQ(partner.routine(), AI::Routine::Watching);

    // Only this flag differs from the first half. The shot is renewed because the earlier one is a
    // second old by now.
    partner.playerAttacked = true;
    gun().shootStartTime = now();
    advance(0.35);
    EXPECT_TRUE(partner.heardPlayer);
    EXPECT_EQ(partner.target.get(), &object("Player"));
}

// One shot fired behind a wall, so that the NPC can only learn of the officer by ear.
struct HearingCase {
    const char* name;
    float distance; // m between the NPC and the officer, a wall between them
    bool silenced;
    float sinceDrop; // s since he let go of what he carried
    bool heard;
};
void PrintTo(const HearingCase& c, std::ostream* out) {
    *out << c.name;
}

class Hearing : public NpcYard, public ::testing::WithParamInterface<HearingCase> {};

TEST_P(Hearing, AHostileNpcHearsAShotWithinItsListeningRange) {
    const HearingCase& c = GetParam();
    // The guard stands at z -12 and the wall at -8, so the officer is behind it at both distances:
    // 20 m puts him at z 8 and 31 m at z 19.
    open({npc("Guard", {0, 0, -12}, {{"factionNum", 2}}), box("Wall", {0, 1.5f, -8}, {20, 3, 0.5f})},
         {0, 0, -12 + c.distance});
    AI& guard = ai("Guard");
    advance(1.5);
    gun().silenced = c.silenced;
    // With 100 the drop lies before the world's start, which is harmless here and simply means
    // long ago. With 1 it is still within the 2.5 s in which a shot goes unheard.
    on<Walker>("Player").dropTime = now() - c.sinceDrop;
    gun().shootStartTime = now();
    advance(0.35);
    EXPECT_EQ(guard.heardPlayer, c.heard);
    if (c.heard) {
        EXPECT_EQ(guard.target.get(), &object("Player"));
        EXPECT_FLOAT_EQ(guard.targetEyeHeight, 0.45f);
        // The timeout was set when the shot was heard, up to 0.35 s before this line, hence the
        // wide tolerance.
        EXPECT_NEAR(guard.timeout, now() + 6.0f, 0.35f);
        EXPECT_EQ(guard.heardWeapon.get(), &gun());
        // This relies on the order of Routine's values: Attacking or a later one such as Firing
        // counts as engaged, so reordering them would change what is tested.
        EXPECT_GE(guard.routine(), AI::Routine::Attacking) << "heard, it engages";
    } else {
        // A shot that was not heard must leave no trace, so the timeout still has its initial
        // zero.
        EXPECT_FLOAT_EQ(guard.timeout, 0.0f);
        EXPECT_EQ(guard.routine(), AI::Routine::Watching);
    }
}

INSTANTIATE_TEST_SUITE_P(Shots, Hearing,
                         ::testing::Values(HearingCase{"At20m", 20, false, 100, true},
                                           HearingCase{"NotAt31m", 31, false, 100, false},
                                           HearingCase{"NotSilenced", 20, true, 100, false},
                                           HearingCase{"NotWithin2point5sOfADrop", 20, false, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BehindCase {
    const char* name;
    float degreesOff; // the officer's bearing from the NPC's facing
    bool sprinting;
    bool seen;
};
void PrintTo(const BehindCase& c, std::ostream* out) {
    *out << c.name;
}

class Behind : public NpcYard, public ::testing::WithParamInterface<BehindCase> {};

// A faction-2 NPC facing +z, the officer 10 m off at a bearing; nothing blocks the ray.
TEST_P(Behind, AnUnwaryNpcDoesNotSeeAnOfficerBehindItUnlessHeSprints) {
    const BehindCase& c = GetParam();
    // The bearing is measured from +z, which the guard faces, so x takes the sine and z the
    // cosine: 120 degrees puts the officer at about (8.7, -5).
    const float bearing = glm::radians(c.degreesOff);
    open({npc("Guard", {0, 0, 0}, {{"factionNum", 2}})}, {10 * std::sin(bearing), 0, 10 * std::cos(bearing)});
    AI& guard = ai("Guard");
    on<NavMeshAgent>("Guard").setEnabled(false); // it keeps its facing
    advance(1.0);
    if (c.sprinting) {
        // Holding the key is not enough by itself; he also has to move ahead, and the test waits
        // until the walker reports that he sprints.
        tw.headless.input().setHeld(Names::sprint, true);
        tw.headless.input().setAxis(Names::moveAhead, 1.0f);
        ASSERT_TRUE(stepUntil(1.0, [&] { return on<Walker>("Player").sprinting(); }));
    }
    advance(0.35);
    // He is the target in all the rows, even unseen. Only the visibility and the behind flag
    // depend on the bearing.
    EXPECT_EQ(guard.target.get(), &object("Player"));
    EXPECT_EQ(guard.targetVisible, c.seen);
    EXPECT_EQ(guard.playerIsBehind, !c.seen);
}

INSTANTIATE_TEST_SUITE_P(
    Bearings, Behind,
    ::testing::Values(BehindCase{"Ahead", 0, false, true}, BehindCase{"AHundredDegreesOff", 100, false, true},
                      BehindCase{"AHundredAndTwentyDegreesOff", 120, false, false},
                      BehindCase{"AHundredAndTwentyDegreesOffSprinting", 120, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct SightCase {
    const char* name;
    nlohmann::json scenery;
    nlohmann::json ownPart; // a child of the NPC on the ray
    bool seen;
};
void PrintTo(const SightCase& c, std::ostream* out) {
    *out << c.name;
}

class Sight : public NpcYard, public ::testing::WithParamInterface<SightCase> {};

TEST_P(Sight, AWallBlocksTheViewAndTheNpcsOwnCollidersDoNot) {
    const SightCase& c = GetParam();
    nlohmann::json guard = npc("Guard", {0, 0, 0}, {{"factionNum", 2}});
    // A null part means the NPC has only the body that npc() gives it.
    if (!c.ownPart.is_null()) guard["children"].push_back(c.ownPart);
    nlohmann::json objects = c.scenery;
    objects.push_back(guard);
    open(objects, {0, 0, 10});
    on<NavMeshAgent>("Guard").setEnabled(false);
    advance(1.35);
    EXPECT_EQ(ai("Guard").targetVisible, c.seen);
    EXPECT_EQ(ai("Guard").sightBlocked, !c.seen);
}

// A plate 0.7 m ahead of the NPC, clear of its 0.4 m capsule, on the same layer 11 as the rest of
// its body.
nlohmann::json shield() {
    nlohmann::json part = box("Shield", {0, 0.4f, 0.7f}, {0.6f, 0.6f, 0.1f});
    part["layer"] = 11;
    return part;
}

INSTANTIATE_TEST_SUITE_P(
    Rays, Sight,
    ::testing::Values(SightCase{"Open", nlohmann::json::array(), nullptr, true},
                      SightCase{"ItsOwnShield", nlohmann::json::array(), shield(), true},
                      SightCase{"AWall", nlohmann::json::array({box("Wall", {0, 1.5f, 5}, {6, 3, 0.5f})}),
                                nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

class FightHeard : public NpcYard, public ::testing::WithParamInterface<bool> {};

// Behind a wall, a faction-1 NPC has a faction-2 NPC as its target; it hears it only while it fights.
TEST_P(FightHeard, AnNpcTargetFightingBehindAWallIsHeard) {
    const bool fighting = GetParam();
    // The officer is about 32 m from the listener, out of its 30 m. The fighter's range of 1 m
    // keeps it from taking on the listener 10 m away, so it fights only when the test says so.
    open({npc("Listener", {0, 0, -5}), npc("Fighter", {0, 0, 5}, {{"factionNum", 2}, {"attackRange", 1.0}}),
          box("Wall", {0, 1.5f, 0}, {20, 3, 0.5f})},
         {25, 0, -25});
    for (const char* name : {"Listener", "Fighter"})
        on<NavMeshAgent>(name).setEnabled(false);
    AI& listener = ai("Listener");
    advance(1.35);
    EXPECT_EQ(listener.target.get(), &object("Fighter"));
    EXPECT_FALSE(listener.targetVisible);
    if (fighting) ai("Fighter").attackTime = now() + 2.0f; // as its last shot left it
    // Called directly so that the clock does not move between the update and the check, which lets
    // the timeout be compared exactly.
    listener.CanSeeTarget();
    EXPECT_EQ(listener.heardTarget, fighting);
    if (fighting) {
        EXPECT_FLOAT_EQ(listener.timeout, now() + 6.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(FightingOrNot, FightHeard, ::testing::Bool());

TEST_F(NpcYard, ATargetBeyondTheRangeIsNeitherSeenNorHeardFighting) {
    open({npc("Listener", {-20, 0, -20}),
          npc("Fighter", {20, 0, 20}, {{"factionNum", 2}, {"attackRange", 1.0}})},
         {25, 0, -25});
    for (const char* name : {"Listener", "Fighter"})
        on<NavMeshAgent>(name).setEnabled(false);
    advance(1.35);
    AI& listener = ai("Listener");
    // The search would not pick an NPC at this distance, so the target is set by hand; the corners
    // are 40 m apart on both axes, about 56.6 m.
    listener.targetNpc(ai("Fighter"));
    ai("Fighter").attackTime = now() + 2.0f;
    listener.CanSeeTarget();
    EXPECT_FALSE(listener.targetVisible);
    // No wall stands here: being out of range alone counts as blocked.
    EXPECT_TRUE(listener.sightBlocked);
    EXPECT_FALSE(listener.heardTarget) << "56 m is past its 30 m";
}

TEST_F(NpcYard, ALeaningOfficerIsFollowedByHisHeadOnceHeHurtTheNpcAndNotWithinTwoMetres) {
    // A shooting range of 0.5 m keeps the guard from firing during the test, even when the officer
    // comes to 1.5 m.
    open({npc("Guard", {0, 0, 0}, {{"factionNum", 2}, {"shootRange", 0.5}})}, {0, 0, 10});
    AI& guard = ai("Guard");
    on<NavMeshAgent>("Guard").setEnabled(false);
    SceneObject& head = object("Player/Lean");
    advance(1.35);
    tw.headless.input().setHeld(Names::leanLeft, true);
    advance(0.35);
    EXPECT_EQ(guard.target.get(), &object("Player")) << "unhurt, it keeps to his body";

    on<Health>("Guard").takeHit(1.0f, nullptr);
    advance(0.35);
    EXPECT_EQ(guard.target.get(), &head);
    EXPECT_FLOAT_EQ(guard.targetEyeHeight, 0.0f);
    // The previous wait moved the target to the head; this one gives the guard time to look at it.
    advance(0.35);
    EXPECT_TRUE(guard.pursueTarget) << "it sees the head";

    tw.headless.input().setHeld(Names::leanLeft, false);
    ASSERT_TRUE(stepUntil(1.0, [&] { return guard.target.get() == &object("Player"); })) << "upright again";
    EXPECT_FLOAT_EQ(guard.targetEyeHeight, 0.45f);

    // The lean and the hit are both renewed so that the head is the target again at 10 m. The move
    // to 1.5 m is then the only thing that can explain the return to the body.
    tw.headless.input().setHeld(Names::leanLeft, true);
    on<Health>("Guard").takeHit(1.0f, nullptr);
    ASSERT_TRUE(stepUntil(1.0, [&] { return guard.target.get() == &head; }));
    object("Player").setPosition({0, 0, 1.5f});
    ASSERT_TRUE(stepUntil(1.0, [&] { return guard.target.get() == &object("Player"); })) << "within 2 m";
}

TEST_F(NpcYard, AHuntersTargetIsTheOfficerAfterEveryUpdate) {
    open({npc("Thief", {0, 0, 0}, {{"huntPlayer", true}}), npc("Bystander", {3, 0, 0})}, {0, 0, 20});
    AI& thief = ai("Thief");
    advance(1.35);
    // The bystander is forced on the hunter as a target, and one update must undo it, including
    // the link to the bystander's AI.
    thief.targetNpc(ai("Bystander"));
    thief.CanSeeTarget();
    EXPECT_EQ(thief.target.get(), &object("Player"));
    EXPECT_FALSE(thief.TargetAIComponent);
    // A hit from the bystander would be a reason to turn on it, so this tries the same rule by
    // another way in.
    on<Health>("Thief").takeHit(50.0f, &ai("Bystander"));
    thief.CanSeeTarget();
    EXPECT_EQ(thief.target.get(), &object("Player")) << "a hunter never turns";
}

} // namespace
} // namespace patrol::test
