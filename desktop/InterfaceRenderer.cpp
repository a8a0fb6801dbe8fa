/*
 * Lays out, hit-tests and draws the flat layer over the 3D view: widgets, touch controls, hints,
 * simulated ads and the consent form. shownInterface turns the scene into a list in drawing order,
 * which drawGame paints from front to back of the list and interfaceTargetAt searches for the
 * topmost widget. The rectangle functions for banners, the ad's close button and the consent form
 * serve both drawing and presses, so the two agree. Drawing goes through Dear ImGui's background
 * list and must happen between beginFrame, which sets the screen size and the list, and endFrame,
 * which renders it.
 */
#include "desktop/InterfaceRenderer.h"

#include "engine/InputState.h"
#include "engine/Looks.h"
#include "engine/adsim/AdSimulation.h"
#include "engine/consentsim/ConsentSimulation.h"
#include "platform/components/Button.h"
#include "platform/components/Canvas.h"
#include "platform/components/Glyph.h"
#include "platform/components/Label.h"
#include "platform/components/Renderer.h"
#include "platform/components/Slider.h"
#include "platform/object/Runtime.h"
#include "platform/services/Input.h"

#include <algorithm>
#include <array>
#include <backends/imgui_impl_opengl3.h>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <imgui.h>
#include <vector>

