/*
 * Hits NPCs and the officer through Health::takeHit and checks what follows: lost hit points, a
 * change of target, going down, and the hit indicator. A hit names the NPC that dealt it, and a
 * null attacker stands for the officer. Scenes are built from JSON by the NpcScene fixture, and
 * the turning rules run as a table of cases, where a target called Post shows that nothing
 * changed.
 */
#include "kits/firstperson/Health.h"

#include "NpcScene.h"
#include "platform/components/NavMeshAgent.h"

namespace patrol::test {
namespace {

enum class By { Officer, Enemy, Mate };

struct TurnCase {
    const char* name;
    float healthBefore; // of 100 at first
    By attacker;
    bool ignoreFriendlyFire = false;
    bool huntPlayer = false;
    bool alreadyDamaged = false;
    // The target afterwards: "Officer", "Enemy", or "" for the one it had.
    const char* expected = "";
};
void PrintTo(const TurnCase& c, std::ostream* out) {
    *out << c.name;
}

class TurningAgainst : public NpcScene, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurningAgainst, TakesOnlyAFirstAttackerOnceBelow65PerCent) {
    const TurnCase& c = GetParam();
    load({npc("Guard", {0, 0, 0}, 2), npc("Enemy", {5, 0, 0}, 3), npc("Mate", {-5, 0, 0}, 2),
          officer({0, 0, 9}), thing("Post", {0, 0, 50}, nlohmann::json::array())});
    OrderedNpc& guard = npcAt("Guard");
    // Without this the guard has no officer to turn to; the scene alone does not tell it who he
    // is.
    meetOfficer(guard);
    guard.ignoreFriendlyFire = c.ignoreFriendlyFire;
    guard.huntPlayer = c.huntPlayer;
    guard.damaged = c.alreadyDamaged;
    guard.target = &object("Post");
    Health& health = component<Health>("Guard");
    health.hitPoints = c.healthBefore;
    // Moves the clock on from its start, so that the time marked by the hit is not simply zero.
    tw.world.advance(1.0);

    Npc* attacker = c.attacker == By::Officer ? nullptr : &npcAt(c.attacker == By::Enemy ? "Enemy" : "Mate");
    // The 65 per cent mark is compared with the health before this hit: a guard at 65 keeps its
    // target although the hit leaves it at 60, while one at 64 turns.
    health.takeHit(5, attacker);

