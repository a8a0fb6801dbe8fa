#include "platform/components/Layout.h"
#include "support/TestWorld.h"

namespace patrol::test {
namespace {

// A full-screen overlay hidden at load, with the fade of `fade` (the component's defaults when empty).
struct Overlay {
    explicit Overlay(nlohmann::json fade) {
        fade["type"] = "ScreenFade";
        tw.load({{"objects",
                  {{{"name", "Black"},
                    {"active", false},
                    {"components", {{{"type", "Layout"}, {"color", "Black"}}, fade}}}}}});
        object = &tw.object("Black");
    }
    float opacity() const { return object->getComponent<Layout>()->opacity; }

    TestWorld tw;
    SceneObject* object = nullptr;
};

struct Moment {
    double seconds; // since the overlay was shown
    float opacity;
};

// Steps through the moments after showing the overlay, checking its opacity at each to within a
// frame's worth of its fade.
void expectFade(Overlay& overlay, std::initializer_list<Moment> moments, float fadeSeconds) {
    overlay.object->setActive(true);
    double at = 0;
    for (const Moment m : moments) {
        overlay.tw.world.advance(m.seconds - at);
        at = m.seconds;
        EXPECT_NEAR(overlay.opacity(), m.opacity, 1.0f / 60.0f / fadeSeconds + 1e-4f)
            << m.seconds << " s after it was shown";
    }
    EXPECT_TRUE(overlay.object->activeInHierarchy()) << "it clears while it stays shown";
}

TEST(ScreenFade, FadesInHoldsAndClearsWhileTheOverlayStaysShown) {
    Overlay overlay({{"fadeIn", 0.2}, {"hold", 0.3}, {"fadeOut", 0.4}});
    expectFade(overlay, {{0, 0}, {0.1, 0.5f}, {0.2, 1}, {0.45, 1}, {0.7, 0.5f}, {0.9, 0}, {20, 0}}, 0.2f);
}

// The gameplay overlay goes up in the frame the view cuts to another camera: dark at once, clear
// well within a second.
TEST(ScreenFade, ByDefaultIsDarkAtOnceAndClearWithinASecond) {
    Overlay overlay(nlohmann::json::object());
    expectFade(overlay, {{0, 1}, {0.25, 1}, {0.7, 0}, {15, 0}}, 0.45f);
}

TEST(ScreenFade, DipsAgainEachTimeItIsShown) {
    Overlay overlay({{"fadeIn", 0.2}, {"hold", 0.3}, {"fadeOut", 0.4}});
    overlay.object->setActive(true);
    overlay.tw.world.advance(2);
    ASSERT_FLOAT_EQ(overlay.opacity(), 0.0f);
    overlay.object->setActive(false);
    overlay.tw.world.advance(1);
    expectFade(overlay, {{0, 0}, {0.3, 1}}, 0.2f);
}

} // namespace
} // namespace patrol::test
