#pragma once

#include "desktop/LiveCamera.h"
#include "desktop/TouchControls.h"
#include "engine/DebugShapes.h"
#include "platform/components/Layout.h"
#include "platform/services/AdSdk.h"

#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace patrol {

class AdSimulation;
class InputState;
class ConsentSimulation;
class Glyph;
class Looks;
class Runtime;
class SceneObject;

// What a press at a point of the screen reaches, the topmost thing first: the consent form's two
// buttons or the full-screen ad's close button (while either is up nothing else can be pressed), a
// banner, or a widget.
struct InterfaceTarget {
    enum class Kind { None, Button, Slider, AdClose, Banner, ConsentAgree, ConsentDecline };
    Kind kind = Kind::None;
    SceneObject* object = nullptr; // a button's or a slider's
    float sliderValue = 0;         // where on its track the press is, in the slider's range
    AdPosition bannerPosition = AdPosition::Top;
};

// A widget or panel of the interface as it is drawn: its rectangle in pixels and the pixels of a
// canvas unit; `inPanel` when it is a panel or inside one.
struct ShownWidget {
    const SceneObject* object;
    ScreenRect rect;
    float unit;
    bool inPanel;
};
// What the interface shows, in drawing order, the last on top: every canvas shown, lowest sort
// order first, each object before its children, and the panels (a filled rectangle holding a
// button: pause, fail, complete) after everything else, so that no full-screen overlay covers them.
std::vector<ShownWidget> shownInterface(Runtime& runtime, glm::vec2 screen);
// Whether a panel is up: the window's own controls give way to it.
bool panelShown(const std::vector<ShownWidget>& shown);
// The rectangles the window's own controls keep clear of: the scene's buttons, sliders, filled
// rectangles and captions, and the banners shown.
std::vector<ScreenRect> takenByInterface(const std::vector<ShownWidget>& shown, const AdSimulation* ads,
                                         glm::vec2 screen);

// The window's own controls for what the game read in the last frame (`input`): the driving
// controls of the chosen mobile control at the wheel, the officer's on foot, none while a panel, a
// full-screen ad or the consent form is up; laid out clear of the interface on a screen of `screen`.
TouchControls windowControls(Runtime& runtime, const InputState& input, const AdSimulation& ads,
                             const ConsentSimulation& consent, glm::vec2 screen);

// What a press at `point` reaches; the screen's ads as the ad simulation has them. It does not
// change the world.
InterfaceTarget interfaceTargetAt(Runtime& runtime, const AdSimulation* ads, const ConsentSimulation* consent,
                                  glm::vec2 point, glm::vec2 screen);

// A banner's rectangle on a screen held in landscape, 360 density-independent pixels tall.
ScreenRect bannerRect(AdSize size, AdPosition position, glm::vec2 screen);
// The close button of a full-screen ad on the screen.
ScreenRect adCloseRect(glm::vec2 screen);
// The consent dialog on the screen, and its two buttons.
struct ConsentDialogRects {
    ScreenRect dialog, agree, decline;
};
ConsentDialogRects consentDialogRects(glm::vec2 screen);
// How long a rewarded ad must stay up to earn its reward: the user's closing time of the ad
// simulation, or 5 s when the user closes ads by hand.
double rewardSeconds(AdSimulation& ads);

// Draws the user interface over the 3D view with Dear ImGui: every canvas shown with its panels
// and widgets, the driving controls while the player drives, the ads and the consent form on
// screen. It only reads the world.
class InterfaceRenderer {
public:
    // What the host adds to the world's own state.
    struct Extras {
        const TouchControls* touch = nullptr; // the window's own controls, while they show
        std::vector<TouchControl::Kind> held;  // the controls down
        float steer = 0;                       // shown on the wheel and the tilt gauge
        glm::vec2 stick{0.0f};                 // the move stick's knob, -1 .. 1 each way, y down
        glm::vec2 pointer{-1.0f};              // for hovering
        bool pointerDown = false;
        std::string hint; // the keys and touches of a control the game reads for the first time
    };

    explicit InterfaceRenderer(const Looks& looks);
    ~InterfaceRenderer();
    InterfaceRenderer(const InterfaceRenderer&) = delete;
    InterfaceRenderer& operator=(const InterfaceRenderer&) = delete;

    // A frame of the interface: begin, draw the game's (and any other ImGui window), end.
    void beginFrame(glm::ivec2 viewport, float seconds);
    // The components' debug shapes as outlines over the 3D view `view` shows, under the interface.
    void drawDebugShapes(const std::vector<DebugShapes::Shape>& shapes, const View& view);
    void drawGame(Runtime& runtime, AdSimulation* ads, const ConsentSimulation* consent,
                  const Extras& extras);
    void endFrame();
    // The OpenGL draws of the last frame ended.
    std::size_t drawCalls() const { return m_drawCalls; }
    // The font of the host's own windows (the editor's panels), at a size to read at a desk.
    ImFont* panelFont() const { return m_panelFont; }

private:
    void drawWidget(const ShownWidget& widget, const Extras& extras);
    // The text broken into lines that fit a width of `width` pixels at `size`.
    std::vector<std::pair<const char*, const char*>> wrapped(const std::string& text, float size, float width) const;
    void drawText(const std::string& text, const ScreenRect& rect, float size, glm::vec2 align,
                  unsigned colour);
    // A widget's glyph in place of its plain fill.
    void drawGlyph(const Glyph& glyph, const ScreenRect& rect, unsigned fill);
    void drawTouch(const Extras& extras);
    void drawHint(const std::string& hint);
    void drawAds(AdSimulation& ads, double now, glm::vec2 screen);
    void drawConsent(const ConsentSimulation& consent, glm::vec2 screen);
    // A colour of the look table, its alpha times `opacity`.
    unsigned colour(std::string_view name, float opacity = 1.0f) const;

    const Looks& m_looks;
    ImGuiContext* m_context = nullptr;
    ImFont* m_font = nullptr;
    ImFont* m_panelFont = nullptr;
    ImDrawList* m_draw = nullptr;
    glm::vec2 m_screen{0.0f};
    std::size_t m_drawCalls = 0;
};

} // namespace patrol
