#include "DesktopFixture.h"
#include "desktop/LiveCamera.h"
#include "desktop/Offscreen.h"
#include "desktop/Shaders.h"
#include "platform/components/Animator.h"
#include "support/TestWorld.h"

#include <cstdlib>
#include <optional>
#include <fstream>
#include <gmock/gmock.h>
#include <glm/gtc/matrix_transform.hpp>

namespace patrol::test {
namespace {

constexpr glm::ivec2 screen{640, 360};

// Every shader of the 3D view compiles in this build's OpenGL context, and its text also as GLSL ES
// 3.00, as the browser's WebGL2 takes it (checked with the reference compiler).
TEST(SceneShaders, CompileAsDesktopGlslAndAsGlslEs) {
    std::string error;
    const std::unique_ptr<Offscreen> offscreen = Offscreen::open(screen, shippedLooks(), error);
    ASSERT_NE(offscreen, nullptr) << error;
    TempDir dir;
    for (const ShaderProgramSource& program : sceneShaders()) {
        EXPECT_NE(linkShaderProgram(program, error), 0u) << program.name << ": " << error;
        for (const auto& [stage, text] : {std::pair{"vert", program.vertex}, std::pair{"frag", program.fragment}}) {
            const std::filesystem::path file = dir.path() / (std::string(program.name) + "." + stage);
            std::ofstream(file) << shaderPreamble(true) << program.defines << text;
            const std::string command = "glslangValidator " + file.string() + " > " + file.string() + ".log 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0)
                << program.name << " " << stage << " as GLSL ES 3.00:\n"
                << std::ifstream(file.string() + ".log").rdbuf();
        }
    }
}

// A tower on open ground in the morning sun, seen from above and behind, with a row of crates
// beside it: the tower's shadow falls on the ground away from the sun, and the crates, one mesh,
// take one draw however many there are.
struct SunlitTower : TestWorld {
    SunlitTower() {
        nlohmann::json objects = nlohmann::json::array({
            {{"name", "Camera"}, {"position", {0, 24, -16}}, {"rotation", {55, 0, 0}},
             {"components", {{{"type", "Camera"}}}}},
            {{"name", "Ground"},
             {"components",
              {{{"type", "MeshCollider"},
                {"vertices", {{-60, 0, -60}, {60, 0, -60}, {60, 0, 60}, {-60, 0, 60}}},
                {"triangles", {0, 2, 1, 0, 3, 2}}},
               {{"type", "Renderer"}, {"materials", {"Kerb"}}}}}},
            {{"name", "Tower"}, {"position", {0, 3, 0}},
             {"components", {{{"type", "BoxCollider"}, {"size", {2, 6, 2}}}, {{"type", "Renderer"}, {"materials", {"Brick"}}}}}},
        });
        for (int i = 0; i < crates; ++i)
            objects.push_back({{"name", "Crate" + std::to_string(i)}, {"position", {-12 + i * 0.8, 0.3, -6}},
                               {"components", {{{"type", "Renderer"}, {"materials", {"Crate"}},
                                                {"shapes", {{{"shape", "box"}, {"size", {0.6, 0.6, 0.6}}}}}}}}});
        load({{"objects", objects}});
        world.step();
    }
    // Where a point of the world is in the picture, in pixels from the top left.
    glm::ivec2 pixelOf(glm::vec3 point) {
        const View view = viewOf(world.liveCamera());
        const glm::vec4 clip = view.projection(float(screen.x) / screen.y) * view.viewMatrix() * glm::vec4(point, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {int((ndc.x + 1.0f) * 0.5f * screen.x), int((1.0f - ndc.y) * 0.5f * screen.y)};
    }
    static constexpr int crates = 30;
};

TEST(SceneRenderer, TheSunCastsShadowsAndOneMeshTakesOneDraw) {
    SunlitTower scene;
    std::string error;
    const std::unique_ptr<Offscreen> offscreen = Offscreen::open(screen, shippedLooks(), error);
    ASSERT_NE(offscreen, nullptr) << error;
    const Picture picture{screen, offscreen->picture(scene.world, scene.headless)};
    // The sun shines down along (0.5, -0.8, 0.45): the tower's shadow reaches 3.75 m across and
    // 3.4 m ahead from its top at 6 m; the ground as far on the sun's side is in full light.
    const auto brightness = [&](glm::vec3 point) {
        const glm::ivec2 at = scene.pixelOf(point);
        EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x < screen.x && at.y < screen.y) << "off the picture";
        const glm::vec4 c = picture.at(glm::clamp(at.x, 0, screen.x - 1), glm::clamp(at.y, 0, screen.y - 1));
        return c.r + c.g + c.b;
    };
    const float shaded = brightness({2.2f, 0.0f, 2.0f}), sunlit = brightness({-2.2f, 0.0f, -2.0f});
    EXPECT_LT(shaded, 0.7f * sunlit) << "shaded " << shaded << ", sunlit " << sunlit;
    EXPECT_GT(brightness({5.5f, 0.0f, 5.0f}), 0.9f * sunlit) << "the shadow ends where the tower's does";

    EXPECT_GE(offscreen->painter().solidsDrawn(), std::size_t(SunlitTower::crates + 2));
    // The sun's depth map (the tower and the crates, the ground being flat); the view (the ground's
    // mesh, and the boxes of the tower and the crates). Looking down, the view shows no sky.
    EXPECT_EQ(offscreen->painter().drawCalls(), 3u);
}

// A person's model plays the clip its animator's state names: standing he reaches up into the view
// over the horizon; downed ("AnimState" 4) he lies on the ground under it.
TEST(SceneRenderer, AFiguresAnimatorStateChoosesTheClipItPlays) {
    std::string error;
    const std::unique_ptr<Offscreen> offscreen = Offscreen::open(screen, shippedLooks(), error);
    ASSERT_NE(offscreen, nullptr) << error;
    const auto pictureWith = [&](std::optional<int> state) {
        TestWorld scene;
        nlohmann::json objects = {
            {{"name", "Camera"}, {"position", {0, 1.0, -4}}, {"components", {{{"type", "Camera"}}}}}};
        if (state)
            objects.push_back({{"name", "Person"},
                               {"components",
                                {{{"type", "Animator"}},
                                 {{"type", "Renderer"}, {"materials", {"NpcCasual"}}, {"model", "Figure"}}}}});
        scene.load({{"objects", objects}});
        if (state) scene.object("Person").getComponent<Animator>()->setInteger("AnimState", *state);
        scene.world.step();
        return Picture{screen, offscreen->picture(scene.world, scene.headless)};
    };
    const Picture empty = pictureWith(std::nullopt);
    // The share of the view over the horizon where the figure stands in front of the sky.
    const auto overTheHorizon = [&](const Picture& picture) {
        int covered = 0, all = 0;
        for (int y = 0; y < screen.y * 45 / 100; ++y)
            for (int x = 0; x < screen.x; ++x, ++all)
                covered += glm::length(picture.at(x, y) - empty.at(x, y)) > 0.05f;
        return float(covered) / float(all);
    };
    EXPECT_GT(overTheHorizon(pictureWith(0)), 0.01f) << "standing, his head and shoulders are over it";
    EXPECT_EQ(overTheHorizon(pictureWith(4)), 0.0f) << "lying down, nothing of him is";
}

} // namespace
} // namespace patrol::test
