/*
 * Loads tiny scenes from inline JSON, lets a known number of frames or seconds pass, and compares
 * the resulting rotation or texture offset with a value worked out by hand. The rotation tests
 * repeat at two frame rates, so a turn counted per frame is told from one counted per second. The
 * scrolling tests share a fixture that keeps one object's renderer. The last test loads incomplete
 * objects and reads the log instead.
 */
#include "gameplay/Animationtexture.h"
#include "platform/components/Renderer.h"
#include "support/TestWorld.h"

#include <glm/gtc/epsilon.hpp>

namespace patrol::test {
namespace {

struct SpinCase {
    const char* type;
    glm::vec3 axis;
    double framesPerSecond;
};
// GoogleTest finds this by argument-dependent lookup, so a failing case is named in words and not
// as raw bytes.
void PrintTo(const SpinCase& c, std::ostream* out) {
    *out << c.type << " at " << c.framesPerSecond << " frames a second";
}

class Spinning : public ::testing::TestWithParam<SpinCase> {};

TEST_P(Spinning, TurnsTenDegreesAFrameAboutItsOwnAxisWhateverTheFrameLength) {
    const SpinCase& c = GetParam();
    WorldSettings settings;
    settings.framesPerSecond = c.framesPerSecond;
    TestWorld tw(settings);
    // Turned a quarter about y first, so the object's own axes differ from the world's.
    tw.load({{"objects",
              {{{"name", "Spinner"}, {"rotation", {0, 90, 0}}, {"components", {{{"type", c.type}}}}}}}});
    SceneObject& spinner = tw.object("Spinner");
    const glm::quat start = spinner.rotation();
    tw.world.stepFrames(3);
    // Multiplying on the right turns about the object's own axis: three frames of 10 degrees make
    // 30. With the start on the right, the ObjectRotation cases would expect a turn about the
    // world's x instead.
    const glm::quat expected = start * glm::angleAxis(glm::radians(30.0f), c.axis);
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between them, so this limit allows about 0.16
    // degrees.
    EXPECT_GT(std::abs(glm::dot(spinner.rotation(), expected)), 1.0f - 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Components, Spinning,
                         ::testing::Values(SpinCase{"ObjectRotation", {1, 0, 0}, 60},
                                           SpinCase{"ObjectRotation", {1, 0, 0}, 30},
                                           SpinCase{"ObjectRotation1", {0, 1, 0}, 60},
                                           SpinCase{"ObjectRotation1", {0, 1, 0}, 30}));

class ScrollingTexture : public ::testing::Test {
protected:
    void SetUp() override {
        tw.load({{"objects",
                  {{{"name", "Road"},
                    {"components",
                     {{{"type", "Renderer"}, {"materials", {"Asphalt", "Lines"}}},
                      {{"type", "Animationtexture"}}}}}}}});
        renderer = tw.object("Road").getComponent<Renderer>();
    }
    glm::vec2 shown() const { return renderer->materials[0].textureOffset("_MainTex"); }

    TestWorld tw;
    Renderer* renderer = nullptr;
};

TEST_F(ScrollingTexture, DefaultSpeedMovesHalfATextureWidthASecondAlongUOnly) {
    tw.world.advance(2.0);
    // Two seconds at -0.5 a second give -1.0; the offset is expected to run on, not to wrap into 0
    // to 1.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(shown(), glm::vec2(-1.0f, 0.0f), 1e-4f)))
        << shown().x << "," << shown().y;
    EXPECT_EQ(renderer->materials[1].textureOffset("_MainTex"), glm::vec2(0.0f)) << "only the first material";
}

TEST_F(ScrollingTexture, DisabledRendererKeepsTheOffsetAdvancingUnseen) {
    tw.world.advance(1.0);
    renderer->setEnabled(false);
    tw.world.advance(1.0);
    EXPECT_NEAR(shown().x, -0.5f, 1e-4f) << "nothing applied while disabled";
    renderer->setEnabled(true);
    tw.world.step();
    // One second enabled, one disabled and one frame of 1/60 s make about -1.0083.
    EXPECT_NEAR(shown().x, -0.5f * (2.0f + 1.0f / 60.0f), 1e-4f) << "shown one second further on";
}

TEST(ScrollingTextureFaults, MissingRendererOrMaterialIsASceneDataFaultNotACrash) {
    TestWorld tw;
    tw.load({{"objects",
              {{{"name", "Bare"}, {"components", {{{"type", "Animationtexture"}}}}},
               {{"name", "NoMaterial"},
                {"components", {{{"type", "Renderer"}}, {{"type", "Animationtexture"}}}}}}}});
    // Three frames give a fault logged each frame the chance to show up as extra lines.
    tw.world.stepFrames(3);
    EXPECT_TRUE(tw.world.logHub().contains(
        "scene data fault: Animationtexture on \"Bare\": Renderer component is empty"));
    EXPECT_TRUE(tw.world.logHub().contains(
        "scene data fault: Animationtexture on \"NoMaterial\": Renderer.materials[0] is missing"));
    EXPECT_EQ(tw.errorLines(), 2) << "one line per site and load";
}

} // namespace
} // namespace patrol::test
