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
#include "platform/components/Camera.h"
#include "scenario/PlayerActions.h"

#include <SDL.h>
#include <algorithm>
#include <epoxy/gl.h>
#include <imgui.h>

namespace patrol {

namespace {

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

    // One frame of the world a picture, as long as the picture took (the world cuts a stall
    // short); a test steps frames of the fixed rate instead, so it does not depend on the machine.
    const std::uint64_t counter = SDL_GetPerformanceCounter();
    m_displaySeconds = double(counter - m_lastCounter) / double(SDL_GetPerformanceFrequency());
    m_lastCounter = counter;
    const int frames = std::max(m_options.framesPerDisplayFrame, 1);
    const float seconds = m_options.framesPerDisplayFrame > 0
                              ? static_cast<float>(1.0 / world.settings().framesPerSecond)
                              : static_cast<float>(std::clamp(m_displaySeconds, 0.001, World::maxFrameSeconds));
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

void GameWindow::waitForNextFrame() {
    if (m_options.framesPerDisplayFrame > 0) return;
    const double took =
        double(SDL_GetPerformanceCounter() - m_lastCounter) / double(SDL_GetPerformanceFrequency());
    if (took < 1.0 / 120.0) SDL_Delay(static_cast<Uint32>((1.0 / 120.0 - took) * 1000.0));
}

} // namespace patrol
