// Looking up the hierarchy: what a hit on a part finds of the whole it belongs to.

#include "platform/components/Rigidbody.h"
#include "support/TestWorld.h"

namespace patrol::test {
namespace {

// A car with a body of its own under it, a wheel on the body and a door on the car; a lamp apart.
const nlohmann::json car = {
    {"objects",
     {{{"name", "Car"},
       {"components", {{{"type", "Rigidbody"}, {"mass", 1200}}}},
       {"children",
        {{{"name", "Body"},
          {"components", {{{"type", "Rigidbody"}, {"mass", 80}}}},
          {"children", {{{"name", "Wheel"}}}}},
         {{"name", "Door"}}}}},
      {{"name", "Lamp"}}}}};

TEST(Hierarchy, APartFindsTheNearestWholeAboveItStartingWithItself) {
    TestWorld tw;
    tw.load(car);
    const Rigidbody* carBody = tw.object("Car").getComponent<Rigidbody>();
    const Rigidbody* bodyBody = tw.object("Car/Body").getComponent<Rigidbody>();
    ASSERT_TRUE(carBody && bodyBody);
    EXPECT_EQ(tw.object("Car/Body/Wheel").enclosing<Rigidbody>(), bodyBody);
    EXPECT_EQ(tw.object("Car/Body").enclosing<Rigidbody>(), bodyBody);
    EXPECT_EQ(tw.object("Car/Door").enclosing<Rigidbody>(), carBody);
    EXPECT_EQ(tw.object("Lamp").enclosing<Rigidbody>(), nullptr);

    const struct {
        const char* part;
        const char* whole;
        bool within;
    } cases[] = {
        {"Car/Body/Wheel", "Car/Body/Wheel", true}, {"Car/Body/Wheel", "Car/Body", true},
        {"Car/Body/Wheel", "Car", true},            {"Car/Door", "Car/Body", false},
        {"Car", "Car/Body/Wheel", false},           {"Lamp", "Car", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tw.object(c.part).isWithin(tw.object(c.whole)), c.within) << c.part << " within " << c.whole;
}

} // namespace
} // namespace patrol::test
