/*
 * Plays shooting, melee, weapon switching, grenade throwing and the use button through a stepped
 * world and reads the outcome from the components' own counters and time stamps. Six of the seven
 * tests build an Armed world from scene JSON, set inputs with tap, hold or an axis, then step
 * frames before checking. A frame is 1/60 s, so the frame counts stand for the weapons' delays and
 * intervals and must change with them. The start-up test uses a bare officer in a DrivingWorld
 * instead and calls the holder through its registered operation.
 */
#include "kits/firstperson/Weapon.h"

#include "OnFootScene.h"
#include "kits/firstperson/Health.h"
#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerController.h"
#include "kits/firstperson/UseReceiver.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/WeaponHolder.h"
#include "platform/components/Collider.h"
#include "platform/components/Rigidbody.h"

#include <algorithm>
#include <vector>

namespace patrol::test {
namespace {

// Something that can be used, and counts its uses.
class Target : public Component, public UseReceiver {
public:
    // The name given to the builder is the one target() writes as a component type, so the two
    // must stay the same. Armed hands this type to its world along with the scene.
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<Target>("Target").build();
        return type;
    }
    void use(PlayerController&) override { ++uses; }

    int uses = 0;
};

// A 2 × 2 × 0.5 m target with 100 hit points `distance` metres ahead of the player at eye height, its
// health on its own object or (with `onParent`) on the parent of the struck box.
nlohmann::json target(float distance, bool onParent = false) {
    // The box is centred on the distance and 0.5 m deep, so its near face lies 0.25 m closer to
    // the player.
    if (!onParent) {
        nlohmann::json object = box("Target", {0, 1.65f, distance}, {2, 2, 0.5f});
        object["components"].push_back({{"type", "Target"}});
        object["components"].push_back({{"type", "Health"}});
        return object;
    }
    // The parent gets the health and the receiver but no box, so a shot meets the child plate and
    // has to find the health above it.
    nlohmann::json object =
        thing("Target", {0, 1.65f, distance}, {{{"type", "Target"}}, {{"type", "Health"}}});
    object["children"] = nlohmann::json::array({box("Plate", {}, {2, 2, 0.5f})});
    return object;
}

// The accessors look their component up by scene path on each call, so they depend on the names
// that target() and the player's JSON give their objects. The second argument sets values on the
// gun alone.
struct Armed : OnFootWorld {
    explicit Armed(nlohmann::json objects, nlohmann::json gun = nlohmann::json::object())
        : OnFootWorld(std::move(objects), player({0, 0, 0}, {}, {}, std::move(gun)),
                      {&Target::componentType()}) {}
    Target& used() { return on<Target>("Target"); }
    Health& struck() { return on<Health>("Target"); }
    Weapon& gun() { return on<Weapon>("Player/Weapons/Gun"); }
    WeaponHolder& holder() { return on<WeaponHolder>("Player/Weapons"); }
};

TEST(WeaponFire, AShotAlongTheCrosshairHitsTheFirstThingPastThePlayerAndItsHealthTakesIt) {
    for (bool onParent : {false, true}) {
        SCOPED_TRACE(onParent ? "the health on the struck collider's parent" : "on the struck object");
        Armed w(scenery(target(10.0f, onParent)), {{"damage", 30}, {"readyTime", 0.0}, {"recoil", 2.0}});
        w.frames(2);
        w.tap(Names::fire);
        w.frames(1);
        ASSERT_EQ(w.struck().hitsTaken(), 1);
        EXPECT_EQ(w.struck().hitPoints, 100.0f - 30.0f);
        EXPECT_NEAR(w.gun().lastHitPoint().z, 10.0f - 0.25f, 1e-3f) << "on the near face";
        EXPECT_NEAR(w.gun().lastHitPoint().y, 1.65f, 1e-3f);
        EXPECT_EQ(w.gun().shots(), 1);
        EXPECT_EQ(w.gun().hits(), 1);
        EXPECT_EQ(w.gun().lastHitObject().get(), &w.object(onParent ? "Target/Plate" : "Target"));
        // One 1/60 s frame takes 8/60 off the kick of 2, which leaves about 1.733.
        EXPECT_NEAR(w.on<MouseLook>("Player/View").recoilY, 2.0f * (1.0f - 8.0f / 60.0f), 1e-4f)
            << "the kick, a frame of wearing off later";
    }
    // Out of range: nothing is hit.
    Armed far(scenery(target(120.0f)), {{"readyTime", 0.0}});
    far.frames(2);
    far.tap(Names::fire);
    far.frames(1);
    // A miss still counts as a shot, which shows that the gun did fire and that the target was
    // simply not reached.
    EXPECT_EQ(far.gun().shots(), 1);
    EXPECT_EQ(far.struck().hitsTaken(), 0);
}

TEST(WeaponFire, HeldItFiresOncePerIntervalOnlyOnceReadyAndStampsTheStartAndTheRelease) {
    Armed w(scenery(target(10.0f)), {{"fireInterval", 0.25}, {"readyTime", 0.5}});
    w.frames(1);
    w.holder().switchWeapon(); // to the baton and back: a switch now
    w.holder().switchWeapon();
    const float switched = w.now();
    EXPECT_FLOAT_EQ(w.holder().lastSwitchTime(), switched);
    w.hold(Names::fire);
    // 29 frames are 0.483 s, just short of the 0.5 s ready time; the two frames after them bring
    // it to 0.517 s.
    w.frames(29);
    EXPECT_EQ(w.gun().shots(), 0) << "not ready within 0.5 s of the switch";
    w.frames(2);
    EXPECT_EQ(w.gun().shots(), 1);
    const float started = w.gun().shootStartTime;
    EXPECT_GT(started, switched + 0.5f);
    // An interval of 0.25 s is 15 frames, so 60 frames add four shots to the first.
    w.frames(60); // one second more: four shots more
    EXPECT_EQ(w.gun().shots(), 5);
    EXPECT_EQ(w.gun().shootStartTime, started) << "one burst";
    // The stamp stays negative until the trigger is first let go.
    EXPECT_LT(w.gun().releaseTimeStamp, 0.0f);
    w.hold(Names::fire, false);
    w.frames(1);
    EXPECT_FLOAT_EQ(w.gun().releaseTimeStamp, w.now());
    // Half a second is two fire intervals, so the tap that follows fires at once.
    w.frames(30);
    w.tap(Names::fire);
    w.frames(1);
    EXPECT_EQ(w.gun().shots(), 6);
    EXPECT_FLOAT_EQ(w.gun().shootStartTime, w.now()) << "a new burst";
}

TEST(WeaponFire, AMeleeWeaponSwingsAndItsHitLandsAfterTheSwingDelayWithinReach) {
    // The near faces are at 0.95 m and 2.75 m, one within the 1.5 m reach and one beyond it. The
    // checks below compare the centre distance, so keep new values out of 1.5 to 1.75 m, where the
    // face is in reach and the centre is not.
    for (float distance : {1.2f, 3.0f}) {
        SCOPED_TRACE(distance);
        Armed w(scenery(target(distance)));
        w.holder().takeFirstWeapon(1); // the baton: 0.3 s swing, 1.5 m reach beyond the eyes
        w.frames(30);
        w.tap(Names::fire);
        w.frames(1);
        EXPECT_EQ(w.on<Weapon>("Player/Weapons/Baton").shots(), 1);
        // The swing began in the frame before these, so 17 frames make 0.283 s of its 0.3 s; two
        // more pass the mark at 0.317 s.
        w.frames(17);
        EXPECT_EQ(w.struck().hitsTaken(), 0) << "still swinging";
        w.frames(2);
        EXPECT_EQ(w.struck().hitsTaken(), distance < 1.5f ? 1 : 0);
        EXPECT_EQ(w.struck().hitPoints, distance < 1.5f ? 100.0f - 15.0f : 100.0f);
    }
}

struct WeaponCase {
    const char* name;
    std::vector<int> carried;
    int expectedInHand;
};

TEST(WeaponHolderStartUp, TakingSlotTwoAsFirstWeaponPutsItInHandOnlyWhenCarried) {
    // The last number is the slot in hand after asking for slot 2. Without slot 2 it is 0, even
    // when slot 0 is not carried either, as in the last two cases.
    const WeaponCase cases[] = {
        {"carries 0, 1, 2", {0, 1, 2}, 2}, {"carries only 2", {2}, 2}, {"carries 0 and 1", {0, 1}, 0},
        {"carries only 1", {1}, 0},        {"carries nothing", {}, 0},
    };
    for (const WeaponCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivingWorld dw;
        nlohmann::json holder = {{"type", "WeaponHolder"},
                                 {"firstWeapon", 1},
                                 {"carriedWeapons", c.carried},
                                 {"weaponObjects", {"Officer/Hands", "Officer/Pistol", "Officer/Rifle"}}};
        nlohmann::json body = thing("Officer", {0, 0, 0}, {holder});
        body["children"] = {thing("Hands", {}, nlohmann::json::array()),
                            thing("Pistol", {}, nlohmann::json::array()),
                            thing("Rifle", {}, nlohmann::json::array())};
        dw.loadObjects({body});
        auto* weapons = dw.object("Officer").getComponent<WeaponHolder>();
        dw.world.step();
        const bool carriesOne = std::find(c.carried.begin(), c.carried.end(), 1) != c.carried.end();
        EXPECT_EQ(weapons->currentSlot(), carriesOne ? 1 : 0) << "its own start-up with first weapon 1";
        // The officer's get-out call, through the registry as a sequence or a script makes it.
        weapons->type().operation("TakeFirstWeapon")->call(*weapons, 2);
        // The request is remembered even when slot 2 is not carried; only the slot in hand falls
        // back.
        EXPECT_EQ(weapons->firstWeapon, 2);
        EXPECT_EQ(weapons->currentSlot(), c.expectedInHand);
        const char* shown[] = {"Officer/Hands", "Officer/Pistol", "Officer/Rifle"};
        // Exactly one of the three objects may be active, and with nothing carried it is still the
        // first.
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(dw.object(shown[slot]).activeSelf(), slot == c.expectedInHand) << shown[slot];
    }
}

TEST(WeaponHolderSwitch, SwitchingStepsThroughTheCarriedSlotsShowingTheOneInHand) {
    Armed w(scenery());
    w.frames(1);
    EXPECT_EQ(w.holder().currentSlot(), 0);
    EXPECT_EQ(w.holder().currentWeapon(), &w.gun());
    w.tap(Names::switchWeapon);
    w.frames(1);
    EXPECT_EQ(w.holder().currentSlot(), 1);
    EXPECT_FALSE(w.object("Player/Weapons/Gun").activeSelf());
    EXPECT_TRUE(w.object("Player/Weapons/Baton").activeSelf());
    EXPECT_FLOAT_EQ(w.holder().lastSwitchTime(), w.now());
    w.frames(1);
    w.tap(Names::switchWeapon);
    w.frames(1);
    EXPECT_EQ(w.holder().currentSlot(), 0) << "round to the first";
}

TEST(OffHandThrow, AGrenadeFliesWhenLetGoAndItsBlastHitsWhatItReachesButNotBehindAWall) {
    Armed w(scenery(
        target(8.0f),
        [] {
            nlohmann::json hidden = thing("Hidden", {6, 0, 12}, {{{"type", "Health"}}});
            return hidden;
        }(),
        box("Wall", {6, 1, 10}, {4, 2, 0.5f})));
    WeaponHolder& holder = w.holder();
    holder.grenades = 1;
    // Hidden is at most about 13.4 m from any point between the player and the target's foot, well
    // inside this radius, so only the wall can spare it.
    holder.blastRadius = 20.0f;
    // The wall spans x from 4 to 8 at z = 10. Seen from a blast on the ground straight ahead, it
    // covers Hidden only while the grenade lies nearer than about 6 m, so a faster throw could
    // open the line to it.
    holder.throwSpeed = 3.0f; // a lob that lands close
    w.frames(1);
    w.hold(Names::grenade);
    w.frames(10);
    EXPECT_TRUE(holder.offHandThrowing());
    EXPECT_FALSE(w.on<PlayerController>("Player").zoomed());
    // Aim is pressed while the arm is still busy, and the zoom has to wait until the throw is
    // over.
    w.hold(Names::aim);
    w.hold(Names::grenade, false);
    w.frames(1);
    EXPECT_EQ(holder.grenades, 0);
    EXPECT_TRUE(holder.offHandThrowing()) << "the arm still follows through";
    w.frames(31);
    EXPECT_FALSE(holder.offHandThrowing());
    EXPECT_TRUE(w.on<PlayerController>("Player").zoomed());
    w.hold(Names::grenade);
    w.frames(2);
    EXPECT_FALSE(holder.offHandThrowing()) << "none left";
    SceneObject* grenade = w.world.findObject("Grenade");
    ASSERT_NE(grenade, nullptr);
    EXPECT_GT(grenade->position().z, 0.5f) << "thrown along the view";
    // The grenade has already flown for 34 frames, so these 150 carry it well past the fuse.
    w.frames(150); // the 2.5 s fuse
    EXPECT_EQ(w.world.findObject("Grenade"), nullptr);
    ASSERT_EQ(w.struck().hitsTaken(), 1);
    EXPECT_LT(w.struck().hitPoints, 100.0f);
    EXPECT_GT(w.struck().hitPoints, 20.0f) << "less than the whole blast, away from its middle";
    EXPECT_EQ(w.on<Health>("Hidden").hitsTaken(), 0) << "behind the wall";
}

TEST(PlayerUse, TheUseButtonUsesAReceiverAndPicksUpAUsablePropUntilItIsLetGo) {
    nlohmann::json crate = thing("Crate", {0, 1.65f, 1.2f},
                                 {{{"type", "Rigidbody"}, {"mass", 10}, {"useGravity", false}},
                                  {{"type", "BoxCollider"}, {"size", {0.5, 0.5, 0.5}}}});
    crate["tag"] = "Usable";
    // The copy is taken after the tag is set, so Heavy is just as usable and differs only in name,
    // mass and place.
    nlohmann::json heavy = crate;
    heavy["name"] = "Heavy";
    heavy["components"][0]["mass"] = 500;
    heavy["position"] = {0, 1.65f, -1.2f};
    Armed w(scenery(target(2.0f), crate, heavy, box("Rock", {-1.5f, 1.65f, 0}, {0.5, 0.5, 0.5}, "Usable")));
    PlayerController& hands = w.on<PlayerController>("Player");
    w.frames(1);
    // The crate stands in front of the target: it is what the crosshair meets first.
    w.tap(Names::use);
    w.frames(1);
    EXPECT_EQ(hands.carried(), &w.object("Crate"));
    EXPECT_TRUE(w.on<Rigidbody>("Crate").isKinematic);
    EXPECT_EQ(w.object("Crate").layer(), 8) << "among the player's layers while carried";
    // Quarter turns lead from the target at +z to +x, then to Heavy at -z, Rock at -x and back to
    // the target.
    w.setAxis(Names::lookSideways, 90.0f);
    w.frames(2);
    EXPECT_NEAR(w.object("Crate").position().x, 1.3f, 0.05f) << "held in front of the view as it turns";
    EXPECT_FALSE(hands.zoomed());
    w.tap(Names::use);
    w.frames(1);
    EXPECT_EQ(hands.carried(), nullptr);
    EXPECT_FALSE(w.on<Rigidbody>("Crate").isKinematic);
    EXPECT_EQ(w.object("Crate").layer(), 0);
    EXPECT_FLOAT_EQ(w.on<Walker>("Player").dropTime, w.now());
    // A prop too heavy, or one without a body, is not picked up.
    for (const char* prop : {"Heavy", "Rock"}) {
        SCOPED_TRACE(prop);
        w.setAxis(Names::lookSideways, 90.0f);
        w.frames(2);
        glm::vec3 along(0.0f);
        // -257 is every bit except bit 8, which leaves out the layer a carried prop is put on.
        const std::optional<RaycastHit> aimed = hands.crosshairHit(hands.useRange, -257, along);
        ASSERT_TRUE(aimed);
        // Proves that the crosshair is on the prop, so that empty hands afterwards mean a refusal
        // and not a miss.
        EXPECT_EQ(&aimed->collider->object(), &w.object(prop));
        w.tap(Names::use);
        w.frames(2);
        EXPECT_EQ(hands.carried(), nullptr);
        // Picking up and letting go of the crate came to one use together, and the refused props
        // add none.
        EXPECT_EQ(hands.uses(), 1);
    }
    w.setAxis(Names::lookSideways, 90.0f); // round to the target again
    w.frames(2);
    w.tap(Names::use);
    w.frames(1);
    // A count of one also shows that the first tap, with the crate in the way, never reached the
    // target.
    EXPECT_EQ(w.used().uses, 1);
    EXPECT_EQ(hands.lastUsed(), &w.object("Target"));
}

} // namespace
} // namespace patrol::test
