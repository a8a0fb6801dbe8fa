#include "desktop/GameWindow.h"

#include "desktop/AudioOut.h"
#include "desktop/EditorMode.h"
#include "desktop/GlWindow.h"
#include "desktop/LiveCamera.h"
#include "desktop/PlayerInput.h"
#include "desktop/WindowAudio.h"
#include "desktop/WindowDevice.h"
#include "engine/HeadlessHost.h"
#include "editor/SceneFileWatch.h"
#include "engine/World.h"
#include "engine/adsim/AdSimulation.h"
#include "engine/consentsim/ConsentSimulation.h"
#include "platform/components/Camera.h"
#include "platform/object/SceneObject.h"
#include "scenario/PlayerActions.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>
#include <imgui.h>

#ifdef __EMSCRIPTEN__
#include "desktop/Tilt.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <sstream>
#endif

namespace patrol {

namespace {

#ifdef __EMSCRIPTEN__
const GameWindow* pageWindow = nullptr; // the window the page plays in
#endif

// The developer overlay: what a level designer asks of a running scene.
void drawOverlay(World& world, const GlWindow& window, const WorldPainter& painter, double displaySeconds) {
    ImGui::SetNextWindowPos({10, 10}, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.7f);
    ImGui::Begin("Patrol", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoInputs);
    ImGui::Text("scene %s (index %d)", world.activeScene().name.c_str(), world.activeScene().index);
    ImGui::Text("frame %llu, %.2f s of game time", static_cast<unsigned long long>(world.clock().frameCount),
                world.clock().now);
    ImGui::Text("%.1f ms a picture, %zu solids in %zu draws", displaySeconds * 1000.0, painter.solidsDrawn(),
                painter.drawCalls());
    const Camera* camera = world.liveCamera();
    ImGui::Text("live camera: %s", camera ? camera->object().path().c_str() : "none (the scene's origin)");
    ImGui::Text("%zu objects; F1 hides this", world.objectCount());
    ImGui::Text("%s", window.describe().c_str());
    ImGui::End();
}

} // namespace

std::unique_ptr<GameWindow> GameWindow::open(const Options& options, const Looks& looks, std::string& error) {
    GlWindow::Options windowOptions;
    windowOptions.title = "Patrol";
    windowOptions.size = options.size;
    windowOptions.fullscreen = options.fullscreen;
    std::unique_ptr<GlWindow> window = GlWindow::open(windowOptions, error);
    if (!window) return nullptr;
    return std::unique_ptr<GameWindow>(new GameWindow(options, std::move(window), looks));
}

GameWindow::GameWindow(const Options& options, std::unique_ptr<GlWindow> window, const Looks& looks)
    : m_options(options), m_looks(looks), m_window(std::move(window)), m_painter(looks) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (options.sound) m_audio = AudioOut::open();
}

