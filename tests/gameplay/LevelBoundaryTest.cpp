/*
 * Checks that leaving a level's area fails the level once, and that a warning shows while a
 * watched object is close to leaving. The fixture puts the car and the officer inside a box in a
 * running level; each test then moves one of them, steps the engine and looks at the fail panel or
 * the warning. The box and the warning distance set up there give the numbers used in the tables
 * of cases.
 */
#include "gameplay/LevelBoundary.h"

#include "support/GameplayScene.h"

#include <glm/vec3.hpp>

namespace patrol::test {
namespace {

// Level 4's area, 100 × 20 × 200 m centred at (500, 0, 100), placed into the running scene once the
// level is in play; it watches every vehicle and the officer.
class Boundary : public GameplayScene {
protected:
    void SetUp() override {
        GameplayScene::SetUp();
        open(4);
        at(46);
        // The car and the officer are put inside the area before the boundary exists, so its first
        // frame finds no shown object outside and the level starts unfailed.
        object("Vehicle0").setPosition({500, 0.5f, 50});
        object("Posman").setPosition({500, 0, 10});
        SceneObject& area = engine().createObject("Area");
        area.setPosition({500, 0, 100});
        boundary = &area.addComponent<LevelBoundary>();
        // The size is the full extent about the centre, so the box runs from 450 to 550 in x, -10
        // to 10 in y and 0 to 200 in z.
        boundary->size = {100, 20, 200};
        for (const char* watched : {"Vehicle0", "Vehicle1", "Vehicle2", "Vehicle3", "Posman"})
            boundary->watched.emplace_back(&object(watched));
        // Starts hidden, so a test that finds it shown knows that the boundary did it.
        warning = &engine().createObject("Warning");
        warning->setActive(false);
        boundary->warning = warning;
        boundary->warnWithin = 10;
        engine().step();
    }
    // Reads the panel the player sees; the boundary keeps a failed state of its own, which the
    // placing test compares as well.
    bool failed() { return shown("Failpanel"); }

    SceneObject* warning = nullptr;