namespace patrol {

namespace {

// The first font of these that the machine has; Dear ImGui's own small one otherwise.
constexpr std::array fontFiles = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
// One large font serves all text of the game's interface, scaled to the size each call asks for;
// shrinking large glyphs keeps them sharper than enlarging small ones.
constexpr float fontPixels = 96.0f;
constexpr float panelFontPixels = 17.0f;

ImVec2 im(glm::vec2 v) {
    return {v.x, v.y};
}

// A slider's track: the whole rectangle, or its right part when a label names it on the left.
ScreenRect sliderTrack(const SceneObject& object, const ScreenRect& rect) {
    // A label takes the left 35%: in a rectangle from x 100 to 500 the track starts at 240.
    // Drawing and pressing both measure from this track, and drawWidget fits the label into the
    // same 35%.
    if (!object.getComponent<Label>()) return rect;
    return {{rect.min.x + rect.size().x * 0.35f, rect.min.y}, rect.max};
}

// Every canvas shown, lowest sort order first, then in creation order.
std::vector<const Canvas*> shownCanvases(Runtime& runtime) {
    std::vector<const Canvas*> canvases;
    runtime.forEachObject([&](SceneObject& object) {
        if (!object.activeInHierarchy()) return;
        if (const Canvas* canvas = object.getComponent<Canvas>(); canvas && canvas->enabled())
            canvases.push_back(canvas);
    });
    // A stable sort, so canvases with equal sortOrder keep the order in which forEachObject
    // visited them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return canvases;
}

// Visits an object shown and its shown descendants in drawing order: parents (panels) first.
template <class Visit> void eachShown(const SceneObject& object, Visit& visit) {
    // A hidden object ends the walk here, and its whole subtree stays out with it.
    if (!object.activeInHierarchy()) return;
    visit(object);
    for (const SceneObject* child : object.children())
        eachShown(*child, visit);
}

// A panel: a filled rectangle (not itself a button) that holds a shown button.
bool isPanel(const SceneObject& object) {
    // The button may sit at any depth, but it must be shown. A filled rectangle whose buttons are
    // all hidden is therefore no panel and is drawn in its ordinary place.
    const Layout* layout = object.getComponent<Layout>();
    if (!layout || layout->color.empty() || object.getComponent<Button>()) return false;
    bool holdsButton = false;
    auto visit = [&](const SceneObject& below) {
        if (&below != &object && below.getComponent<Button>()) holdsButton = true;
    };
    eachShown(object, visit);
    return holdsButton;
}

} // namespace

// Builds the list in two passes: first the widgets outside panels, canvas by canvas, then the
// panels with all they hold. Panels so end up above the widgets of later canvases too. Later
// entries lie on top, and both drawing and hit testing rely on that order.
std::vector<ShownWidget> shownInterface(Runtime& runtime, glm::vec2 screen) {
    std::vector<ShownWidget> shown;
    std::vector<std::pair<const SceneObject*, float>> panels;
    auto add = [&](const SceneObject& object, float unit, bool inPanel) {
        // What cannot be seen is neither drawn nor pressed, nor hides what lies under it.
        const Layout* layout = object.getComponent<Layout>();
        // Everything listed has a Layout, which is why the users of the list read it without a
        // check. Opacity is judged object by object: a fully transparent parent is left out while
        // its children are still considered.
        if (!layout || layout->opacity <= 0.0f) return;
        if (const std::optional<ScreenRect> rect = screenRect(object, screen))
            shown.push_back({&object, *rect, unit, inPanel});
    };
    for (const Canvas* canvas : shownCanvases(runtime)) {
        // Kept with each widget, because canvases can scale differently and the panels are handled
        // after this loop.
        const float unit = canvasScale(*canvas, screen);
        // Depth first, parents before their children, each panel left for later.
        std::vector<const SceneObject*> stack{&canvas->object()};
        while (!stack.empty()) {
            const SceneObject& object = *stack.back();
            stack.pop_back();
            if (!object.activeInHierarchy()) continue;
            if (isPanel(object)) {
                // The panel's children are not put on the stack, so its subtree stays together for
                // the second pass, and a panel inside it is listed once, as part of the outer one.
                panels.push_back({&object, unit});
                continue;
            }
            add(object, unit, false);
            const std::vector<SceneObject*>& children = object.children();
            // Pushed in reverse because the stack gives back the last one first: children A, B, C
            // go in as C, B, A and come out as A, B, C.
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                stack.push_back(*child);
        }
    }
    for (const auto& [panel, unit] : panels) {
        // `unit` is copied under its own name because C++17 lambdas can't capture a structured
        // binding directly.
        auto visit = [&, unit = unit](const SceneObject& object) { add(object, unit, true); };
        eachShown(*panel, visit);
    }
    return shown;
}

// True as soon as one listed widget came from a panel; windowControls then shows no touch
// controls.
bool panelShown(const std::vector<ShownWidget>& shown) {
    return std::any_of(shown.begin(), shown.end(), [](const ShownWidget& widget) { return widget.inPanel; });
}

// The areas the touch controls are laid out around: widgets that can be pressed, have a fill
// colour or show text, and the visible banners. Bare layout containers are left out, since they
// often span large parts of the screen without showing anything. Without `ads` no banners are
// added.
std::vector<ScreenRect> takenByInterface(const std::vector<ShownWidget>& shown, const AdSimulation* ads,
                                         glm::vec2 screen) {
    std::vector<ScreenRect> taken;
    for (const ShownWidget& widget : shown) {
        const SceneObject& object = *widget.object;
        const Label* label = object.getComponent<Label>();
        if (object.getComponent<Button>() || object.getComponent<Slider>() ||
            !object.getComponent<Layout>()->color.empty() || (label && !label->text.empty()))
            taken.push_back(widget.rect);
    }
    if (ads)
        for (const BannerState& banner : ads->banners())
            if (banner.visible()) taken.push_back(bannerRect(banner.size, banner.position, screen));
    return taken;
}

TouchControls windowControls(Runtime& runtime, const InputState& input, const AdSimulation& ads,
                             const ConsentSimulation& consent, glm::vec2 screen) {
    using Names = Input::Names;
    // What the game asked for in its last frame tells how the player is moving, so the controls
    // follow the game without being told. Driving is tested first and wins when both kinds of axis
    // were read.
    TouchControls::Set set = TouchControls::Set::None;
    if (input.readLastFrame(Names::throttle) || input.readLastFrame(Names::steer))
        set = TouchControls::Set::Driving;
    else if (input.readLastFrame(Names::moveAhead) || input.readLastFrame(Names::moveSideways))
        set = TouchControls::Set::OnFoot;
    const std::vector<ShownWidget> shown = shownInterface(runtime, screen);
    // A full-screen ad, the consent form or a panel takes over the screen, so the set is emptied,
    // whatever the game reads.
    if (ads.fullScreen() || consent.formOnScreen() || panelShown(shown)) set = TouchControls::Set::None;
    return TouchControls::lay(set, mobileControllerType(), screen, takenByInterface(shown, &ads, screen));
}

ScreenRect bannerRect(AdSize size, AdPosition position, glm::vec2 screen) {
    // Ad sizes are in density-independent pixels, and the screen is taken to be 360 of them tall.
    // At 1280 by 720 one is 2 pixels, so a 320 by 50 banner measures 640 by 100 and, at the
    // bottom, covers x 320 to 960 and y 620 to 720.
    const float dp = screen.y / 360.0f;
    const glm::vec2 extent = glm::vec2(size.width, size.height) * dp;
    // Starts centred both ways. Top and Bottom change just y and keep the horizontal centring, the
    // corners replace both, and Center keeps this value.
    glm::vec2 at{(screen.x - extent.x) * 0.5f, (screen.y - extent.y) * 0.5f};
    switch (position) {
    case AdPosition::Top:
        at.y = 0;
        break;
    case AdPosition::Bottom:
        at.y = screen.y - extent.y;
        break;
    case AdPosition::TopLeft:
        at = {0, 0};
        break;
    case AdPosition::TopRight:
        at = {screen.x - extent.x, 0};
        break;
    case AdPosition::BottomLeft:
        at = {0, screen.y - extent.y};
        break;
    case AdPosition::BottomRight:
        at = screen - extent;
        break;
    case AdPosition::Center:
        break;
    }
    return {at, at + extent};
}

// The button is 120 by 70 units, 30 from the top and 30 from the right edge (150 minus 120). With
// a unit of one pixel and a width of 1280 it spans x 1130 to 1250.
ScreenRect adCloseRect(glm::vec2 screen) {
    const float unit = screenUnit(screen);
    const glm::vec2 min{screen.x - 150 * unit, 30 * unit};
    return {min, min + glm::vec2(120, 70) * unit};
}

// The dialog is centred, and its buttons stand either side of the middle with a 40 unit gap. Two
// buttons of 300 and the gap take 640 of the 820 units, leaving 90 at each side. Their tops lie
// 120 above the dialog's lower edge, so 40 remain under the 80 unit tall buttons.
ConsentDialogRects consentDialogRects(glm::vec2 screen) {
    const float unit = screenUnit(screen);
    const glm::vec2 size = glm::vec2(820, 420) * unit;
    ConsentDialogRects rects;
    rects.dialog = {(screen - size) * 0.5f, (screen + size) * 0.5f};
    const glm::vec2 button = glm::vec2(300, 80) * unit;
    const float top = rects.dialog.max.y - 120 * unit;
    const float middle = screen.x * 0.5f;
    rects.decline = {{middle - 20 * unit - button.x, top}, {middle - 20 * unit, top + button.y}};
    rects.agree = {{middle + 20 * unit, top}, {middle + 20 * unit + button.x, top + button.y}};
    return rects;
}

// How long a rewarded ad has to stay open before drawAds calls the reward earned; 5 seconds when
// the setting has no value.
double rewardSeconds(AdSimulation& ads) {
    return ads.settings().user.closeFullScreenAfterSeconds.value_or(5.0);
}

// Tests the layers from the top down, the reverse of the order in which drawGame paints them:
// consent form, full-screen ad, banners, widgets. `screen` has to be the size the interface is
// drawn at, and `point` in the same pixels.
InterfaceTarget interfaceTargetAt(Runtime& runtime, const AdSimulation* ads, const ConsentSimulation* consent,
                                  glm::vec2 point, glm::vec2 screen) {
    InterfaceTarget target;
    if (consent && consent->formOnScreen()) {
        const ConsentDialogRects rects = consentDialogRects(screen);
        if (rects.agree.contains(point)) target.kind = InterfaceTarget::Kind::ConsentAgree;
        if (rects.decline.contains(point)) target.kind = InterfaceTarget::Kind::ConsentDecline;
        // Returns even when neither button was hit: while the form is up, nothing under it can be
        // pressed. The full-screen ad below works the same way.
        return target;
    }
    if (ads && ads->fullScreen()) {
        if (adCloseRect(screen).contains(point)) target.kind = InterfaceTarget::Kind::AdClose;
        return target;
    }
    if (ads)
        for (const BannerState& banner : ads->banners())
            if (banner.visible() && !banner.overlayOpen &&
                bannerRect(banner.size, banner.position, screen).contains(point)) {
                target.kind = InterfaceTarget::Kind::Banner;
                target.bannerPosition = banner.position;
            }
    // A banner lies over the widgets, so it takes the press before they are looked at.
    if (target.kind != InterfaceTarget::Kind::None) return target;
    // The last widget drawn under the point is the one on top.
    for (const ShownWidget& widget : shownInterface(runtime, screen)) {
        // There is no early exit: a later widget under the point replaces the target found so far.
        // One with no button, slider, fill colour or label leaves that target as it is.
        const SceneObject& object = *widget.object;
        if (!widget.rect.contains(point)) continue;
        // `interactable` is not considered here, so a disabled button becomes the target too and
        // shields what lies beneath it.
        if (object.getComponent<Button>()) {
            target = {InterfaceTarget::Kind::Button, const_cast<SceneObject*>(&object)};
        } else if (const Slider* slider = object.getComponent<Slider>()) {
            const ScreenRect track = sliderTrack(object, widget.rect);
            // The press as a share of the track, held between 0 and 1. On a track from 240 to 500
            // a press at 370 gives 0.5, which on a slider from 0 to 10 means the value 5. The
            // width counts as at least one pixel, so an empty track doesn't divide by zero.
            const float along =
                std::clamp((point.x - track.min.x) / std::max(track.size().x, 1.0f), 0.0f, 1.0f);
            target = {InterfaceTarget::Kind::Slider, const_cast<SceneObject*>(&object),
                      slider->minValue + along * (slider->maxValue - slider->minValue)};
        } else if (object.getComponent<Layout>()->color.size() || object.getComponent<Label>()) {
            // A panel or a label over a button takes the press away from it.
            target = {};
        }
    }
    return target;
}

// Needs the window's OpenGL context to be current already, because the ImGui backend is started
// here.
InterfaceRenderer::InterfaceRenderer(const Looks& looks) : m_looks(looks) {
    IMGUI_CHECKVERSION();
    m_context = ImGui::CreateContext();
    // ImGui's functions work on one global current context, and CreateContext does not replace one
    // that is already set. It is therefore chosen explicitly here, in the destructor and in
    // beginFrame.
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no imgui.ini next to wherever the game is started
    io.LogFilename = nullptr;
    for (const char* file : fontFiles)
        if (!m_font) m_font = io.Fonts->AddFontFromFileTTF(file, fontPixels);
    // The first font in the atlas is ImGui's default font, so the large one is added before the
    // panel font.
    if (!m_font) m_font = io.Fonts->AddFontDefault();
    // The panel font has no built-in substitute: if neither file yields one, m_panelFont stays as
    // it was.
    for (const char* file : fontFiles)
        if (!m_panelFont) m_panelFont = io.Fonts->AddFontFromFileTTF(file, panelFontPixels);
    ImGui::StyleColorsDark();
#ifdef PATROL_GLSL_ES
    // The backend compiles its own shaders under this version line, which has to suit the kind of
    // context the window opened.
    ImGui_ImplOpenGL3_Init("#version 300 es");
#else
    ImGui_ImplOpenGL3_Init("#version 330 core");
#endif
}

// The backend keeps its state in the ImGui context and its objects in the OpenGL context. It is
// shut down before the first is destroyed and while the second is still current.
InterfaceRenderer::~InterfaceRenderer() {
    ImGui::SetCurrentContext(m_context);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(m_context);
}

unsigned InterfaceRenderer::colour(std::string_view name, float opacity) const {
    const glm::vec4 c = m_looks.colour(name).rgba;
    return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a * opacity});
}