GameWindow::~GameWindow() {
#ifdef __EMSCRIPTEN__
    emscripten_set_deviceorientation_callback(nullptr, EM_TRUE, nullptr);
    if (pageWindow == this) pageWindow = nullptr;
#endif
    m_input.reset(); // it holds a game controller open
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GameWindow::plugInto(HostContext& host, HeadlessHost& headless, HostServices& services) {
    headless.replaceDevice(
        services, std::make_unique<WindowDevice>(host.log, headless.settings().device,
                                                 [](const std::string& url) { SDL_OpenURL(url.c_str()); }));
    services.audio = std::make_unique<WindowAudio>(m_audio);
}

void GameWindow::begin(World& world, HeadlessHost& headless, PlayerActions& actions) {
    m_world = &world;
    m_headless = &headless;
    m_actions = &actions;
    m_input = std::make_unique<PlayerInput>(headless);
    if (m_editing.editor && m_editing.watch) {
        m_editor = std::make_unique<EditorMode>(m_editing, m_looks, m_painter.panelFont());
        // A scene file changed on disk loads again as a line of the session, so a recording replays it.
        m_editing.watch->reloadThrough([this] { m_actions->edit("load " + m_world->activeScene().name); });
        m_editing.watch->keepViewOf([this]() -> SceneObject* {
            Camera* camera = m_world->liveCamera();
            return camera ? &camera->object() : nullptr;
        });
    }
    m_lastCounter = SDL_GetPerformanceCounter();
    m_closed = false;
#ifdef __EMSCRIPTEN__
    pageWindow = this;
    // A phone's browser tells how the phone is held; a desktop's never calls this.
    emscripten_set_deviceorientation_callback(
        m_input.get(), EM_TRUE, [](int, const EmscriptenDeviceOrientationEvent* held, void* input) {
            EmscriptenOrientationChangeEvent screen{};
            emscripten_get_orientation_status(&screen);
            static_cast<PlayerInput*>(input)->tilt(tiltSteer(held->beta, held->gamma, screen.orientationAngle));
            return EM_FALSE;
        });
#endif
}

void GameWindow::toggleFullscreen() {
    SDL_Window* window = m_window->sdlWindow();
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(window, 0);
        if (m_windowedSize.x > 0) SDL_SetWindowSize(window, m_windowedSize.x, m_windowedSize.y);
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return;
    }
    SDL_GetWindowSize(window, &m_windowedSize.x, &m_windowedSize.y);
    // The display's own size: without a window manager nobody else makes the window fit it.
    SDL_DisplayMode display;
    if (SDL_GetDesktopDisplayMode(std::max(SDL_GetWindowDisplayIndex(window), 0), &display) == 0) {
        SDL_SetWindowPosition(window, 0, 0);
        SDL_SetWindowSize(window, display.w, display.h);
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool GameWindow::frame() {
    if (m_closed || !m_world || m_world->quitRequested()) return false;
    World& world = *m_world;
    PlayerActions& actions = *m_actions;
    PlayerInput& input = *m_input;
    glm::ivec2 windowSize;
    SDL_GetWindowSize(m_window->sdlWindow(), &windowSize.x, &windowSize.y);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) m_closed = true;
        if (event.type == SDL_KEYDOWN && !event.key.repeat &&
            (event.key.keysym.scancode == SDL_SCANCODE_F11 ||
             (event.key.keysym.scancode == SDL_SCANCODE_RETURN && (event.key.keysym.mod & KMOD_ALT)))) {
            toggleFullscreen();
            continue;
        }
        // A phone sends the game to the background when the player leaves it, and back.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !m_paused) {
            m_paused = true;
            actions.applicationPaused(true);
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && m_paused) {
            m_paused = false;
            actions.applicationPaused(false);
        }
        if (m_editor && event.type == SDL_KEYDOWN && !event.key.repeat &&
            event.key.keysym.scancode == SDL_SCANCODE_F2) {
            m_editor->toggle(world);
            continue;
        }
        if (m_editor && m_editor->handle(event, world, actions, m_window->drawableSize(), windowSize)) continue;
        input.handle(event, world, actions, m_window->drawableSize(), windowSize);
    }
    if (m_closed) return false;
    const glm::vec2 screen = m_window->drawableSize();

    // The world plays as long as the picture took (the world cuts a stall short), in one frame, or
    // in even frames of at most longestFrameSeconds when the picture was slow (a phone's browser
    // drawing in software): the physics steps a frame whole, and a parked car's suspension does not
    // hold still over steps of 0.09 s. A test steps frames of the fixed rate instead, so it does not
    // depend on the machine.
    const std::uint64_t counter = SDL_GetPerformanceCounter();
    m_displaySeconds = double(counter - m_lastCounter) / double(SDL_GetPerformanceFrequency());
    m_lastCounter = counter;
    constexpr double longestFrameSeconds = 1.0 / 30.0;
    const double played = std::clamp(m_displaySeconds, 0.001, World::maxFrameSeconds);
    const int frames = m_options.framesPerDisplayFrame > 0 ? m_options.framesPerDisplayFrame
                                                           : static_cast<int>(std::ceil(played / longestFrameSeconds));
    const float seconds = m_options.framesPerDisplayFrame > 0
                              ? static_cast<float>(1.0 / world.settings().framesPerSecond)
                              : static_cast<float>(played / frames);
    // The editor's watch looks at the files by the time the frames take, as the world steps them.
    if (m_editor) m_editor->update(seconds * static_cast<float>(frames));
    // The editor holds the level while it is paused or a handle is dragged, but for a step asked for.
    const int stepped = m_editor && m_editor->holdsTheWorld() ? (m_editor->wantsAStep() ? 1 : 0) : frames;
    for (int i = 0; i < stepped && !world.quitRequested(); ++i) {
        input.act(world, actions, screen, seconds);
        actions.frame(seconds);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const View view = m_painter.paintOpen(world, *m_headless, m_window->drawableSize(), input.extras(), {},
                                          m_editor ? m_editor->view() : std::nullopt,
                                          !m_editor || m_editor->showsGameInterface());
    if (input.developerOverlay()) drawOverlay(world, *m_window, m_painter, m_displaySeconds);
    if (m_editor) m_editor->draw(world, actions, view, screen);
    m_painter.finish();
    m_window->present();
    if (m_audio) m_audio->follow(world);
    return !world.quitRequested();
}

