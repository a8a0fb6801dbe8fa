/*
 * Sends a car through a fixed series of contacts and checks what the course made of them: coins
 * paid, panel shown. The contacts go through the world to the car's CourseContacts, whose events
 * call Complete or Fail on the manager. The first finish or hurdle decides the run, and later ones
 * must change nothing.
 */
#include "coursemode/CourseContacts.h"

#include "CourseFixture.h"
#include "platform/services/PreferenceStore.h"

namespace patrol::test {
namespace {

// The chosen car runs into things in order; each contact is delivered in the next frame.
struct ContactCase {
    const char* name;
    std::vector<std::pair<bool, std::string>> contacts; // trigger entered (true) or hit, and what
    bool contactsEnabled;
    int coins;
    bool failed;
};

void PrintTo(const ContactCase& c, std::ostream* out) {
    *out << c.name;
}

class CourseContactsTest : public CourseTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(CourseContactsTest, OnlyTheFirstFinishOrHurdleOfTheCarCounts) {
    const ContactCase& c = GetParam();
    start();
    // Level 0 has a LevelRange of 3, so three calls bring it to its end.
    manager().Levels();
    manager().Levels();
    manager().Levels(); // the finish is out
    SceneObject& car = object("Vehicles/Vehicle0");
    car.getComponent<CourseContacts>()->setEnabled(c.contactsEnabled);
    for (const auto& [trigger, path] : c.contacts) {
        if (trigger)
            world().enterTrigger(car, object(path));
        else
            world().collide(car, object(path));
        // Stepping after each contact keeps their order: the first is dealt with before the second
        // is made.
        world().step();
    }
    // One finish pays 500, so a second payment would show up as a larger sum.
    EXPECT_EQ(world().preferences().getInt("TotalCash"), c.coins);
    EXPECT_EQ(shown("Panels/Complete"), c.coins > 0);
    EXPECT_EQ(shown("Panels/Fail"), c.failed);
}

const std::string finish = "Levels/Level0/Finish";
// V0 is the one hurdle variant that carries the tag; the road piece two levels above it has none.
const std::string hurdle = "Levels/Level0/Road0/Hurdles/V0";
const std::string untagged = "Levels/Level0/Road0";

// The third case swaps the kinds of contact: a hurdle counts when hit and a finish when entered,
// not the other way round.
INSTANTIATE_TEST_SUITE_P(
    Contacts, CourseContactsTest,
    ::testing::Values(
        ContactCase{"FinishPaysOnceAndAHurdleAfterItFailsNothing",
                    {{true, finish}, {true, finish}, {false, hurdle}},
                    true,
                    500,
                    false},
        ContactCase{
            "HurdleFailsAndAFinishAfterItPaysNothing", {{false, hurdle}, {true, finish}}, true, 0, true},
        ContactCase{"AHurdleVolumeEnteredOrAFinishHitIsNeither",
                    {{true, hurdle}, {false, finish}, {true, untagged}, {false, untagged}},
                    true,
                    0,
                    false},
        ContactCase{"ASwitchedOffCarReportsNothing", {{true, finish}, {false, hurdle}}, false, 0, false}),
    [](const ::testing::TestParamInfo<ContactCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace patrol::test
