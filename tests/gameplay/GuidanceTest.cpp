/*
 * Checks the widgets that lead the player to the next stop, from the route that picks it to the
 * text, map dot, arrow and marker that show it. Routes tests the choice alone on a small loaded
 * scene. Guided builds a route and a set of widgets inside a running gameplay scene, changes who
 * is moving, where he faces or what is shown, and steps the engine before it reads the widgets
 * again. The speedometer and the health bar come last, each read through a fill whose anchorMax.x
 * is the share filled.
 */
#include "gameplay/HealthBar.h"
#include "gameplay/MiniMap.h"
#include "gameplay/ObjectiveLine.h"
#include "gameplay/ObjectiveMarker.h"
#include "gameplay/ObjectivePointer.h"
#include "gameplay/ObjectiveRoute.h"
#include "gameplay/Speedometer.h"
#include "kits/firstperson/Health.h"
#include "platform/components/Canvas.h"
#include "platform/components/Glyph.h"
#include "platform/components/Label.h"
#include "platform/components/Layout.h"
#include "platform/components/Renderer.h"
#include "platform/components/Rigidbody.h"
#include "platform/math/Angles.h"
#include "support/GameplayScene.h"

#include <glm/gtc/epsilon.hpp>

namespace patrol::test {
namespace {

// A route of three stops, the second for the car, and a second route, all shown at load.
class Routes : public ::testing::Test {
protected:
    void SetUp() override {
        // The path serves as both place and line, so current() can tell from the text which stop
        // was chosen.
        auto stop = [](const char* place, bool onFoot) {
            return nlohmann::json{{"place", place}, {"line", place}, {"onFoot", onFoot}};
        };
        // Other stands after Route in the scene, and the test of the route in play counts on it
        // being shown last at load.
        tw.load({{"objects",
                  {{{"name", "Route"},
                    {"components",
                     {{{"type", "ObjectiveRoute"},
                       {"stops", {stop("Stops/A", true), stop("Stops/B", false), stop("Stops/C", true)}}}}}},
                   {{"name", "Other"},
                    {"components", {{{"type", "ObjectiveRoute"}, {"stops", {stop("Stops/A", true)}}}}}},
                   {{"name", "Stops"}, {"children", {{{"name", "A"}}, {{"name", "B"}}, {{"name", "C"}}}}}}}});
        route = tw.object("Route").getComponent<ObjectiveRoute>();
    }
    // A null stop becomes "none", so that the tables below can name a missing stop like a found
    // one.
    std::string current(bool onFoot) {
        const RouteStop* stop = route->currentStop(onFoot);
        return stop ? stop->line : "none";
    }

