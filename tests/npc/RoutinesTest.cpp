/*
 * Follows the AI's routines over longer stretches: guarding a post, following the officer,
 * patrolling, searching, firing and giving up. The tests mostly let the world run and wait with
 * stepUntil for a routine or speed to appear, then check how long it took or where the NPC stands.
 * The time limits in those waits are only there to end a failing test; the rule itself is in the
 * checks that follow. Some checks allow up to half a second more than the rule, since the AI
 * decides at intervals and not on each frame. Ranges, legs or officer positions are chosen so that
 * no other routine cuts in.
 */
#include "NpcYard.h"
#include "kits/firstperson/NpcSpawner.h"
#include "kits/firstperson/WaypointGroup.h"

#include <gmock/gmock.h>

namespace patrol::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The post is where the guard was placed. From 8 m off it has 5.5 m to walk to the 2.5 m radius,
// which takes about 5.5 s at speed 1, well inside the 12 s allowed.
TEST_F(NpcYard, AWatcherPutOffItsPostWalksBackAndStopsWithinTheRadius) {
    open({npc("Guard", {0, 0, 0})});
    advance(1.0);
    object("Guard").setPosition({8, 0, 0});
    AI& guard = ai("Guard");
    ASSERT_TRUE(stepUntil(1.0, [&] { return animState("Guard") == 1; })) << "it walks";
    EXPECT_FLOAT_EQ(guard.speedAmt, 1.0f);
    EXPECT_FLOAT_EQ(guard.stepInterval, 1.0f) << "the walking step time";
    ASSERT_TRUE(stepUntil(12.0, [&] { return guard.speedAmt == 0.0f; }));
    const float home = across("Guard", {0, 0, 0});
    EXPECT_LE(home, 2.5f);
    // The lower bound matters as much as the upper one: a guard that walked all the way to the
    // exact spot would fail here.
    EXPECT_GT(home, 2.0f) << "it stops as soon as it is within the radius";
    advance(3.0);
    EXPECT_NEAR(across("Guard", {0, 0, 0}), home, 0.2f) << "and stays";
    EXPECT_EQ(animState("Guard"), 0);
}

// The partner's own legs are held, so that the officer's distance stays as each step puts it.
TEST_F(NpcYard, AFollowerRunsFromTwiceTheRadiusKeepsRunningForTwoSecondsThenWalksAndStopsBesideTheOfficer) {
    // With a radius of 2.5 m, running starts beyond 5 m. So 6 m makes it run, 4 m lies between the
    // two limits and makes it walk once the running time is over, and 2 m makes it stand.
    open({npc("Partner", {0, 0, 0}, {{"followPlayer", true}})}, {0, 0, 6});
    AI& partner = ai("Partner");
    on<NavMeshAgent>("Partner").setEnabled(false);
    advance(0.35);
    EXPECT_FLOAT_EQ(partner.speedAmt, 6.0f) << "6 m away it runs";
    // Read while he is still 6 m away, so it holds the last choice to run; the 2 s below count
    // from this moment.
    const float ran = partner.lastRunTime;
    EXPECT_GT(ran, 0.0f);

    object("Player").setPosition({0, 0, 4});
    ASSERT_TRUE(stepUntil(3.0, [&] { return partner.speedAmt == 1.0f; }));
    EXPECT_GE(now(), ran + 2.0f) << "4 m away it keeps running until 2 s after it chose to run";
    // The 0.4 s over the 2 s is room for the next decision.
    EXPECT_LT(now(), ran + 2.4f);

    object("Player").setPosition({0, 0, 2});
    advance(0.35);
    EXPECT_FLOAT_EQ(partner.speedAmt, 0.0f) << "within the radius it stands";
}

TEST_F(NpcYard, AFollowerWalksUpToTheOfficerOnTheMeshAndStops) {
    open({npc("Partner", {0, 0, -10}, {{"followPlayer", true}})}, {10, 0, 10});
    ASSERT_TRUE(stepUntil(15.0, [&] { return ai("Partner").speedAmt == 0.0f && animState("Partner") == 0; }));
    // The distance also rules out a wait that ended before the partner had set off, as it starts
    // about 22 m away.
    EXPECT_LE(across("Partner", object("Player").position()), 2.6f);
}

// A route and the order in which its entries must be headed for. Entries are counted from 0, and a
// turn at either end shows as a number that is not repeated: 2, 3, 2.
struct PatrolCase {
    const char* name;
    int waypoints;
    bool patrolOnce;
    std::vector<int> visits; // the entries it heads for, in turn
    int watchesAt;           // the entry it ends watching at, -1 when it goes on
};
void PrintTo(const PatrolCase& c, std::ostream* out) {
    *out << c.name;
}

class PatrolOrder : public NpcYard, public ::testing::WithParamInterface<PatrolCase> {};

