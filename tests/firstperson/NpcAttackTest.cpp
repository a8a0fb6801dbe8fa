/*
 * Checks an NPC's shots from fire() to the Health of whatever they strike. The fixture's setUp
 * takes the weapon's settings and extra objects, loads the scene and gives the shooter its target;
 * tests then call fire(), advance the world for the later shots of a burst and compare shots fired
 * with hits taken.
 */
#include "kits/firstperson/NpcAttack.h"

#include "NpcScene.h"
#include "kits/firstperson/Health.h"

namespace patrol::test {
namespace {

// A shooter facing a target 10 m east, both 1.8 m capsules on their feet; the shooter aims at the
// target's eyes.
class Shooting : public NpcScene {
protected:
    void setUp(nlohmann::json attack, nlohmann::json extra = nlohmann::json::array()) {
        attack["type"] = "NpcAttack";
        nlohmann::json objects = {npc("Shooter", {0, 0.9f, 0}, 2, {attack}), npc("Target", {10, 0.9f, 0}, 1)};
        for (auto& object : extra)
            objects.push_back(object);
        load(objects);
        tw.world.step(); // the physics world takes the colliders in
        npcAt("Shooter").targetNpc(npcAt("Target"));
    }
    NpcAttack& weapon() { return component<NpcAttack>("Shooter"); }
    Health& targetHealth() { return component<Health>("Target"); }
};

TEST_F(Shooting, AShotHitsTheTargetPastTheShootersOwnCapsule) {
    setUp({{"damage", 15}});
    weapon().fire();
    EXPECT_EQ(targetHealth().hitsTaken(), 1);
    EXPECT_FLOAT_EQ(targetHealth().hitPoints, 85);
    EXPECT_EQ(component<Health>("Shooter").hitsTaken(), 0);
}

TEST_F(Shooting, AWallTakesTheShot) {
    // The wall stands halfway, across the line of fire: the shot counts as fired but never reaches
    // the target.
    setUp({}, {thing("Wall", {5, 1, 0}, {boxCollider({0.5f, 3, 3})})});
    weapon().fire();
    EXPECT_EQ(weapon().shotsFired(), 1);
    EXPECT_EQ(targetHealth().hitsTaken(), 0);
}

TEST_F(Shooting, ABurstFiresItsShotsApartAndOrdersComeNoFasterThanTheRate) {
    setUp({{"burstShots", 3}, {"shotInterval", 0.1}, {"fireInterval", 1.0}});
    weapon().fire();
    EXPECT_EQ(weapon().shotsFired(), 1) << "the first at once";
    // Shots fall at 0, 0.1 and 0.2 s, so the burst is complete by 0.25 s.
    tw.world.advance(0.25);
    EXPECT_EQ(weapon().shotsFired(), 3);
    weapon().fire(); // 0.25 s after the last order
    tw.world.advance(0.5);
    EXPECT_EQ(weapon().shotsFired(), 3);
    // Now 0.25 + 0.5 + 0.3 = 1.05 s after the accepted order, just past the 1.0 s interval. The
    // refused order at 0.25 s did not restart the wait.
    tw.world.advance(0.3);
    weapon().fire();
    EXPECT_EQ(weapon().shotsFired(), 4);
    EXPECT_EQ(targetHealth().hitsTaken(), 4);
}

TEST_F(Shooting, NoTargetOrADownedShooterFiresNothing) {
    // With a zero interval the rate can't refuse an order, so the missing shots must come from the
    // lost target or the disabled shooter.
    setUp({{"burstShots", 3}, {"fireInterval", 0}});
    npcAt("Shooter").target = {};
    weapon().fire();
    EXPECT_EQ(weapon().shotsFired(), 0);

    npcAt("Shooter").targetNpc(npcAt("Target"));
    weapon().fire();
    npcAt("Shooter").setEnabled(false); // down between the shots of its burst
    tw.world.advance(0.5);
    weapon().fire();
    EXPECT_EQ(weapon().shotsFired(), 1);
}

} // namespace
} // namespace patrol::test