    EXPECT_FLOAT_EQ(guard.attackedTime, tw.world.clock().now) << "every hit marks the time";
    EXPECT_FLOAT_EQ(health.hitPoints, c.healthBefore - 5);
    const std::string expected = *c.expected ? c.expected : "Post";
    ASSERT_NE(guard.target.get(), nullptr);
    EXPECT_EQ(guard.target.get()->name(), expected);
    const bool turned = *c.expected != '\0';
    // The flag is set by turning, not by being hit, and once set it stays; that is what limits an
    // NPC to one such turn.
    EXPECT_EQ(guard.damaged, turned || c.alreadyDamaged);
    EXPECT_EQ(guard.playerAttacked, expected == "Officer");
    if (expected == "Enemy") {
        EXPECT_EQ(guard.TargetAIComponent.get(), &npcAt("Enemy"));
    }
}

// The rows that expect no change, apart from the one at 65, start well below the mark, so that
// only the condition in their name can hold the guard back: ignored friendly fire, its own
// faction, the hunt, or an earlier turn.
INSTANTIATE_TEST_SUITE_P(Hits, TurningAgainst,
                         ::testing::Values(TurnCase{"HealthyStillIgnoresTheOfficer", 65, By::Officer},
                                           TurnCase{"BelowTheMarkTakesTheOfficer", 64, By::Officer, false,
                                                    false, false, "Officer"},
                                           TurnCase{"IgnoringFriendlyFireDoesNot", 40, By::Officer, true},
                                           TurnCase{"BelowTheMarkTakesAnEnemyNpc", 50, By::Enemy, false,
                                                    false, false, "Enemy"},
                                           TurnCase{"NeverItsOwnFaction", 50, By::Mate},
                                           TurnCase{"NotWhileHunting", 50, By::Officer, false, true},
                                           TurnCase{"NotOnceTurned", 50, By::Enemy, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// From 100 hit points the first hit leaves 40, and the second would leave -20 but stops at 0.
// Going down disables both the NPC and its agent. A hit on a downed NPC is still counted, so the
// count ends at 3.
TEST_F(NpcScene, AnNpcAtNoHealthIsDownAndStops) {
    nlohmann::json guard = npc("Guard", {0, 0, 0}, 2, {{{"type", "NavMeshAgent"}}});
    load({thing("Ground", {0, 0, 0}, {quadMesh(20)}), guard});
    Health& health = component<Health>("Guard");
    health.takeHit(60, nullptr);
    EXPECT_FALSE(health.down());
    health.takeHit(60, nullptr);
    EXPECT_TRUE(health.down());
    EXPECT_FLOAT_EQ(health.hitPoints, 0);
    EXPECT_FALSE(npcAt("Guard").enabled());
    EXPECT_FALSE(component<NavMeshAgent>("Guard").enabled());
    health.takeHit(60, nullptr);
    EXPECT_EQ(health.hitsTaken(), 3);
}

// Three hits of 10 use up the 30 points and the fourth finds none left: it is counted and timed,
// but the points stay at 0 and the officer's object and walker go on.
TEST_F(NpcScene, TheOfficerIsHitAndRecordedButNeverEnded) {
    nlohmann::json body = officer({0, 0, 0});
    body["components"].push_back({{"type", "Health"}, {"hitPoints", 30}});
    load({body});
    Health& health = component<Health>("Officer");
    tw.world.advance(0.5);
    for (int i = 0; i < 4; ++i)
        health.takeHit(10, nullptr);
    EXPECT_EQ(health.hitsTaken(), 4);
    EXPECT_FLOAT_EQ(health.hitPoints, 0);
    EXPECT_FLOAT_EQ(health.lastHitTime(), tw.world.clock().now);
    EXPECT_FALSE(health.down());
    EXPECT_TRUE(object("Officer").activeInHierarchy());
    EXPECT_TRUE(component<Walker>("Officer").enabled());
}

TEST_F(NpcScene, EachHitFlashesTheIndicatorForItsTime) {
    nlohmann::json body = officer({0, 0, 0});
    body["components"].push_back({{"type", "Health"}, {"hitIndicator", "Flash"}, {"hitIndicatorTime", 0.3}});
    nlohmann::json flash = thing("Flash", {0, 0, 0}, nlohmann::json::array());
    // It starts hidden, so only a hit can have shown it.
    flash["active"] = false;
    load({body, flash});
    Health& health = component<Health>("Officer");
    SceneObject& indicator = *tw.find("Flash");
    health.takeHit(10, nullptr);
    EXPECT_TRUE(indicator.activeSelf());
    // The first hit alone would hide the indicator at 0.3 s. The second, at 0.2 s, moves that to
    // 0.5 s: it is still up at 0.4 s and gone at 0.55 s.
    tw.world.advance(0.2);
    health.takeHit(10, nullptr); // a second hit keeps it up its whole time again
    tw.world.advance(0.2);
    EXPECT_TRUE(indicator.activeSelf());
    tw.world.advance(0.15);
    EXPECT_FALSE(indicator.activeSelf());
}

TEST_F(NpcScene, TheOfficerHitsHarderFromBehind) {
    load({npc("Guard", {0, 0, 0}, 2), npc("Enemy", {5, 0, 0}, 3)});
    OrderedNpc& guard = npcAt("Guard");
    Health& health = component<Health>("Guard");
    // Set by hand, as no officer is in this scene. The null attacker makes it his hit, so 10
    // counts as 20 and 100 falls to 80; the enemy's 10 then counts once, although the flag is
    // still set.
    guard.playerIsBehind = true;
    health.takeHit(10, nullptr);
    EXPECT_FLOAT_EQ(health.hitPoints, 80) << "twice the damage";
    health.takeHit(10, &npcAt("Enemy"));
    EXPECT_FLOAT_EQ(health.hitPoints, 70) << "only the officer's hits";
}

} // namespace
} // namespace patrol::test