void InterfaceRenderer::beginFrame(glm::ivec2 viewport, float seconds) {
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    m_screen = glm::vec2(viewport);
    io.DisplaySize = im(m_screen);
    // ImGui wants a time step above zero, so a zero or negative one, as a first frame may have,
    // counts as a sixtieth of a second.
    io.DeltaTime = seconds > 0.0f ? seconds : 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // This list belongs to the frame just begun, so it is fetched anew each time. It is drawn
    // behind ImGui's own windows.
    m_draw = ImGui::GetBackgroundDrawList();
}

void InterfaceRenderer::endFrame() {
    ImGui::Render();
    const ImDrawData* drawn = ImGui::GetDrawData();
    m_drawCalls = 0;
    // Counts the commands that lead to a draw call, leaving out callbacks and commands without
    // indices. The figure stands until the next endFrame.
    for (int list = 0; list < drawn->CmdListsCount; ++list)
        for (const ImDrawCmd& command : drawn->CmdLists[list]->CmdBuffer)
            if (!command.UserCallback && command.ElemCount > 0) ++m_drawCalls;
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Splits `text` into lines no wider than the wrap width and returns them as pointer pairs into
// `text` itself, so the string must outlive the result. drawText uses the pairs for drawing and
// drawHint counts them to size its band.
std::vector<std::pair<const char*, const char*>> InterfaceRenderer::wrapped(const std::string& text, float size,
                                                                         float width) const {
    const float scale = size / m_font->FontSize;
    // Leaves half a font size free but never goes below one font size: text of size 30 in a width
    // of 300 wraps at 285.
    const float wrap = std::max(width - size * 0.5f, size);
    std::vector<std::pair<const char*, const char*>> lines;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (at < end) {
        // Each line of the text on its own: the font's wrapping runs on over a line break.
        const char* lineEnd = std::find(at, end, '\n');
        const char* stop = m_font->CalcWordWrapPositionA(scale, at, lineEnd, wrap);
        // Takes at least one byte, or a width too small for the first character would loop
        // forever. It also keeps blank lines: in "a\n\nb" the second break stands at its own line
        // end, is taken as a line by itself, and three lines result.
        if (stop == at) stop = at + 1;
        lines.push_back({at, stop});
        at = stop;
        // The spaces at a wrap point are dropped, so the next line does not begin with a gap.
        while (at < end && *at == ' ')
            ++at;
        // Steps over the line break that ended this line, so it is not counted again as an empty
        // one.
        if (at == lineEnd && at < end) ++at;
    }
    return lines;
}

void InterfaceRenderer::drawText(const std::string& text, const ScreenRect& rect, float size, glm::vec2 align,
                                 unsigned textColour) {
    if (text.empty()) return;
    // Broken into lines that fit, each line placed by the alignment on its own.
    const std::vector<std::pair<const char*, const char*>> lines = wrapped(text, size, rect.size().x);
    // Lines are one font size apart. An alignment of 0 means left or top, 1 right or bottom: two
    // lines of size 30 in a rectangle 100 high, aligned 0.5, start 20 below its top. Text taller
    // than the rectangle spills over its edges, as nothing is clipped here.
    const float height = size * static_cast<float>(lines.size());
    float y = rect.min.y + (rect.size().y - height) * align.y;
    for (const auto& [first, last] : lines) {
        // FLT_MAX and a wrap width of 0 switch off ImGui's own wrapping, since the lines are
        // already broken.
        const ImVec2 extent = m_font->CalcTextSizeA(size, FLT_MAX, 0.0f, first, last);
        const float x = rect.min.x + (rect.size().x - extent.x) * align.x;
        m_draw->AddText(m_font, size, {x, y}, textColour, first, last);
        y += size;
    }
}

// Paints one widget from the back to the front: fill or glyph, then the slider, then the label.
// The objects come from shownInterface, so a Layout is present, and sizes are scaled by the unit
// of the widget's canvas.
void InterfaceRenderer::drawWidget(const ShownWidget& widget, const Extras& extras) {
        const SceneObject& object = *widget.object;
        const float unit = widget.unit;
        const Layout* layout = object.getComponent<Layout>();
        const ScreenRect& rect = widget.rect;
        const Label* label = object.getComponent<Label>();
        const Button* button = object.getComponent<Button>();
        const Slider* slider = object.getComponent<Slider>();
        const Renderer* picture = object.getComponent<Renderer>();
        const float rounding = 10.0f * unit;
        // An empty caption is no caption: its backing is not drawn either.
        const bool blank = label && label->text.empty() && !button && !slider;
        // The fill is the layout's colour if it names one, then a button's standard colour, then
        // the first material of an enabled Renderer. If none applies, no background is drawn.
        std::string_view fill = layout->color;
        if (fill.empty() && button) fill = button->interactable ? "Button" : "ButtonDisabled";
        if (fill.empty() && picture && picture->enabled() && !picture->materials.empty())
            fill = picture->materials.front().name;
        if (!fill.empty() && !blank) {
            unsigned filled = colour(fill, layout->opacity);
            if (button && button->interactable && rect.contains(extras.pointer)) {
                ImVec4 lighter = ImGui::ColorConvertU32ToFloat4(filled);
                // A button under the pointer is brightened by 1.2, or darkened to 0.75 while the
                // pointer is down. Channels stop at 1, so 0.9 brightened gives 1 and not 1.08, and
                // the alpha stays as it was.
                const float boost = extras.pointerDown ? 0.75f : 1.2f;
                lighter = {std::min(lighter.x * boost, 1.0f), std::min(lighter.y * boost, 1.0f),
                           std::min(lighter.z * boost, 1.0f), lighter.w};
                filled = ImGui::ColorConvertFloat4ToU32(lighter);
            }
            // A glyph takes the place of the rounded rectangle, in the same fill and with the same
            // reaction to the pointer.
            if (const Glyph* glyph = object.getComponent<Glyph>())
                drawGlyph(*glyph, rect, filled);
            else
                m_draw->AddRectFilled(im(rect.min), im(rect.max), filled, rounding);
        }
        if (slider) {
            const ScreenRect track = sliderTrack(object, rect);
            const float span = slider->maxValue - slider->minValue;
            // A slider whose range is empty or reversed shows its knob at the left end instead of
            // dividing by zero.
            const float along =
                span > 0.0f ? std::clamp((slider->value() - slider->minValue) / span, 0.0f, 1.0f) : 0.0f;
            const float middle = track.centre().y, thickness = 10.0f * unit;
            // The knob travels between points 20 units inside the track's ends. At one pixel per
            // unit, a 400 wide track leaves 360 of travel, so a slider halfway along has its knob
            // 200 from the left.
            const float knobX = track.min.x + 20.0f * unit + along * (track.size().x - 40.0f * unit);
            m_draw->AddRectFilled({track.min.x + 20 * unit, middle - thickness},
                                  {track.max.x - 20 * unit, middle + thickness}, colour("SliderTrack"),
                                  thickness);
            m_draw->AddRectFilled({track.min.x + 20 * unit, middle - thickness}, {knobX, middle + thickness},
                                  colour("SliderFill"), thickness);
            m_draw->AddCircleFilled({knobX, middle}, 22.0f * unit, colour("Text"));
        }
        if (label) {
            // A slider's label stays in the left 35% that sliderTrack leaves free.
            const ScreenRect textRect =
                slider ? ScreenRect{rect.min, {rect.min.x + rect.size().x * 0.35f, rect.max.y}} : rect;
            const bool dim = button && !button->interactable;
            drawText(label->text, textRect, layout->fontSize * unit,
                     slider ? glm::vec2(0.1f, 0.5f) : layout->textAlign,
                     colour(dim ? "TextDisabled" : "Text", layout->opacity));
        }
}

// Fits the shape into a circle whose diameter is the rectangle's shorter side. The stroke is given
// as a share of that diameter and is at least one pixel: radius 50 and thickness 0.1 make 10
// pixels.
void InterfaceRenderer::drawGlyph(const Glyph& glyph, const ScreenRect& rect, unsigned fill) {
    const glm::vec2 centre = rect.centre();
    const float radius = std::min(rect.size().x, rect.size().y) * 0.5f;
    const float stroke = std::max(glyph.thickness * radius * 2.0f, 1.0f);
    // Screen directions at `degrees` clockwise from up (y runs down the screen).
    auto towards = [](float degrees) {
        // y grows downwards, hence the minus: 0 degrees gives (0, -1), up, and 90 gives (1, 0),
        // right.
        const float a = glm::radians(degrees);
        return glm::vec2(std::sin(a), -std::cos(a));
    };
    switch (glyph.shape) {
    case Glyph::Shape::Arrow: {
        // A head with a notched back, of two triangles that meet along its middle.
        const ImVec2 tip = im(centre + towards(glyph.angle) * radius);
        const ImVec2 left = im(centre + towards(glyph.angle - 140.0f) * radius);
        const ImVec2 right = im(centre + towards(glyph.angle + 140.0f) * radius);
        // The notch lies behind the centre, 0.35 of the radius away from the tip, which makes the
        // outline concave. A single convex fill could not draw it.
        const ImVec2 notch = im(centre - towards(glyph.angle) * radius * 0.35f);
        m_draw->AddTriangleFilled(tip, left, notch, fill);
        m_draw->AddTriangleFilled(tip, notch, right, fill);
        break;
    }
    case Glyph::Shape::Disc:
        m_draw->AddCircleFilled(im(centre), radius, fill, 48);
        break;
    case Glyph::Shape::Ring:
        // A stroke is centred on its circle, so the radius shrinks by half of it and the ring's
        // outer edge stays at `radius`.
        m_draw->AddCircle(im(centre), radius - stroke * 0.5f, fill, 48, stroke);
        break;
    case Glyph::Shape::Cross:
        // Four arms that begin at 0.35 of the radius, leaving the middle open.
        for (const float degrees : {0.0f, 90.0f, 180.0f, 270.0f})
            m_draw->AddLine(im(centre + towards(degrees) * radius * 0.35f),
                            im(centre + towards(degrees) * radius), fill, stroke);
        break;
    }
}

// Draws the controls as they were laid out. `extras.touch` must be set, which drawGame checks
// before the call.
void InterfaceRenderer::drawTouch(const Extras& extras) {
    const unsigned pad = colour("TouchPad"), held = colour("TouchHeld"), mark = colour("Text");
    const float unit = screenUnit(m_screen);
    for (const TouchControl& control : extras.touch->controls()) {
        const bool down = std::find(extras.held.begin(), extras.held.end(), control.kind) != extras.held.end();
        const ImVec2 centre = im(control.centre());
        switch (control.kind) {
        case TouchControl::Kind::Wheel: {
            // Half of the 26 unit stroke comes off, so the rim's outer edge lies at the control's
            // radius.
            const float radius = control.radius() - 13.0f * unit;
            m_draw->AddCircle(centre, radius, pad, 48, 26.0f * unit);
            // The spoke shows how far the wheel is turned: 90 degrees either way at full lock.
            const float angle = extras.steer * glm::half_pi<float>();
            const ImVec2 tip{centre.x + std::sin(angle) * radius, centre.y - std::cos(angle) * radius};
            m_draw->AddLine(centre, tip, held, 18.0f * unit);
            m_draw->AddCircleFilled(centre, 26.0f * unit, held);
            break;
        }
        case TouchControl::Kind::MoveStick: {
            m_draw->AddCircleFilled(centre, control.radius(), pad, 48);
            // At a stick length of 1 the knob's centre moves 0.6 of the radius, and its own 0.4
            // brings its edge just to the rim of the pad.
            const glm::vec2 knob = control.centre() + extras.stick * control.radius() * 0.6f;
            m_draw->AddCircleFilled(im(knob), control.radius() * 0.4f, down ? held : mark, 32);
            break;
        }
        case TouchControl::Kind::TiltGauge: {
            const ScreenRect& gauge = control.rect;
            m_draw->AddRectFilled(im(gauge.min), im(gauge.max), pad, 30.0f * unit);
            // Full steering moves the dot 45% of the gauge's width to either side, so it stops
            // short of the ends.
            const float x = gauge.centre().x + extras.steer * gauge.size().x * 0.45f;
            m_draw->AddCircleFilled({x, gauge.centre().y}, 24.0f * unit, held);
            drawText("tilt", {{gauge.min.x, gauge.min.y - 50 * unit}, {gauge.max.x, gauge.min.y}}, 30.0f * unit,
                     {0.5f, 1.0f}, mark);
            break;
        }
        default:
            m_draw->AddRectFilled(im(control.rect.min), im(control.rect.max), down ? held : pad, 18.0f * unit);
            // A caption fits its button on one line.
            const std::string caption(control.caption());
            float size = 36.0f * unit;
            // Measured at the full size of 36 units, then shrunk in proportion if wider than 0.8
            // of the button. With a unit of one pixel, a caption 200 wide on a button of 100 is
            // drawn at 14.4. A width of zero skips the division.
            const float wide = m_font->CalcTextSizeA(size, FLT_MAX, 0.0f, caption.c_str()).x;
            if (wide > 0.0f) size = std::min(size, size * control.rect.size().x * 0.8f / wide);
            drawText(caption, control.rect, size, {0.5f, 0.5f}, mark);
            break;
        }
    }
}

void InterfaceRenderer::drawHint(const std::string& hint) {
    const float unit = screenUnit(m_screen);
    // Below the objective line and the chases' arrow at the top of the screen, as tall as its lines.
    const float size = 28.0f * unit;
    const float left = m_screen.x * 0.2f, right = m_screen.x * 0.8f;
    // Counted with the same size and width that drawText will use below, so the band's height fits
    // the lines drawn in it.
    const float lines = static_cast<float>(wrapped(hint, size, right - left).size());
    // Line heights plus 34 units of padding, with a minimum of 90: one line needs 62 and gets 90,
    // two need exactly 90, three get 118.
    const ScreenRect band{{left, 250.0f * unit}, {right, 250.0f * unit + std::max(lines * size + 34.0f * unit, 90.0f * unit)}};
    m_draw->AddRectFilled(im(band.min), im(band.max), colour("Overlay"), 14.0f * unit);
    drawText(hint, band, size, {0.5f, 0.5f}, colour("Text"));
}

// Draws the banners first and the full-screen ad over them. `now` must come from the same clock as
// the ad's `since`, as the countdown is their difference.
void InterfaceRenderer::drawAds(AdSimulation& ads, double now, glm::vec2 screen) {
    const float unit = screenUnit(screen);
    for (const BannerState& banner : ads.banners()) {
        if (!banner.visible()) continue;
        const ScreenRect rect = bannerRect(banner.size, banner.position, screen);
        m_draw->AddRectFilled(im(rect.min), im(rect.max), colour("AdBanner"));
        m_draw->AddRect(im(rect.min), im(rect.max), colour("AdBorder"), 0.0f, 0, 3.0f * unit);
        const bool medium = banner.size == AdSize::mediumRectangle();
        drawText(medium ? "Test ad: medium rectangle" : "Test ad", rect, (medium ? 34.0f : 30.0f) * unit,
                 {0.5f, 0.5f}, colour("AdText"));
        m_draw->AddRectFilled(im(rect.min), {rect.min.x + 44 * unit, rect.min.y + 26 * unit},
                              colour("AdBadge"));
        drawText("Ad", {rect.min, {rect.min.x + 44 * unit, rect.min.y + 26 * unit}}, 20.0f * unit,
                 {0.5f, 0.5f}, colour("Text"));
        if (banner.overlayOpen) {
            m_draw->AddRectFilled({0, 0}, im(screen), colour("AdScreen"));
            drawText("The advertiser's page is open outside the game", {{0, 0}, screen}, 40.0f * unit,
                     {0.5f, 0.5f}, colour("Text"));
        }
    }
    const std::optional<FullScreenState> shown = ads.fullScreen();
    if (!shown) return;
    m_draw->AddRectFilled({0, 0}, im(screen), colour("AdScreen"));
    std::string title = "Test ad: " + std::string(adFormatName(shown->format));
    const bool rewarded =
        shown->format == AdFormat::Rewarded || shown->format == AdFormat::RewardedInterstitial;
    const double rewardAt = rewardSeconds(ads);
    std::string note = "Close it with the button in the corner";
    if (rewarded) {
        // Rounded up, so the countdown shows 1 until the time is really over. An ad shown at 10
        // with 5 seconds to go has 2.7 left at 12.3 and reads 3 s.
        const double left = rewardAt - (now - shown->since);
        note = left > 0.0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s"
                          : "Reward earned: close the ad";
    }
    drawText(title, {{0, screen.y * 0.30f}, {screen.x, screen.y * 0.45f}}, 64.0f * unit, {0.5f, 0.5f},
             colour("Text"));
    drawText(note, {{0, screen.y * 0.50f}, {screen.x, screen.y * 0.60f}}, 36.0f * unit, {0.5f, 0.5f},
             colour("TextDisabled"));
    const ScreenRect close = adCloseRect(screen);
    m_draw->AddRectFilled(im(close.min), im(close.max), colour("AdClose"), 12.0f * unit);
    // Changes from Skip to Close at the moment the note above announces the reward. Ads without a
    // reward say Close from the start.
    drawText(rewarded && now - shown->since < rewardAt ? "Skip" : "Close", close, 30.0f * unit, {0.5f, 0.5f},
             colour("Text"));
}

// Dims the whole screen, then draws the dialog with the rectangles interfaceTargetAt tests for
// presses. drawGame calls this last, so the form covers the ads as well.
void InterfaceRenderer::drawConsent(const ConsentSimulation& consent, glm::vec2 screen) {
    if (!consent.formOnScreen()) return;
    const float unit = screenUnit(screen);
    const ConsentDialogRects rects = consentDialogRects(screen);
    m_draw->AddRectFilled({0, 0}, im(screen), colour("Overlay"));
    m_draw->AddRectFilled(im(rects.dialog.min), im(rects.dialog.max), colour("ConsentDialog"), 16.0f * unit);
    drawText("Your privacy", {rects.dialog.min, {rects.dialog.max.x, rects.dialog.min.y + 110 * unit}},
             48.0f * unit, {0.5f, 0.6f}, colour("AdText"));
    // The text runs from 120 units below the dialog's top to 20 above the buttons. In the 420 unit
    // tall dialog, whose buttons start at 300, that is 120 to 280.
    drawText("We and our partners use your data to show you ads that fit you. You can agree now or change "
             "your choice later.",
             {{rects.dialog.min.x + 40 * unit, rects.dialog.min.y + 120 * unit},
              {rects.dialog.max.x - 40 * unit, rects.agree.min.y - 20 * unit}},
             30.0f * unit, {0.5f, 0.0f}, colour("AdText"));
    m_draw->AddRectFilled(im(rects.decline.min), im(rects.decline.max), colour("AdClose"), 12.0f * unit);
    drawText("Not now", rects.decline, 30.0f * unit, {0.5f, 0.5f}, colour("Text"));
    m_draw->AddRectFilled(im(rects.agree.min), im(rects.agree.max), colour("Button"), 12.0f * unit);
    drawText("Agree", rects.agree, 30.0f * unit, {0.5f, 0.5f}, colour("Text"));
}

// Projects shapes given in world space onto the screen and draws them as flat lines and circles.
// They ignore the depth buffer, so walls don't hide them.
void InterfaceRenderer::drawDebugShapes(const std::vector<DebugShapes::Shape>& shapes, const View& view) {
    if (shapes.empty()) return;
    const glm::mat4 toClip = view.projection(m_screen.x / m_screen.y) * view.viewMatrix();
    // Slightly beyond the near plane, so a point cut to this distance still projects with a
    // positive w.
    const float near = view.nearClip * 1.01f;
    auto depth = [&](glm::vec3 point) { return glm::dot(point - view.eye, view.forward); };
    auto onScreen = [&](glm::vec3 point) {
        const glm::vec4 clip = toClip * glm::vec4(point, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // Clip space has y pointing up and the screen has it pointing down, hence 1 - ndc.y.
        return im({(ndc.x + 1.0f) * 0.5f * m_screen.x, (1.0f - ndc.y) * 0.5f * m_screen.y});
    };
    // A metre at one metre's depth, in pixels.
    const float pixelsPerMetre = m_screen.y * 0.5f / std::tan(glm::radians(view.fieldOfView) * 0.5f);
    const float thickness = std::max(1.0f, m_screen.y / 360.0f);
    for (const DebugShapes::Shape& shape : shapes) {
        const ImU32 colour =
            ImGui::ColorConvertFloat4ToU32({shape.colour.r, shape.colour.g, shape.colour.b, shape.colour.a});
        if (shape.kind == DebugShapes::Shape::Kind::Sphere) {
            const float away = depth(shape.from);
            // A sphere whose centre is not beyond the near limit is left out entirely, even if
            // part of it reaches into view.
            if (away > near)
                m_draw->AddCircle(onScreen(shape.from), shape.radius * pixelsPerMetre / away, colour, 0,
                                  thickness);
            continue;
        }
        // A line that passes behind the eye is cut where it crosses the near plane.
        glm::vec3 from = shape.from, to = shape.to;
        const float fromAway = depth(from) - near, toAway = depth(to) - near;
        if (fromAway <= 0.0f && toAway <= 0.0f) continue;
        // Moves the hidden end along the line to the cut. With fromAway -1 and toAway 3 the start
        // moves a quarter of the way. Lines with neither end in front are already skipped, so at
        // most one of these two corrections applies and the divisor is not zero.
        if (fromAway < 0.0f) from += (to - from) * (fromAway / (fromAway - toAway));
        if (toAway < 0.0f) to += (from - to) * (toAway / (toAway - fromAway));
        m_draw->AddLine(onScreen(from), onScreen(to), colour, thickness);
    }
}

// Paints in the order of what lies on top: widgets, touch controls, hint, ads, consent form. A
// change of order here has to be matched in interfaceTargetAt, or presses would go to something
// covered. Null `ads` or `consent` skips that layer. Call it between beginFrame and endFrame.
void InterfaceRenderer::drawGame(Runtime& runtime, AdSimulation* ads, const ConsentSimulation* consent,
                                 const Extras& extras) {
    const std::vector<ShownWidget> shown = shownInterface(runtime, m_screen);
    // A panel over the whole screen (the pause, fail and complete panels) covers the interface
    // under it, so no button shows that cannot be pressed; the 3D view shows through its fill.
    const bool covered = std::any_of(shown.begin(), shown.end(), [this](const ShownWidget& widget) {
        // Just widgets from panels count, so a full-screen background outside a panel does not
        // hide the rest of the interface.
        return widget.inPanel && widget.rect.min.x <= 0.0f && widget.rect.min.y <= 0.0f &&
               widget.rect.max.x >= m_screen.x && widget.rect.max.y >= m_screen.y;
    });
    for (const ShownWidget& widget : shown)
        if (widget.inPanel || !covered) drawWidget(widget, extras);
    if (extras.touch) drawTouch(extras);
    if (!extras.hint.empty()) drawHint(extras.hint);
    if (ads) drawAds(*ads, runtime.clock().now, m_screen);
    if (consent) drawConsent(*consent, m_screen);
}

} // namespace patrol