TEST_P(PatrolOrder, WalksTheListBackAndForth) {
    const PatrolCase& c = GetParam();
    std::vector<glm::vec3> points;
    // The waypoints lie 7 m apart along x at -15, -8, -1 and 6. The first is 5 m from the guard,
    // outside its 2.5 m radius, so it has to walk there too.
    for (int i = 0; i < c.waypoints; ++i)
        points.push_back({-15.0f + 7.0f * static_cast<float>(i), 0.0f, 5.0f});
    open({waypoints("Route", points),
          npc("Guard", {-15, 0, 0},
              {{"waypointGroup", "Route"}, {"patrolOnce", c.patrolOnce}, {"walkSpeed", 4.0}})});
    AI& guard = ai("Guard");
    const WaypointGroup& group = on<WaypointGroup>("Route");
    // The first heading is already chosen when the scene is loaded, so the list starts with it and
    // the loop adds only changes.
    std::vector<int> visits{group.indexOf(guard.curWayPoint.get())};
    stepUntil(40.0, [&] {
        const int heading = group.indexOf(guard.curWayPoint.get());
        // A current waypoint that is not in the group gives an index below zero and is not a
        // visit.
        if (heading >= 0 && heading != visits.back()) visits.push_back(heading);
        // A patrol without an end never comes to Watching, so those rows stop once enough visits
        // are recorded. The longest takes about 54 m, some 14 s at a walking speed of 4.
        return guard.routine() == AI::Routine::Watching ||
               (c.watchesAt < 0 && visits.size() >= c.visits.size());
    });
    EXPECT_THAT(visits, ElementsAreArray(c.visits));
    if (c.watchesAt >= 0) {
        EXPECT_EQ(guard.routine(), AI::Routine::Watching);
        // Ending a patrol moves the post: the guard now watches the last waypoint and no longer
        // the place where it was put.
        EXPECT_EQ(guard.startPosition, points[static_cast<std::size_t>(c.watchesAt)]);
        advance(2.0);
        EXPECT_LE(across("Guard", points[static_cast<std::size_t>(c.watchesAt)]), 2.5f);
    } else {
        EXPECT_EQ(guard.routine(), AI::Routine::Patrolling);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Patrols, PatrolOrder,
    ::testing::Values(PatrolCase{"FourWaypoints", 4, false, {0, 1, 2, 3, 2, 1, 0, 1}, -1},
                      PatrolCase{"OnceStopsAtTheLast", 4, true, {0, 1, 2, 3}, 3},
                      PatrolCase{"OneWaypointIsWatchedOnArrival", 1, false, {0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NpcYard, ASpawnedNpcRunsToItsFirstWaypointAndWalksFromThereOn) {
    // The spawner names itself as its only spawn point, so the NPC appears at (-20, -20), about 42
    // m from the first waypoint.
    nlohmann::json spawner = thing("Spawner", {-20, 0, -20},
                                   {{{"type", "NpcSpawner"},
                                     {"npcPrefab", "Npc"},
                                     {"spawnPoints", {"Spawner"}},
                                     {"waypointGroups", {"Route"}}}});
    open({waypoints("Route", {{10, 0, 10}, {-10, 0, 10}}), spawner});
    frames(1);
    AI* spawned = nullptr;
    // The NPC is made while the world runs, so it is found by the prefab's name and not by a path
    // known beforehand.
    tw.world.forEachObject([&](SceneObject& each) {
        if (each.name() == "Npc") spawned = each.getComponent<AI>();
    });
    ASSERT_NE(spawned, nullptr);
    EXPECT_TRUE(spawned->spawned);
    EXPECT_EQ(spawned->routine(), AI::Routine::Patrolling);
    EXPECT_FALSE(spawned->walkOnPatrol);
    EXPECT_EQ(spawned->curWayPoint.get(), &object("Route/0"));
    advance(1.0);
    EXPECT_FLOAT_EQ(spawned->speedAmt, 6.0f) << "it runs there";
    // At speed 6 the 42 m take about 7 s, of which one has passed. Heading for the second waypoint
    // is the sign that the first was reached.
    ASSERT_TRUE(stepUntil(10.0, [&] { return spawned->curWayPoint.get() == &object("Route/1"); }));
    EXPECT_TRUE(spawned->walkOnPatrol);
    advance(0.65);
    EXPECT_FLOAT_EQ(spawned->speedAmt, 1.0f) << "and walks on";
}

TEST_F(NpcYard, AfterAHitItSearchesSixTimesAsFarForSixSeconds) {
    // The two stand about 71 m apart: beyond the normal 30 m but within six times that, 180 m. The
    // rival's own range of 1 m keeps it out of the fight.
    open(
        {npc("Lookout", {-25, 0, -25}), npc("Rival", {25, 0, 25}, {{"factionNum", 3}, {"attackRange", 1.0}})},
        {28, 0, -28});
    AI& lookout = ai("Lookout");
    advance(1.5);
    EXPECT_FALSE(lookout.target) << "70 m is beyond its 30 m";
    // The hit names no attacker, so the rival can only be found by the wider search.
    on<Health>("Lookout").takeHit(5.0f, nullptr);
    const float hit = now();
    advance(0.35);
    EXPECT_FLOAT_EQ(lookout.attackRangeAmt, 180.0f);
    EXPECT_EQ(lookout.target.get(), &object("Rival"));
    tw.world.destroy(object("Rival")); // the search is what counts here, not the fight
    ASSERT_TRUE(stepUntil(7.0, [&] { return lookout.attackRangeAmt == 30.0f; }));
    EXPECT_GE(now(), hit + 6.0f);
    EXPECT_LT(now(), hit + 6.5f);
}

// The officer stands 10 m straight ahead of a faction-2 NPC, which turns to nothing and fires.
TEST_F(NpcYard, AShotIsAWindUpTheShotAndARecoveryAndNoSecondShotComesWithinIt) {
    open({npc("Shooter", {0, 0, 0}, {{"factionNum", 2}})}, {0, 0, 10});
    AI& shooter = ai("Shooter");
    // The wait ends on the first frame of the firing routine, so the wind-up is timed from its
    // start.
    ASSERT_TRUE(stepUntil(3.0, [&] { return shooter.routine() == AI::Routine::Firing; }));
    const float began = now();
    EXPECT_EQ(animState("Shooter"), 3);
    EXPECT_EQ(on<Animator>("Shooter/Model").triggerCount("Attack"), 1);
    EXPECT_FALSE(shooter.attackFinished);
    NpcAttack& weapon = on<NpcAttack>("Shooter");
    EXPECT_EQ(weapon.shotsFired(), 0);
    ASSERT_TRUE(stepUntil(1.0, [&] { return weapon.shotsFired() == 1; }));
    // The tolerance of 0.02 s is a little more than one frame.
    EXPECT_NEAR(now() - began, 0.35f, 0.02f) << "the wind-up";
    // The shot puts attackTime 2 s ahead; until then the NPC counts as having just fired.
    EXPECT_NEAR(shooter.attackTime, now() + 2.0f, 1e-3f);
    const float shot = now();
    ASSERT_TRUE(stepUntil(2.0, [&] { return shooter.attackFinished; }));
    EXPECT_GE(now() - shot, 0.35f - 0.02f);
    // The recovery is not a fixed time: anything from 0.35 s to 1.1 s after the shot is accepted.
    EXPECT_LE(now() - shot, 0.35f + 0.75f + 0.02f);
    EXPECT_EQ(weapon.shotsFired(), 1) << "one shot in the cycle";
    EXPECT_EQ(animState("Shooter"), 0);
    EXPECT_EQ(on<Health>("Player").hitsTaken(), 1) << "the officer took it";
}

// Its legs are held at 20 m first, then let go.
// Cut short by a new spawn or by its object going away and coming back, a cycle or a turn does not
// hold the NPC: it turns and fires again (the officer stands 17 degrees off its facing).
TEST_F(NpcYard, ACycleOrATurnCutShortIsOverAndTheNpcGoesOn) {
    open({npc("Shooter", {0, 0, 0}, {{"factionNum", 2}})}, {3, 0, 10});
    AI& shooter = ai("Shooter");
    // Both interruptions use the same NPC, one after the other, so the second round also proves
    // that the first left it able to fire.
    for (const char* how : {"spawned again", "hidden and shown"}) {
        SCOPED_TRACE(how);
        // Waiting for both at once makes sure that a shot cycle and a turn are cut short together.
        ASSERT_TRUE(
            stepUntil(3.0, [&] { return shooter.routine() == AI::Routine::Firing && shooter.turning; }));
        if (std::string(how) == "spawned again") {
            shooter.SpawnNPC();
        } else {
            object("Shooter").setActive(false);
            object("Shooter").setActive(true);
        }
        // The count runs on through both rounds, so a new shot is measured against the value at
        // the interruption and not against zero.
        const int shots = on<NpcAttack>("Shooter").shotsFired();
        ASSERT_TRUE(stepUntil(4.0, [&] { return on<NpcAttack>("Shooter").shotsFired() > shots; }));
    }
}

TEST_F(NpcYard, ADownedNpcDoesNothingMore) {
    open({npc("Shooter", {0, 0, 0}, {{"factionNum", 2}})}, {0, 0, 10});
    AI& shooter = ai("Shooter");
    ASSERT_TRUE(stepUntil(3.0, [&] { return shooter.routine() == AI::Routine::Attacking; }));
    // No frame is stepped before the checks below: the hit itself must switch the AI off and end
    // its sequences.
    on<Health>("Shooter").takeHit(1000.0f, nullptr);
    EXPECT_FALSE(shooter.enabled());
    EXPECT_EQ(shooter.routine(), AI::Routine::Idle);
    EXPECT_EQ(shooter.runningSequences(), 0u);
    const int shots = on<NpcAttack>("Shooter").shotsFired();
    advance(3.0);
    EXPECT_EQ(on<NpcAttack>("Shooter").shotsFired(), shots);
}

TEST_F(NpcYard, ATargetBeyondTheShootingRangeIsRunAfterButNotFiredAt) {
    // The officer is 20 m away, within the 30 m in which he is noticed but outside the 15 m for
    // firing.
    open({npc("Shooter", {0, 0, -10}, {{"factionNum", 2}})}, {0, 0, 10});
    AI& shooter = ai("Shooter");
    NavMeshAgent& legs = on<NavMeshAgent>("Shooter");
    // Held legs keep the distance at 20 m for the whole 5 s, while speedAmt still shows that the
    // AI wants to run.
    legs.setEnabled(false);
    ASSERT_TRUE(stepUntil(3.0, [&] { return shooter.routine() == AI::Routine::Attacking; }));
    advance(5.0);
    EXPECT_TRUE(shooter.targetVisible);
    EXPECT_FLOAT_EQ(shooter.speedAmt, 6.0f) << "it runs after the officer";
    EXPECT_EQ(on<NpcAttack>("Shooter").shotsFired(), 0) << "20 m is past its 15 m";
    legs.setEnabled(true);
    ASSERT_TRUE(stepUntil(5.0, [&] { return on<NpcAttack>("Shooter").shotsFired() > 0; }));
    // Measured in the frame in which the shot was counted, so it shows how close the NPC was when
    // it fired.
    EXPECT_LT(across("Shooter", {0, 0, 10}), 15.0f);
}

// The officer, seen at first, is shut in a pen the NPC can neither see into nor reach.
TEST_F(NpcYard, ATargetLostFromSightIsSearchedForSixSecondsThenGivenUp) {
    // The walls are children of the pen, placed relative to its centre, where the officer stands.
    // They are 6 m long and 2.5 m from the centre, so they cross at the corners and leave no gap.
    // Inactive at first, they let the hunter see him from 15 m away.
    nlohmann::json pen = thing("Pen", {0, 0, 10}, nlohmann::json::array());
    pen["active"] = false;
    pen["children"] = {
        box("North", {0, 1.5f, 2.5f}, {6, 3, 0.5f}), box("South", {0, 1.5f, -2.5f}, {6, 3, 0.5f}),
        box("East", {2.5f, 1.5f, 0}, {0.5f, 3, 6}), box("West", {-2.5f, 1.5f, 0}, {0.5f, 3, 6})};
    open({npc("Hunter", {0, 0, -5}, {{"factionNum", 2}}), pen}, {0, 0, 10});
    AI& hunter = ai("Hunter");
    ASSERT_TRUE(stepUntil(3.0, [&] { return hunter.targetVisible; }));
    object("Pen").setActive(true);
    // Visibility changes only when the AI looks, which may be a little after the pen appears, so
    // the 6 s are counted from the last frame in which he was still seen.
    float lastSeen = now();
    ASSERT_TRUE(stepUntil(12.0, [&] {
        if (hunter.targetVisible) lastSeen = now();
        return hunter.routine() == AI::Routine::Watching;
    }));
    EXPECT_NEAR(now() - lastSeen, 6.0f, 0.35f);
    // Giving up also clears what the engagement left behind, not just the routine.
    EXPECT_FALSE(hunter.heardPlayer);
    EXPECT_FALSE(hunter.alertTaunt);
}

TEST_F(NpcYard, OneAlertOpensAnEngagementAndTauntsFollowAtMostEveryTwoSeconds) {
    open({npc("Shooter", {0, 0, 0},
              {{"factionNum", 2},
               {"alertSnds", {{{"name", "Alert"}, {"length", 1.0}}}},
               {"tauntSnds", {{{"name", "Taunt"}, {"length", 1.0}}}}})},
         {0, 0, 10});
    // The officer stays in plain view, so one engagement lasts through the 12 s.
    const std::vector<AudioSource::OneShot> lines = heard(*ai("Shooter").vocalFx.get(), 12.0);
    // Three lines mean an alert and at least two taunts, so the gap between two taunts is checked
    // as well as the one after the alert. It also guards the access to the first line.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].clip, "Alert");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].clip, "Taunt") << i;
        EXPECT_GE(lines[i].at - lines[i - 1].at, 2.0) << i;
    }
}

} // namespace
} // namespace patrol::test
