/*
 * Checks how visibility changes of scene objects reach a timeline's printed text and in which
 * order. The fixture sets the output stream, loads three objects with Panel hidden and attaches
 * the timeline; each test then toggles objects, steps the world once and compares the whole text.
 */
#include "engine/Timeline.h"

#include "support/TestWorld.h"

#include <sstream>

namespace patrol::test {
namespace {

// The timeline of a world whose frame hides and shows objects.
class TimelineOfAWorld : public ::testing::Test {
protected:
    void SetUp() override {
        timeline.printTo(&printed);
        tw.load({{"objects",
                  {{{"name", "Indicator"}}, {{"name", "Panel"}, {"active", false}}, {{"name", "Door"}}}}});
        tw.world.attachTimeline(&timeline);
    }
    std::string lines() const { return printed.str(); }

    TestWorld tw;
    // Takes the clock from tw, so tw has to stay declared above it: members are built in
    // declaration order.
    Timeline timeline{tw.world.clock()};
    std::ostringstream printed;
};

TEST_F(TimelineOfAWorld, RecordsOnlyTheObjectsAFrameLeavesChangedInTheOrderTheyFirstChanged) {
    SceneObject& indicator = tw.object("Indicator");
    SceneObject& panel = tw.object("Panel");
    SceneObject& door = tw.object("Door");
    indicator.setActive(false); // refreshed: hidden, then shown again
    door.setActive(false);
    panel.setActive(true);
    indicator.setActive(true);
    tw.world.step();
    EXPECT_EQ(lines(), "    0.000s  f0      hidden  Door\n"
                       "    0.000s  f0      shown   Panel\n");
}

TEST_F(TimelineOfAWorld, AnotherEventRecordsTheChangesBeforeItSoTheOrderStays) {
    tw.object("Door").setActive(false);
    // Door's hiding is written out ahead of this event. Left pending, it would cancel against the
    // later showing and leave no line.
    timeline.record("pref", "Level0 = 1");
    tw.object("Door").setActive(true);
    tw.world.step();
    EXPECT_EQ(lines(), "    0.000s  f0      hidden  Door\n"
                       "    0.000s  f0      pref    Level0 = 1\n"
                       "    0.000s  f0      shown   Door\n");
}

} // namespace
} // namespace patrol::test
