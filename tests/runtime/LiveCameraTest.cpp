#include "platform/components/Camera.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace patrol::test {
namespace {

nlohmann::json camera(const std::string& name, int depth, bool active = true, bool enabled = true) {
    return {{"name", name},
            {"active", active},
            {"components", {{{"type", "Camera"}, {"depth", depth}, {"enabled", enabled}}}}};
}

std::string liveOf(World& world) {
    const Camera* live = world.liveCamera();
    return live ? live->object().path() : "none";
}

// The screen shows the shown, enabled camera of highest depth, the later object's on a tie, and
// follows it as cameras are shown, hidden, destroyed and made in play.
TEST(LiveCamera, IsTheShownCameraOfHighestDepthTheLaterOnATie) {
    TestWorld tw;
    nlohmann::json officer = {{"name", "Officer"}, {"children", {camera("Eyes", 0)}}};
    tw.load({{"objects",
              {officer, camera("Chase", 0), camera("CutScene", 1, false), camera("Switched", 5, true, false)}}});
    EXPECT_EQ(liveOf(tw.world), "Chase") << "the later of two of depth 0; a disabled one never";
    tw.object("Chase").setActive(false);
    EXPECT_EQ(liveOf(tw.world), "Officer/Eyes");
    tw.object("CutScene").setActive(true);
    EXPECT_EQ(liveOf(tw.world), "CutScene");
    tw.world.destroy(tw.object("CutScene"));
    tw.world.step();
    EXPECT_EQ(liveOf(tw.world), "Officer/Eyes") << "a destroyed camera is gone";
    tw.world.createObject("Made").addComponent<Camera>();
    EXPECT_EQ(liveOf(tw.world), "Made") << "made in play, after the others";
    tw.object("Made").setActive(false);
    tw.object("Officer").setActive(false);
    EXPECT_EQ(liveOf(tw.world), "none");
}

} // namespace
} // namespace patrol::test
