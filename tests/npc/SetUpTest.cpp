/*
 * Checks what an NPC is like just after it is enabled and over its first seconds: routine, target,
 * speeds, sound sources and the faults it reports. The yard tests open a scene from a JSON
 * description, and several read the AI's fields before a frame has run, then step the clock to see
 * what start-up and the first ticks add. That order matters, since enabling, starting and the
 * first second after a spawn each change different things.
 */
#include "NpcYard.h"
#include "kits/firstperson/NpcRegistry.h"
#include "kits/firstperson/WaypointGroup.h"
#include "kits/firstperson/WeaponHolder.h"

namespace patrol::test {
namespace {

TEST_F(NpcYard, ANewNpcWatchesWhereItWasEnabledAtItsSpeedsWithTwoSourcesOfItsOwn) {
    open({npc("Guard", {5, 0, 5})});
    AI& guard = ai("Guard");
    EXPECT_EQ(guard.routine(), AI::Routine::Watching);
    EXPECT_EQ(guard.startPosition, glm::vec3(5, 0, 5));
    // The mask has one bit per layer: 1 + 1024 + 2048 + 8192 + 1048576 = 1059841.
    EXPECT_EQ(guard.searchMask, 1059841) << "layers 0, 10, 11, 13 and 20";
    EXPECT_FLOAT_EQ(guard.attackRangeAmt, 30.0f);
    EXPECT_FLOAT_EQ(on<NavMeshAgent>("Guard").acceleration, 60.0f);
    EXPECT_FLOAT_EQ(on<NavMeshAgent>("Guard").speed, 1.0f) << "its run speed, until it was sent home walking";
    EXPECT_EQ(guard.playerTransform.get(), &object("Player"));
    EXPECT_EQ(guard.playerWalker.get(), &on<Walker>("Player"));
    EXPECT_EQ(guard.AnimatorComponent.get(), &on<Animator>("Guard/Model"));

    ASSERT_TRUE(guard.footstepsFx && guard.vocalFx);
    for (const auto& [source, volume] :
         {std::pair{guard.footstepsFx.get(), 0.5f}, {guard.vocalFx.get(), 0.7f}}) {
        EXPECT_FLOAT_EQ(source->volume, volume);
        EXPECT_FLOAT_EQ(source->spatialBlend, 1.0f);
        EXPECT_FLOAT_EQ(source->maxDistance, 10.0f);
        EXPECT_FLOAT_EQ(source->dopplerLevel, 0.0f);
        EXPECT_TRUE(source->linearRolloff && source->bypassEffects && source->bypassListenerEffects &&
                    source->bypassReverbZones);
        EXPECT_FALSE(source->playOnAwake);
    }

    advance(4.0);
    EXPECT_LT(across("Guard", {5, 0, 5}), 0.1f) << "it stays at its post";
    EXPECT_EQ(animState("Guard"), 0);
    EXPECT_FLOAT_EQ(guard.stepInterval, -1.0f);
    EXPECT_EQ(tw.errorLines(), 0) << tw.faults();
}

TEST_F(NpcYard, TheWeaponHolderIsFoundUnderTheCamerasWeaponObjectOnceTheCameraHasIt) {
    open({npc("Guard", {5, 0, 5}, {{"factionNum", 2}})});
    AI& guard = ai("Guard");
    EXPECT_FALSE(guard.playerWeaponHolder) << "the camera takes its weapon object when it starts";
    advance(1.5);
    EXPECT_EQ(guard.playerWeaponHolder.get(), &on<WeaponHolder>("Player/Weapons"));
}

class SpawnChance : public NpcYard, public ::testing::WithParamInterface<float> {};

// A faction-3 NPC ten metres from a faction-1 watcher; what the chance removed is never fought.
TEST_P(SpawnChance, KeepsOrRemovesTheNpcWhenTheSceneStarts) {
    const float chance = GetParam();
    open({npc("Watcher", {0, 0, 0}),
          npc("Rival", {10, 0, 0}, {{"factionNum", 3}, {"randomSpawnChance", chance}})});
    // The registry is empty after open and holds both NPCs one frame later, even at chance 0. So
    // removal comes after joining, and a removed NPC must not linger as the watcher's target.
    EXPECT_EQ(on<NpcRegistry>("NPC Manager").size(), 0u);
    frames(1);
    EXPECT_EQ(on<NpcRegistry>("NPC Manager").size(), 2u) << "both join the registry when they start";
    advance(2.0);
    const bool stays = chance > 0.0f;
    EXPECT_EQ(tw.find("Rival") != nullptr, stays);
    const SceneObject* target = ai("Watcher").target.get();
    EXPECT_EQ(target ? target->name() : "none", stays ? "Rival" : "none");
}

// The two ends of the range make the outcome certain, so no random seed is needed.
INSTANTIATE_TEST_SUITE_P(OneAndZero, SpawnChance, ::testing::Values(1.0f, 0.0f));

struct PatrolStart {
    const char* name;
    bool standWatch;
    // Counts from one: 3 picks Route/2, and with four waypoints 5 asks for entry 4, one past the
    // last.
    int firstWaypoint;
    const char* heading; // the waypoint it heads for, "" when it watches
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const PatrolStart& c, std::ostream* out) {
    *out << c.name;
}

class WaypointStart : public NpcYard, public ::testing::WithParamInterface<PatrolStart> {};

TEST_P(WaypointStart, PatrolsFromTheFirstWaypointUnlessItStandsWatch) {
    const PatrolStart& c = GetParam();
    open({waypoints("Route", {{-10, 0, 10}, {0, 0, 10}, {10, 0, 10}, {20, 0, 10}}),
          npc("Guard", {0, 0, 0},
              {{"waypointGroup", "Route"},
               {"standWatch", c.standWatch},
               {"firstWaypoint", c.firstWaypoint}})});
    AI& guard = ai("Guard");
    if (*c.heading) {
        EXPECT_EQ(guard.routine(), AI::Routine::Patrolling);
        EXPECT_EQ(guard.curWayPoint.get(), &object(c.heading));
        // On patrol the start position is that of the waypoint it heads for, not the spot where it
        // was placed; a watcher keeps the latter.
        EXPECT_EQ(guard.startPosition, object(c.heading).position());
        EXPECT_FLOAT_EQ(guard.speedAmt, 1.0f) << "a patrol of its own walks";
        EXPECT_EQ(tw.errorLines(), 0) << tw.faults();
    } else {
        EXPECT_EQ(guard.routine(), AI::Routine::Watching);
        EXPECT_FALSE(guard.curWayPoint);
        EXPECT_EQ(guard.startPosition, glm::vec3(0, 0, 0));
    }
    if (c.firstWaypoint > 4) {
        EXPECT_EQ(linesWith("AI on \"Guard\": waypointGroup.waypoints[4] is missing or empty"), 1)
            << tw.faults();
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, WaypointStart,
                         ::testing::Values(PatrolStart{"TheFirstIsEntryZero", false, 1, "Route/0"},
                                           PatrolStart{"TheThirdIsEntryTwo", false, 3, "Route/2"},
                                           PatrolStart{"StandWatchIgnoresTheGroup", true, 1, ""},
                                           PatrolStart{"PastTheLastIsAFaultAndItWatches", false, 5, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NpcYard, AHunterIsOfFactionTwoAttacksAtOnceAndRunsToWhereTheOfficerStood) {
    open({npc("Thief", {0, 0, 20}, {{"factionNum", 3}, {"huntPlayer", true}})}, {0, 0, -20});
    AI& thief = ai("Thief");
    EXPECT_EQ(thief.factionNum, 2);
    EXPECT_EQ(thief.routine(), AI::Routine::Attacking);
    EXPECT_EQ(thief.target.get(), &object("Player"));
    EXPECT_FLOAT_EQ(thief.targetEyeHeight, 0.45f) << "a quarter of the officer's 1.8 m";
    EXPECT_FLOAT_EQ(thief.attackRange, 2048.0f);
    EXPECT_FLOAT_EQ(thief.attackRangeAmt, 30.0f) << "kept until the next enable";
    EXPECT_FLOAT_EQ(thief.speedAmt, 6.0f);
    const std::optional<glm::vec3> destination = on<NavMeshAgent>("Thief").destination();
    ASSERT_TRUE(destination);
    EXPECT_LT(levelDistance(*destination, {0, 0, -20}), 0.5f);
    advance(3.0);
    // It starts 40 m from where the officer stood and must cover more than 12 m in 3 s. At 6 m/s
    // up to 18 m are possible, while a walk at 1 m/s would manage only 3.
    EXPECT_LT(across("Thief", {0, 0, -20}), 40.0f - 12.0f) << "running, not walking";
}

// A scene without the registry's object and without the officer's camera is a fault of its data: each
// is named once, and the NPCs still watch and fight each other.
TEST(NpcWithoutItsScene, NamesWhatIsMissingOnceAndStillFights) {
    // Built without NpcYard, whose scenes come with the registry object and the player. The ground
    // is a 60 m square made of two triangles.
    TestWorld tw;
    const float h = 30.0f;
    tw.load({{"objects",
              {thing("Ground", {0, 0, 0},
                     {{{"type", "MeshCollider"},
                       {"vertices", {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}},
                       {"triangles", {0, 2, 1, 0, 3, 2}}}}),
               npc("Guard", {0, 0, 0}), npc("Rival", {0, 0, 8}, {{"factionNum", 2}})}}});
    tw.world.advance(2.0);
    int missingRegistry = 0, missingCamera = 0;
    for (const auto& line : tw.world.logHub().captured()) {
        // Each comparison adds 0 or 1, and the text names the Guard so that the Rival's own
        // reports are not counted.
        missingRegistry += line.text.find("AI on \"Guard\": NPCMgrObj (the object named \"NPC Manager\")") !=
                           std::string::npos;
        missingCamera += line.text.find("AI on \"Guard\": playerObj (the CameraControl of the main camera)") !=
                         std::string::npos;
    }
    EXPECT_EQ(missingRegistry, 1) << tw.faults();
    EXPECT_EQ(missingCamera, 1) << tw.faults();
    AI& guard = *tw.object("Guard").getComponent<AI>();
    EXPECT_EQ(guard.routine(), AI::Routine::Watching);
    EXPECT_FALSE(guard.target) << "no registry to find it an enemy";
    guard.targetNpc(*tw.object("Rival").getComponent<AI>());
    tw.world.advance(3.0);
    EXPECT_GT(tw.object("Guard").getComponent<NpcAttack>()->shotsFired(), 0) << "it still fights";
}

TEST_F(NpcYard, EachEnableAddsAFreshPairOfSourcesAndUsesTheNewest) {
    open({npc("Guard", {5, 0, 5})});
    // The id is copied out here because the handle in vocalFx is pointed at another source by the
    // next enable.
    const Id firstVoice = ai("Guard").vocalFx.id();
    object("Guard").setActive(false);
    object("Guard").setActive(true);
    frames(1);
    int sources = 0;
    for (Component* component : object("Guard").components())
        sources += dynamic_cast<AudioSource*>(component) != nullptr;
    // Two from the first enable and two from the second: disabling does not remove the old pair.
    EXPECT_EQ(sources, 4);
    EXPECT_NE(ai("Guard").vocalFx.id(), firstVoice);
    EXPECT_EQ(ai("Guard").routine(), AI::Routine::Watching) << "enabled again, it spawns itself again";
}

TEST_F(NpcYard, AnNpcOffTheMeshSaysSoAndDoesNothing) {
    open({npc("Lost", {200, 0, 200})});
    EXPECT_EQ(linesWith("<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or "
                        "reposition NPC closer to navmesh."),
              1);
    EXPECT_EQ(ai("Lost").routine(), AI::Routine::Idle);
    EXPECT_EQ(ai("Lost").runningSequences(), 0u) << "no footsteps either";
}

TEST_F(NpcYard, NoAttackTickRunsInTheFirstSecondAfterTheLoad) {
    open({npc("Thief", {0, 0, 0},
              {{"huntPlayer", true}, {"alertSnds", {{{"name", "Freeze"}, {"length", 1.0}}}}})},
         {0, 0, -8});
    AudioSource& voice = *ai("Thief").vocalFx.get();
    // 0.95 s stays just short of the first second and the next 0.1 s ends at 1.05 s, so the first
    // tick must fall between the two checks. The voice reference stays the current one only while
    // the NPC is not enabled again.
    advance(0.95);
    EXPECT_TRUE(voice.oneShots().empty());
    EXPECT_EQ(on<NpcAttack>("Thief").shotsFired(), 0);
    advance(0.1);
    ASSERT_EQ(voice.oneShots().size(), 1u) << "the alert of its first tick";
    EXPECT_EQ(voice.oneShots()[0].clip, "Freeze");
}

TEST_F(NpcYard, ForASecondAfterASpawnItNeitherSeesNorHearsAndKeepsWhatItSaw) {
    nlohmann::json wall = box("Wall", {0, 1.5f, 4}, {20, 3, 0.5f});
    // In the scene but inactive, so the thug at z 0 first has a clear view of the victim at z 8;
    // switched on later, the wall at z 4 cuts it.
    wall["active"] = false;
    open({npc("Thug", {0, 0, 0}, {{"factionNum", 2}}), npc("Victim", {0, 0, 8}, {{"factionNum", 1}}), wall});
    AI& thug = ai("Thug");
    advance(0.5);
    EXPECT_EQ(thug.target.get(), &object("Victim")) << "the registry gave it the target";
    EXPECT_FALSE(thug.targetVisible) << "not yet a second since its spawn";
    advance(0.7);
    EXPECT_TRUE(thug.targetVisible);
    // Compares by enum order: Attacking passes, and so does a routine declared after it.
    EXPECT_GE(thug.routine(), AI::Routine::Attacking);

    // Spawning again starts a new second without senses while targetVisible is still true. The
    // wall goes up at once, so the flag is out of date until the thug looks again.
    thug.SpawnNPC();
    object("Wall").setActive(true);
    on<NavMeshAgent>("Victim").setEnabled(false); // it stays behind the wall
    const float spawned = now();
    EXPECT_TRUE(stepUntil(3.0, [&] { return !thug.targetVisible; })) << "the wall hides the victim";
    // The flag must clear within 3 s but no sooner than 1 s after the spawn; clearing earlier
    // would mean the thug had looked during that second.
    EXPECT_GE(now(), spawned + 1.0f) << "what it saw before the spawn stood for a second";
}

} // namespace
} // namespace patrol::test
