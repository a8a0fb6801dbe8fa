// The input service finds a control by its name's text, wherever that text lies: the game reads
// most controls through constants, scenarios and the window through strings of their own.
#include "engine/InputState.h"

#include <gtest/gtest.h>
#include <string>

namespace patrol::test {
namespace {

TEST(InputState, AControlIsReadByItsNameWhereverTheNameIsHeld) {
    InputState input;
    input.setAxis(std::string("Throttle"), 1.0f);
    input.setAxis(std::string("Steering"), -1.0f);
    input.beforeFrame();

    std::string name = "Throttle";
    EXPECT_EQ(input.axis(name), 1.0f);
    // Another name of the same length in the same room of the same string.
    name = "Steering";
    EXPECT_EQ(input.axis(name), -1.0f);
    EXPECT_EQ(input.axis("Throttle"), 1.0f);
    name = "Brake";
    EXPECT_EQ(input.axis(name), 0.0f) << "a name never set reads as at rest";
    EXPECT_TRUE(input.readLastFrame("Steering"));
}

} // namespace
} // namespace patrol::test