    TestWorld tw;
    ObjectiveRoute* route = nullptr;
};

TEST_F(Routes, TheWayOnIsTheFirstStopStillShownThatThePlayerReachesTheWayHeMoves) {
    struct Case {
        const char* name;
        std::vector<const char*> hidden;
        const char* onFoot;
        const char* atTheWheel;
    };
    // A stop is passed over when it is hidden or meant for the other way of moving. With A hidden,
    // the walker goes on to C, because B is for the car, while the driver still gets B.
    const Case cases[] = {
        {"nothing passed", {}, "Stops/A", "Stops/B"},
        {"the first passed", {"Stops/A"}, "Stops/C", "Stops/B"},
        {"the car's stop passed", {"Stops/A", "Stops/B"}, "Stops/C", "none"},
        {"all passed", {"Stops/A", "Stops/B", "Stops/C"}, "none", "none"},
        {"hidden with their parent", {"Stops"}, "none", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scene, so whatever an earlier case hid has to be shown again first.
        // The parent is in the list because hiding it hides its stops too.
        for (const char* name : {"Stops", "Stops/A", "Stops/B", "Stops/C"})
            tw.object(name).setActive(true);
        for (const char* name : c.hidden)
            tw.object(name).setActive(false);
        EXPECT_EQ(current(true), c.onFoot);
        EXPECT_EQ(current(false), c.atTheWheel);
    }
}

TEST_F(Routes, TheRouteInPlayIsTheOneShownLastAndNoneOnceItIsHidden) {
    EXPECT_EQ(ObjectiveRoute::inPlay(), tw.object("Other").getComponent<ObjectiveRoute>())
        << "shown after Route";
    // Hiding and showing Route again makes it the latest one shown, so it takes over from Other.
    tw.object("Route").setActive(false);
    tw.object("Route").setActive(true);
    EXPECT_EQ(ObjectiveRoute::inPlay(), route);
    tw.object("Other").setActive(false);
    EXPECT_EQ(ObjectiveRoute::inPlay(), route) << "hiding another route changes nothing";
    // Other is hidden by now, so no route is left to fall back on and the result is null.
    tw.object("Route").setActive(false);
    EXPECT_EQ(ObjectiveRoute::inPlay(), nullptr);
}

TEST(WhereaboutsBearing, IsClockwiseFromStraightAheadAndTheDistanceIsOnTheLevel) {
    struct Case {
        glm::vec3 target;
        float bearing, distance;
    };
    // The player stands at (10, 0, 10) and looks along +z, which puts +x on his right.
    const Whereabouts player{{10, 0, 10}, {0, 0, 1}, true};
    // (20, 0, 10) lies 10 m to the right, so its bearing is 90. (15, 40, 15) is 5 m right and 5 m
    // ahead, so 45 degrees and the root of 50 m; its 40 m of height counts for nothing.
    for (const Case& c : {Case{{10, 0, 30}, 0, 20}, Case{{20, 0, 10}, 90, 10}, Case{{0, 0, 10}, -90, 10},
                          Case{{10, 0, -5}, 180, 15}, Case{{15, 40, 15}, 45, std::sqrt(50.0f)}}) {
        SCOPED_TRACE(testing::Message() << c.target.x << "," << c.target.y << "," << c.target.z);
        // Size and side are checked apart. The product in the next check is negative just when the
        // signs differ, and for a target straight ahead it is zero, so a tiny error to either side
        // passes.
        EXPECT_NEAR(std::fabs(player.bearingTo(c.target)), std::fabs(c.bearing), 1e-3f);
        EXPECT_GE(player.bearingTo(c.target) * c.bearing, 0.0f) << "on the right side";
        EXPECT_NEAR(player.distanceTo(c.target), c.distance, 1e-4f);
    }
}

// Level 0's gameplay scene with its opening skipped, so the officer is on foot, at (0, 0, 10) facing
// +z, and the car at the origin. The level's content holds a route: a place 30 m to the officer's
// right to walk to, then one 200 m up the road for the car. The guidance widgets sit on a canvas.
class Guided : public GameplayScene {
protected:
    void SetUp() override {
        GameplayScene::SetUp();
        open(0);
        engine().step();
        game().Skip();
        // The route and its places become children of the level's content, so hiding lvlthings0
        // takes them all out of play together.
        SceneObject& content = object("lvlthings0");
        east = &place(content, "East", {30, 0, 10});
        north = &place(content, "North", {0, 0, 200});
        SceneObject& routeObject = engine().createObject("Route");
        routeObject.setParent(&content);
        routeObject.addComponent<ObjectiveRoute>().stops = {{east, "Walk east", true},
                                                            {north, "Drive north", false}};

        SceneObject& canvas = engine().createObject("Canvas");
        canvas.addComponent<Canvas>();
        line = &widget(canvas, "Line", {600, 50}).addComponent<Label>();
        // The same name again returns the object made on the line before, so the Label and the
        // ObjectiveLine that writes to it share one object.
        widget(canvas, "Line", {600, 50}).addComponent<ObjectiveLine>();
        SceneObject& map = widget(canvas, "Map", {190, 190});
        dot = widget(map, "Dot", {22, 22}).getComponent<Layout>();
        distance = &widget(map, "Distance", {190, 30}).addComponent<Label>();
        auto& miniMap = map.addComponent<MiniMap>();
        miniMap.dot = &dot->object();
        miniMap.distance = &distance->object();
        SceneObject& pointer = widget(canvas, "Pointer", {60, 60});
        arrow = &pointer.addComponent<Glyph>();
        pointer.addComponent<ObjectivePointer>();
        // The marker is no child of the canvas: it stands in the world, at the position of the
        // stop itself.
        SceneObject& marker = engine().createObject("Marker");
        markerLook = &marker.addComponent<Renderer>();
        marker.addComponent<ObjectiveMarker>();
        // One frame lets the new widgets fill themselves in, so a test can read them at once.
        engine().step();
    }
    SceneObject& place(SceneObject& parent, const char* name, glm::vec3 at) {
        SceneObject& object = engine().createObject(name);
        object.setParent(&parent);
        object.setPosition(at);
        return object;
    }
    // Finds the widget by its path under the parent before making one, so repeated calls can add
    // components to it. The size counts just when the widget is new.
    SceneObject& widget(SceneObject& parent, const char* name, glm::vec2 size) {
        if (SceneObject* found = world->find(parent.path() + "/" + name)) return *found;
        SceneObject& object = engine().createObject(name);
        object.setParent(&parent);
        object.addComponent<Layout>().size = size;
        return object;
    }
    // The dot's place on the map for a stop `metres` away at `bearing` degrees: out by the square
    // root of its share of the 150 m range, at most the 84-unit rim.
    static glm::vec2 dotAt(float metres, float bearing) {
        // At 30 m the share is 0.2, its root about 0.447, and the dot sits about 37.6 units out.
        // Past 150 m the share is held at 1, so a stop 200 m away stays on the rim at 84.
        const float out = 84.0f * std::sqrt(std::min(metres / 150.0f, 1.0f));
        const float a = glm::radians(bearing);
        // Straight ahead lies along negative y and right along positive x: 200 m at bearing 0
        // gives (0, -84).
        return {std::sin(a) * out, -std::cos(a) * out};
    }
    // Compares each axis within 0.05 units and prints the real offset on failure. The opacity is
    // checked too, since a dot in the right place may still be invisible.
    void expectDot(glm::vec2 at) {
        EXPECT_TRUE(glm::all(glm::epsilonEqual(dot->offset, at, 0.05f)))
            << dot->offset.x << "," << dot->offset.y;
        EXPECT_EQ(dot->opacity, 1.0f);
    }
    SceneObject& marker() { return markerLook->object(); }

    // Set in SetUp and borrowed from the running scene, which owns the objects. The tests of this
    // fixture load no other scene while they hold these pointers.
    SceneObject* east = nullptr;
    SceneObject* north = nullptr;
    Label* line = nullptr;
    Layout* dot = nullptr;
    Label* distance = nullptr;
    Glyph* arrow = nullptr;
    Renderer* markerLook = nullptr;
};

TEST_F(Guided, OnFootEveryPieceShowsTheWayToTheStopToWalkTo) {
    // The officer counts as on foot while this camera is shown; the next test hides it to put him
    // at the wheel.
    ASSERT_TRUE(shown("FPSCAmra"));
    EXPECT_EQ(line->text, "Walk east");
    EXPECT_TRUE(markerLook->enabled());
    EXPECT_EQ(marker().position(), east->position());
    // From (0, 0, 10), facing +z, a stop at (30, 0, 10) is due right and 30 m away.
    EXPECT_NEAR(arrow->angle, 90.0f, 1e-3f) << "to the right";
    expectDot(dotAt(30, 90));
    EXPECT_EQ(distance->text, "30 m");
    // Turned to face it, the way is straight ahead.
    object("FPSCAmra").setRotation(rotationFromEuler({0, 90, 0}));
    // The widgets follow the new heading in the next frame, not at the moment of the turn.
    engine().step();
    EXPECT_NEAR(arrow->angle, 0.0f, 1e-3f);
    expectDot(dotAt(30, 0));
}

TEST_F(Guided, AtTheWheelItShowsTheCarsStopAndWithNoneLeftItShowsNothing) {
    object("FPSCAmra").setActive(false); // the officer got in
    engine().step();
    EXPECT_EQ(line->text, "Drive north");
    // East is still shown and comes first in the route, but it is a stop for walking, so the
    // driver is led past it.
    EXPECT_EQ(marker().position(), north->position());
    EXPECT_NEAR(arrow->angle, 0.0f, 1e-3f);
    // Distance is now taken from the car at the origin. 200 m is beyond the map's range, so the
    // dot waits on the rim while the text gives the full distance.
    expectDot(dotAt(200, 0));
    EXPECT_EQ(distance->text, "200 m");
    // Long distances change to kilometres with one decimal: 1460 m is 1.46 km and reads 1.5.
    north->setPosition({0, 0, 1460});
    engine().step();
    EXPECT_EQ(distance->text, "1.5 km");

    // Hiding its place is what marks a stop as passed. East remains but is for walking, so the
    // driver has no stop left and each piece must clear itself.
    north->setActive(false); // reached
    engine().step();
    EXPECT_EQ(line->text, "");
    EXPECT_FALSE(markerLook->enabled());
    EXPECT_EQ(arrow->object().getComponent<Layout>()->opacity, 0.0f);
    EXPECT_EQ(dot->opacity, 0.0f);
    EXPECT_EQ(distance->text, "");
}

TEST_F(Guided, WhileTheLevelsContentIsHiddenThereIsNoWayToShow) {
    // The route hangs under this object, so the route itself goes out of play here, not just its
    // stops, and the map disappears along with the distance.
    object("lvlthings0").setActive(false); // a cut-scene in its place
    engine().step();
    EXPECT_EQ(line->text, "");
    EXPECT_FALSE(markerLook->enabled());
    EXPECT_EQ(object("Canvas/Map").getComponent<Layout>()->opacity, 0.0f) << "no map without a route";
    EXPECT_EQ(distance->object().getComponent<Layout>()->opacity, 0.0f);
    // No stop was passed in the meantime, so the route takes up again at its first one.
    object("lvlthings0").setActive(true);
    engine().step();
    EXPECT_EQ(line->text, "Walk east");
    EXPECT_EQ(object("Canvas/Map").getComponent<Layout>()->opacity, 1.0f);
}

// Level 3 at the wheel: the car's speed on the speedometer's label and bar.
TEST_F(GameplayScene, TheSpeedometerShowsTheChosenCarsSpeedInKilometresAnHourWhileItCanBeDriven) {
    open(3);
    engine().step();
    game().Skip();
    SceneObject& gauge = engine().createObject("Speed");
    gauge.addComponent<Layout>();
    auto& label = gauge.addComponent<Label>();
    SceneObject& fill = engine().createObject("Fill");
    fill.setParent(&gauge);
    Layout& bar = fill.addComponent<Layout>();
    auto& speedometer = gauge.addComponent<Speedometer>();
    speedometer.bar = &fill;
    // The speed that fills the bar completely, in km/h like the label.
    speedometer.topSpeed = 144;
    // Off the ground (the test scene has none) the car keeps its speed along its heading as it falls.
    auto* body = object("Vehicle0").getComponent<Rigidbody>();
    // A kinematic body is not moved by its velocity, so this has to be off before the car can
    // coast.
    body->isKinematic = false;
    // 20 m/s times 3.6 is 72 km/h, and 72 of 144 fills half the bar.
    body->setVelocity(object("Vehicle0").forward() * 20.0f);
    engine().stepFrames(2);
    EXPECT_EQ(label.text, "72 km/h");
    EXPECT_NEAR(bar.anchorMax.x, 0.5f, 1e-4f) << "half of 144 km/h";
    EXPECT_EQ(gauge.getComponent<Layout>()->opacity, 1.0f);
    // Parked, the car is held still and cannot be driven: no speedometer.
    controller(0).setEnabled(false);
    body->isKinematic = true;
    body->setVelocity(glm::vec3(0.0f));
    engine().stepFrames(2);
    EXPECT_EQ(label.text, "0 km/h");
    EXPECT_EQ(gauge.getComponent<Layout>()->opacity, 0.0f);
    // The bar is an object of its own with its own Layout, so its opacity is checked apart from
    // the gauge's.
    EXPECT_EQ(bar.opacity, 0.0f);
}

TEST(HealthBarFill, IsTheShareOfHisFirstHealthTheOfficerHasLeft) {
    TestWorld tw;
    tw.load({{"objects",
              {{{"name", "Officer"}, {"components", {{{"type", "Health"}, {"hitPoints", 80}}}}},
               {{"name", "Bar"},
                {"components",
                 {{{"type", "Layout"}}, {{"type", "HealthBar"}, {"health", "Officer"}, {"bar", "Bar/Fill"}}}},
                {"children", {{{"name", "Fill"}, {"components", {{{"type", "Layout"}}}}}}}}}}});
    // The first frame runs before any hit, so the full 80 points are what later shares are
    // measured against.
    tw.world.step();
    const Layout& fill = *tw.object("Bar/Fill").getComponent<Layout>();
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 1.0f);
    // 80 less 20 leaves 60, and 60 / 80 is 0.75.
    tw.object("Officer").getComponent<Health>()->takeHit(20, nullptr);
    tw.world.step();
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.75f);
    // A hit far larger than the 60 points left must empty the bar and not push its edge below
    // zero.
    tw.object("Officer").getComponent<Health>()->takeHit(500, nullptr);
    tw.world.step();
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.0f);
    EXPECT_EQ(fill.anchorMin, glm::vec2(0.0f)) << "filled from the left";
}

} // namespace
} // namespace patrol::test
