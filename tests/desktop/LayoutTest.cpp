// The interface and the window's own controls at every size a player may open the window at: every
// button inside the screen, none over another, and no on-screen control over a widget of the
// scene's or hidden behind a panel.

#include "DesktopFixture.h"
#include "desktop/InterfaceRenderer.h"
#include "desktop/TouchControls.h"
#include "kits/vehicle/MobileControllerType.h"
#include "platform/components/Button.h"
#include "scenario/PlaySession.h"

#include <gmock/gmock.h>
#include <sstream>

namespace patrol::test {
namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap: one ending at
// x = 100 and another starting at x = 100 are clear of each other. Both axes must cross for the
// answer to be true.
bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Edges may lie exactly on the screen's border or up to half a pixel past it: on a screen 800 wide
// a right edge at 800.5 passes and one at 800.6 fails.
bool inside(const ScreenRect& rect, glm::vec2 screen) {
    constexpr float slack = 0.5f; // a pixel's rounding
    return rect.min.x >= -slack && rect.min.y >= -slack && rect.max.x <= screen.x + slack &&
           rect.max.y <= screen.y + slack;
}

// Gives the min corner, then the max corner, as in "(0, 0)-(640, 100)", for the failure messages.
std::string describe(const ScreenRect& rect) {
    std::ostringstream text;
    text << "(" << rect.min.x << ", " << rect.min.y << ")-(" << rect.max.x << ", " << rect.max.y << ")";
    return text.str();
}

// A screen of the game reached from its boot by scenario lines.
struct Screen {
    std::string name;
    RunOptions boot;
    // Run in order after the boot; each must succeed, since a later line counts on the state the
    // earlier ones reached.
    std::vector<std::string> lines;
    TouchControls::Set controls; // what the window shows of its own
};

// The set at the end of each entry is what windowControls must report once that entry's last line
// has run. The two levels wait for their skip button to become active before pressing it.
std::vector<Screen> screens() {
    // On a store where the privacy notice was accepted.
    return {
        {"the menu", bootAt("ManiMenu"), {"wait 1 frame"}, TouchControls::Set::None},
        {"the vehicle screen",
         bootAt("ManiMenu"),
         {"press Canvas/Home/Play", "wait 0.5s"},
         TouchControls::Set::None},
        {"level 3 at the wheel",
         bootAt("Gameplay", 3),
         {"until active SkipButtons/Skip3 true within 9s", "press SkipButtons/Skip3", "wait 1.5s"},
         TouchControls::Set::Driving},
        {"level 0 on foot",
         bootAt("Gameplay", 0),
         {"until active SkipButtons/Skip0 true within 9s", "press SkipButtons/Skip0", "wait 1.5s"},
         TouchControls::Set::OnFoot},
        {"the course mode's drive",
         bootAt("CourseMode"),
         {"wait 1 frame", "press StartCamera/Setup/Road/Slot0", "press StartCamera/Setup/Road/Slot1",
          "press StartCamera/Setup/Road/Slot2", "press StartCamera/Setup/Road/Slot3",
          "press StartCamera/Setup/Create", "wait 1s"},
         TouchControls::Set::Driving},
    };
}

TEST(Layout, EveryButtonAndControlIsOnTheScreenAndClearOfTheOthersAtEverySize) {
    // The shapes run from 5:4 (900x720) to 16:9. The size is only an argument of the layout
    // queries below, so one booted game serves all six.
    const glm::vec2 sizes[] = {{800, 480}, {900, 720}, {1280, 720}, {1024, 768}, {2560, 1440}, {3840, 2160}};
    for (const MobileControllerType type :
         {MobileControllerType::TouchScreen, MobileControllerType::SteeringWheel,
          MobileControllerType::Gyro}) {
        for (const Screen& screen : screens()) {
            setMobileControllerType(type);
            ShippedGame game(screen.boot, {{"privacy", 1}});
            PlaySession session(game.world(), game.headless(), *game.game->timeline, nullptr, "");
            // A failed line ends the test, because the checks after it would measure some other
            // screen than the one named.
            for (const std::string& line : screen.lines)
                ASSERT_TRUE(session.run(line)) << screen.name << ": " << line;
            // No frame runs after this call, so the type holds for all the sizes below.
            setMobileControllerType(type); // the scene applies the stored choice every frame
            for (const glm::vec2 size : sizes) {
                SCOPED_TRACE(screen.name + " at " + std::to_string(int(size.x)) + "x" +
                             std::to_string(int(size.y)) + ", " +
                             std::string(mobileControllerTypeName(type)));
                const std::vector<ShownWidget> shown = shownInterface(game.world(), size);
                // These point into the list above, which must stay alive and unchanged while they
                // are used.
                std::vector<const ShownWidget*> buttons;
                for (const ShownWidget& widget : shown)
                    if (widget.object->getComponent<Button>()) buttons.push_back(&widget);
                // With no buttons the loop below would pass without checking anything.
                ASSERT_FALSE(buttons.empty());
                for (const ShownWidget* button : buttons) {
                    EXPECT_TRUE(inside(button->rect, size))
                        << button->object->path() << " at " << describe(button->rect);
                    // Comparing addresses within the one list takes each pair once and never a
                    // button with itself: three buttons give three comparisons, not nine.
                    for (const ShownWidget* other : buttons)
                        if (other < button && overlaps(button->rect, other->rect))
                            ADD_FAILURE() << button->object->path() << " overlaps " << other->object->path();
                }
                const TouchControls controls =
                    windowControls(game.world(), game.headless().input(), game.headless().ads(),
                                   game.headless().consent(), size);
                EXPECT_EQ(controls.set(), screen.controls);
                // Every control of the set finds its place, clear of the scene's widgets and of each other.
                const std::size_t expected = screen.controls == TouchControls::Set::OnFoot ? 6
                                             : screen.controls == TouchControls::Set::None ? 0
                                             : type == MobileControllerType::TouchScreen   ? 4
                                                                                           : 3;
                // The set decides first, and the controller type matters only when driving: 4
                // controls for the touch screen, 3 for the wheel or the gyro. The count is needed
                // because a control left out altogether would go unnoticed by the loop below.
                EXPECT_EQ(controls.controls().size(), expected);
                // Built from the same list of widgets as the button checks, so both judge one
                // layout.
                const std::vector<ScreenRect> taken = takenByInterface(shown, &game.headless().ads(), size);
                for (const TouchControl& control : controls.controls()) {
                    EXPECT_TRUE(inside(control.rect, size))
                        << control.caption() << " at " << describe(control.rect);
                    for (const ScreenRect& widget : taken)
                        EXPECT_FALSE(overlaps(control.rect, widget))
                            << "control " << int(control.kind) << " at " << describe(control.rect)
                            << " covers a widget at " << describe(widget);
                    // Address order again, so each pair of controls is compared once.
                    for (const TouchControl& other : controls.controls()) {
                        if (&other < &control) {
                            EXPECT_FALSE(overlaps(control.rect, other.rect));
                        }
                    }
                }
            }
        }
    }
    // The type outlives each game, and the loop ends on the gyro; later tests in this program
    // would otherwise start with it.
    setMobileControllerType(MobileControllerType::TouchScreen);
}

// The pause panel hides the window's own controls, so nothing of the window's covers its buttons
// or takes their clicks; and the panel is drawn, and pressed, above the full-screen overlay.
TEST(Layout, APanelHidesTheWindowsControlsAndIsDrawnAboveTheOverlay) {
    ShippedGame game(bootAt("Gameplay", 3), {{"privacy", 1}});
    PlaySession session(game.world(), game.headless(), *game.game->timeline, nullptr, "");
    for (const char* line :
         {"until active SkipButtons/Skip3 true within 9s", "press SkipButtons/Skip3", "wait 1.5s"})
        ASSERT_TRUE(session.run(line)) << line;
    const glm::vec2 size{1280, 720};
    // Works the controls out afresh at each call, so the same expression can be checked before and
    // after the pause.
    const auto controls = [&] {
        return windowControls(game.world(), game.headless().input(), game.headless().ads(),
                              game.headless().consent(), size);
    };
    // The controls must be there first, or finding none under the panel would prove nothing.
    ASSERT_EQ(controls().set(), TouchControls::Set::Driving);
    ASSERT_TRUE(session.run("press Hud/Pause"));
    ASSERT_TRUE(session.run("wait 1 frame"));
    ASSERT_TRUE(game.object("Panels/Pause").activeInHierarchy());
    EXPECT_TRUE(controls().controls().empty()) << "hidden while the pause panel is up";
    // A black overlay shown over the whole screen: the panel's Resume still takes the click.
    game.object("Panels/Black").setActive(true);
    const ScreenRect resume = game.rect("Panels/Pause/Resume", size);
    // The point and the query use the same size; with different ones the centre of Resume could
    // fall elsewhere in the layout.
    const InterfaceTarget target = interfaceTargetAt(game.world(), &game.headless().ads(),
                                                     &game.headless().consent(), resume.centre(), size);
    EXPECT_EQ(target.kind, InterfaceTarget::Kind::Button);
    EXPECT_EQ(target.object, &game.object("Panels/Pause/Resume"));
    // Taken after the overlay is switched on, so that the list includes it.
    const std::vector<ShownWidget> shown = shownInterface(game.world(), size);
    // Gives the end of the list when no shown widget has that path.
    const auto at = [&](std::string_view path) {
        return std::find_if(shown.begin(), shown.end(),
                            [&](const ShownWidget& w) { return w.object->path() == path; });
    };
    ASSERT_NE(at("Panels/Black"), shown.end());
    // The list is in drawing order, so an earlier place means drawn underneath.
    EXPECT_LT(at("Panels/Black"), at("Panels/Pause")) << "the overlay is drawn first, the panel over it";
}

} // namespace
} // namespace patrol::test