    LevelBoundary* boundary = nullptr;
};

struct PlaceCase {
    const char* name;
    const char* moved;
    glm::vec3 to;
    bool fails;
};
// GoogleTest finds this function through the namespace of its argument and prints the case's name
// in place of its raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class BoundaryPlacing : public Boundary, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(BoundaryPlacing, FailsTheLevelWhenAShownWatchedObjectStandsOutsideItsBox) {
    const PlaceCase& c = GetParam();
    // A level that had failed during set-up would let the failing cases pass for the wrong reason.
    ASSERT_FALSE(failed());
    object(c.moved).setPosition(c.to);
    engine().step();
    EXPECT_EQ(failed(), c.fails);
    EXPECT_EQ(boundary->failed(), c.fails);
}

// The edge belongs to the box: x 550 with z 200 is inside, while x 551 or z 201 is out. A height
// of -11 is below the floor of -10. Vehicle2 at x 900 is far outside but hidden, so it does not
// count.
INSTANTIATE_TEST_SUITE_P(
    Places, BoundaryPlacing,
    ::testing::Values(PlaceCase{"TheCarInside", "Vehicle0", {540, 0.5f, 190}, false},
                      PlaceCase{"TheCarOnTheEdge", "Vehicle0", {550, 0.5f, 200}, false},
                      PlaceCase{"TheOfficerInside", "Posman", {460, 0, 5}, false},
                      PlaceCase{"AHiddenVehicleFarAway", "Vehicle2", {900, 0.5f, 100}, false},
                      PlaceCase{"TheCarPastTheSide", "Vehicle0", {551, 0.5f, 100}, true},
                      PlaceCase{"TheCarPastTheFarEnd", "Vehicle0", {500, 0.5f, 201}, true},
                      PlaceCase{"TheCarBehindTheStart", "Vehicle0", {500, 0.5f, -1}, true},
                      PlaceCase{"TheCarFallenBelowTheGround", "Vehicle0", {500, -11, 100}, true},
                      PlaceCase{"TheOfficerWalkedOff", "Posman", {420, 0, 100}, true}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

struct WarnCase {
    const char* name;
    glm::vec3 officerAt;
    bool warned;
};
void PrintTo(const WarnCase& c, std::ostream* out) {
    *out << c.name;
}

class BoundaryWarning : public Boundary, public ::testing::WithParamInterface<WarnCase> {};

TEST_P(BoundaryWarning, IsShownWhileAWatchedObjectIsWithinItsDistanceOfLeavingTheBox) {
    const WarnCase& c = GetParam();
    object("Posman").setPosition(c.officerAt);
    engine().step();
    EXPECT_EQ(warning->activeInHierarchy(), c.warned);
    ASSERT_FALSE(failed());
    // The centre is 50 m from the nearest side, well clear of the 10 m limit.
    object("Posman").setPosition({500, 0, 100});
    engine().step();
    EXPECT_FALSE(warning->activeInHierarchy()) << "hidden again once clear";
}

// At x 539 the side at 550 is 11 m away and there is no warning; at 541 it is 9 m away and there
// is. At a height of 9 the top is 1 m off, yet the warning stays hidden.
INSTANTIATE_TEST_SUITE_P(
    Places, BoundaryWarning,
    ::testing::Values(WarnCase{"Clear", {500, 0, 100}, false},
                      WarnCase{"JustClearOfTheSide", {539, 0, 100}, false},
                      WarnCase{"NearTheSide", {541, 0, 100}, true},
                      WarnCase{"NearTheFarEnd", {500, 0, 195}, true},
                      WarnCase{"NearTheStart", {460, 0, 3}, true},
                      // Height is no warning: the car falling off the level fails it at once.
                      WarnCase{"HighUp", {500, 9, 100}, false}),
    [](const ::testing::TestParamInfo<WarnCase>& info) { return std::string(info.param.name); });

TEST_F(Boundary, TheWarningGoesWhenTheLevelFailsOrIsNoLongerInPlay) {
    // x 545 is 5 m short of the side, so the warning comes up without a failure; x 551 is past it,
    // and the failure takes the warning down.
    object("Posman").setPosition({545, 0, 100});
    engine().step();
    ASSERT_TRUE(warning->activeInHierarchy());
    object("Posman").setPosition({551, 0, 100});
    engine().step();
    EXPECT_TRUE(failed());
    EXPECT_FALSE(warning->activeInHierarchy());

    // Shown by hand, because the failure has hidden it. No frame runs before the check, so hiding
    // the boundary has to hide the warning straight away.
    warning->setActive(true);
    boundary->object().setActive(false);
    EXPECT_FALSE(warning->activeInHierarchy()) << "hidden with the level's content";
}

TEST_F(Boundary, FailsOnce) {
    object("Posman").setPosition({500, 0, 300});
    engine().step();
    ASSERT_TRUE(failed());
    // With the panel closed, a second failure would show by opening it again.
    object("Failpanel").setActive(false);
    // x 0 is far outside, so the car gives a fresh reason to fail beside the officer, who is still
    // out.
    object("Vehicle0").setPosition({0, 0, 0});
    engine().stepFrames(3);
    EXPECT_FALSE(failed()) << "the level was failed already";
}

TEST_F(Boundary, AnEmptyWatchedPositionIsASceneDataFaultAndTheRestAreStillWatched) {
    // The empty entry goes in front of the others, which makes it watched[0] in the message.
    boundary->watched.insert(boundary->watched.begin(), Handle<SceneObject>());
    engine().step();
    EXPECT_TRUE(world->world.logHub().contains(
        "scene data fault: LevelBoundary on \"Area\": watched[0] is missing or empty; the step was skipped"))
        << world->faults();
    // The officer is last in the list, so his failure shows that the check went past the empty
    // entry to the end.
    object("Posman").setPosition({500, 0, 201});
    engine().step();
    EXPECT_TRUE(failed());
}

} // namespace
} // namespace patrol::test