std::optional<ScreenRect> GameWindow::whereIs(std::string_view name) const {
    if (!m_world || !m_input) return std::nullopt;
    const glm::vec2 screen = m_window->drawableSize();
    std::optional<ScreenRect> found;
    const ConsentSimulation& consent = m_headless->consent();
    if (name == "consent agree" && consent.formOnScreen()) found = consentDialogRects(screen).agree;
    if (name == "consent decline" && consent.formOnScreen()) found = consentDialogRects(screen).decline;
    if (name == "ad close" && m_headless->ads().fullScreen()) found = adCloseRect(screen);
    // The form and a full-screen ad cover everything else.
    if (found || consent.formOnScreen() || m_headless->ads().fullScreen()) return found ? toWindow(*found) : found;
    if (const InterfaceRenderer::Extras extras = m_input->extras(); extras.touch && name.starts_with("control "))
        for (const TouchControl& control : extras.touch->controls()) {
            const std::string_view caption = control.kind == TouchControl::Kind::MoveStick ? "stick"
                                             : control.kind == TouchControl::Kind::Wheel   ? "wheel"
                                                                                           : control.caption();
            if (caption == name.substr(8)) found = control.rect;
        }
    for (const ShownWidget& widget : shownInterface(*m_world, screen))
        if (widget.object->path() == name) found = widget.rect;
    return found ? toWindow(*found) : found;
}

std::optional<GameWindow::Placement> GameWindow::placeOf(std::string_view path) const {
    if (!m_world) return std::nullopt;
    const std::size_t slash = path.find('/');
    const std::string_view root = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const SceneObject* found = nullptr;
    m_world->forEachObject([&](SceneObject& candidate) {
        if (!found && !candidate.parent() && candidate.name() == root) found = candidate.find(rest);
    });
    if (!found || !found->activeInHierarchy()) return std::nullopt;
    const glm::vec3 right = found->right(), ahead = found->forward();
    return Placement{found->position(), {right.x, right.z}, {ahead.x, ahead.z}};
}

ScreenRect GameWindow::toWindow(const ScreenRect& pixels) const {
    glm::ivec2 window;
    SDL_GetWindowSize(m_window->sdlWindow(), &window.x, &window.y);
    const glm::vec2 scale = glm::vec2(window) / glm::max(glm::vec2(m_window->drawableSize()), glm::vec2(1.0f));
    return ScreenRect{pixels.min * scale, pixels.max * scale};
}

void GameWindow::waitForNextFrame() {
    if (m_options.framesPerDisplayFrame > 0) return;
    const double took =
        double(SDL_GetPerformanceCounter() - m_lastCounter) / double(SDL_GetPerformanceFrequency());
    if (took < 1.0 / 120.0) SDL_Delay(static_cast<Uint32>((1.0 / 120.0 - took) * 1000.0));
}

} // namespace patrol

#ifdef __EMSCRIPTEN__
// The page's answer to a program that plays it (the browser test): where `name` is drawn now
// (GameWindow::whereIs), as "x y width height" in the page's CSS pixels, or "" when it is not on the
// screen or no game is playing.
extern "C" EMSCRIPTEN_KEEPALIVE const char* patrolWhereIs(const char* name) {
    static std::string answer;
    answer.clear();
    if (const std::optional<patrol::ScreenRect> rect = patrol::pageWindow ? patrol::pageWindow->whereIs(name)
                                                                            : std::nullopt) {
        std::ostringstream text;
        text << rect->min.x << ' ' << rect->min.y << ' ' << rect->size().x << ' ' << rect->size().y;
        answer = text.str();
    }
    return answer.c_str();
}

// And where an object is in the world (GameWindow::placeOf), as "x y z rightX rightZ aheadX aheadZ",
// or "" when it is not in the scene or hidden.
extern "C" EMSCRIPTEN_KEEPALIVE const char* patrolPlaceOf(const char* path) {
    static std::string answer;
    answer.clear();
    if (const std::optional<patrol::GameWindow::Placement> place =
            patrol::pageWindow ? patrol::pageWindow->placeOf(path) : std::nullopt) {
        std::ostringstream text;
        text << place->position.x << ' ' << place->position.y << ' ' << place->position.z << ' ' << place->right.x
             << ' ' << place->right.y << ' ' << place->ahead.x << ' ' << place->ahead.y;
        answer = text.str();
    }
    return answer.c_str();
}
#endif
