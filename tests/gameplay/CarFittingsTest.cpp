/*
 * Checks two fittings of the police car: CarMount, which keeps an object at a fixed place in the
 * car's own axes, and LightBar, which lights its lamps in turn. The mount tests run in the full
 * gameplay scene, because a mount reaches the chosen car through GamePlay::instance. The light bar
 * tests build a small scene of their own from JSON and move its clock by hand.
 */
#include "gameplay/CarMount.h"
#include "gameplay/LightBar.h"
#include "platform/components/Light.h"
#include "platform/components/Renderer.h"
#include "platform/math/Angles.h"
#include "support/GameplayScene.h"

#include <glm/gtc/epsilon.hpp>

namespace patrol::test {
namespace {

// Level 3 with the third vehicle chosen, at the wheel once its opening is over.
class OnTheCar : public GameplayScene {
protected:
    void SetUp() override {
        open(3, 2);
        // The opening of level 3 lasts 50 s, so at 51 s control of the car has been handed over.
        at(51);
    }
    // An object mounted on the chosen car at `offset`, turned by `rotation`.
    SceneObject& mounted(glm::vec3 offset, glm::vec3 rotation = glm::vec3(0.0f)) {
        SceneObject& object = engine().createObject("Mounted");
        auto& mount = object.addComponent<CarMount>();
        mount.offset = offset;
        mount.rotation = rotation;
        return object;
    }
};

// Compares each component with a tolerance of 0.0001, since turning an offset by an angle leaves
// small rounding errors.
bool near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

TEST_F(OnTheCar, AMountedObjectRidesOnTheChosenCarInItsAxes) {
    SceneObject& car = object("Vehicle2");
    car.setPosition({40, 0.45f, 80});
    car.setRotation(rotationFromEuler({0, 90, 0})); // heading along +x: its left is +z
    // Turned by 90 degrees, the offset's 0.3 forward points along +x and its 0.4 to the left along
    // +z. Added to the car at (40, 0.45, 80) that gives (40.3, 0.5, 80.4). The headings add up to
    // 270 degrees, which faces -x.
    SceneObject& seat = mounted({-0.4f, 0.05f, 0.3f}, {0, 180, 0});
    // Hidden during the step and checked straight after being shown, so the placement must come
    // from the activation and not from a later frame.
    seat.setActive(false);
    engine().step();
    seat.setActive(true);
    EXPECT_TRUE(near(seat.position(), {40.3f, 0.5f, 80.4f})) << "placed when it is shown";
    car.setPosition({-10, 0.45f, 5});
    engine().step();
    EXPECT_TRUE(near(seat.position(), {-9.7f, 0.5f, 5.4f})) << "followed after the car moved";
    EXPECT_TRUE(near(seat.forward(), {-1, 0, 0})) << "turned in the car's axes: it faces the car's back";
}

TEST_F(OnTheCar, WithoutTheControllerAMountStaysWhereItIsAndSaysWhy) {
    SceneObject& light = mounted({0, 1.1f, 0});
    engine().destroy(object("GamePlay"));
    engine().step();
    ASSERT_FALSE(GamePlay::instance);
    // Taken after the controller is gone; the car then moves far away, so even one more follow
    // would show.
    const glm::vec3 before = light.position();
    object("Vehicle2").setPosition({500, 0.45f, 0});
    engine().step();
    EXPECT_EQ(light.position(), before);
    EXPECT_TRUE(
        world->world.logHub().contains("scene data fault: CarMount on \"Mounted\": GamePlay.instance"))
        << world->faults();
}

// A light bar of two lamps, red and blue, each lit for a quarter of a second, switched on at 1 s.
class Flashing : public ::testing::Test {
protected:
    void SetUp() override {
        auto lamp = [](const char* name, const char* colour) {
            return nlohmann::json{{"name", name},
                                  {"components", {{{"type", "Renderer"}, {"materials", {colour}}}}}};
        };
        // The bar starts inactive, so nothing flashes until a test switches it on. Its light
        // begins with a colour that neither lamp has, which makes taking over a lamp's colour
        // visible.
        tw.load({{"objects",
                  {{{"name", "Bar"},
                    {"active", false},
                    {"components",
                     {{{"type", "Light"}, {"color", "Text"}},
                      {{"type", "LightBar"}, {"lamps", {"Bar/Red", "Bar/Blue"}}, {"flashSeconds", 0.25}}}},
                    {"children", {lamp("Red", "LightRed"), lamp("Blue", "LightBlue")}}}}}});
        tw.world.advance(1);
        bar = &tw.object("Bar");
    }
    bool lit(const char* lamp) { return tw.object(lamp).getComponent<Renderer>()->enabled(); }
    std::string colour() { return bar->getComponent<Light>()->color; }

    TestWorld tw;
    SceneObject* bar = nullptr;
};

TEST_F(Flashing, TheLampsLightInTurnAndTheLightTakesTheLitOnesColour) {
    bar->setActive(true);
    // With 0.25 s for each lamp, 0.3 s falls in the second flash (blue), 0.55 s in the third (red
    // again) and 0.8 s in the fourth (blue). Each sample after a change lies 0.05 s past it, clear
    // of rounding.
    for (const auto& [seconds, red] :
         {std::pair{0.0, true}, {0.1, true}, {0.3, false}, {0.55, true}, {0.8, false}}) {
        SCOPED_TRACE(std::to_string(seconds) + " s after it was switched on");
        // The sample times count from the switch-on at 1 s, so only the remainder is advanced:
        // from 0.1 to 0.3 that is 0.2 s.
        if (seconds > 0) tw.world.advance(seconds - (tw.world.clock().now - 1.0));
        EXPECT_EQ(lit("Bar/Red"), red);
        EXPECT_EQ(lit("Bar/Blue"), !red);
        EXPECT_EQ(bar->getComponent<LightBar>()->litLamp(), red ? 0 : 1);
        EXPECT_EQ(colour(), red ? "LightRed" : "LightBlue");
    }
}

TEST_F(Flashing, SwitchedOnAgainItStartsWithTheFirstLamp) {
    bar->setActive(true);
    tw.world.advance(0.3);
    ASSERT_EQ(colour(), "LightBlue");
    bar->setActive(false);
    // It is now 0.4 s since the first switch-on, still within blue's turn. Red can therefore only
    // mean that the count began anew.
    tw.world.advance(0.1);
    bar->setActive(true);
    EXPECT_EQ(colour(), "LightRed");
    EXPECT_TRUE(lit("Bar/Red"));
}

} // namespace
} // namespace patrol::test
