#include "desktop/GameWindow.h"

#include "desktop/AudioOut.h"
#include "desktop/GlWindow.h"
#include "desktop/LiveCamera.h"
#include "desktop/PlayerInput.h"
#include "desktop/WindowAudio.h"
#include "desktop/WindowDevice.h"
#include "engine/HeadlessHost.h"
#include "engine/World.h"
#include "platform/components/Camera.h"
#include "scenario/PlayerActions.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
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
    ImGui::Text("%.1f ms a picture, %zu solids", displaySeconds * 1000.0, painter.solidsDrawn());
    const Camera* camera = liveCamera(world);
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
    // With no display SDL falls back to drawing nowhere; a player would wait for a window in vain.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        error = "there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
        return nullptr;
    }
    return std::unique_ptr<GameWindow>(new GameWindow(options, std::move(window), looks));
}

GameWindow::GameWindow(const Options& options, std::unique_ptr<GlWindow> window, const Looks& looks)
    : m_options(options), m_window(std::move(window)), m_painter(looks) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (options.sound) m_audio = AudioOut::open();
}

GameWindow::~GameWindow() {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void GameWindow::plugInto(HostContext& host, HeadlessHost& headless, HostServices& services) {
    headless.replaceDevice(
        services, std::make_unique<WindowDevice>(host.log, headless.settings().device,
                                                 [](const std::string& url) { SDL_OpenURL(url.c_str()); }));
    services.audio = std::make_unique<WindowAudio>(m_audio);
}

void GameWindow::play(World& world, HeadlessHost& headless, PlayerActions& actions,
                      const FrameHook& beforeFrame) {
    PlayerInput input(headless);
    std::uint64_t lastCounter = SDL_GetPerformanceCounter();
    double displaySeconds = 1.0 / 60.0;
    bool paused = false, running = true;
    for (std::uint64_t displayFrame = 0; running && !world.quitRequested(); ++displayFrame) {
        if (beforeFrame && !beforeFrame(world, displayFrame)) break;
        const glm::vec2 screen = m_window->drawableSize();
        glm::ivec2 windowSize;
        SDL_GetWindowSize(m_window->sdlWindow(), &windowSize.x, &windowSize.y);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
            // A phone sends the game to the background when the player leaves it, and back.
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
                !paused) {
                paused = true;
                actions.applicationPaused(true);
            }
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED &&
                paused) {
                paused = false;
                actions.applicationPaused(false);
            }
            input.handle(event, world, actions, screen, windowSize);
        }
        if (!running) break;

        // One frame of the world a picture, as long as the picture took (the world cuts a stall
        // short); a test steps frames of the fixed rate instead, so it does not depend on the machine.
        const std::uint64_t counter = SDL_GetPerformanceCounter();
        displaySeconds = double(counter - lastCounter) / double(SDL_GetPerformanceFrequency());
        lastCounter = counter;
        const int frames = std::max(m_options.framesPerDisplayFrame, 1);
        const float seconds =
            m_options.framesPerDisplayFrame > 0
                ? static_cast<float>(1.0 / world.settings().framesPerSecond)
                : static_cast<float>(std::clamp(displaySeconds, 0.001, World::maxFrameSeconds));
        for (int i = 0; i < frames && !world.quitRequested(); ++i) {
            input.act(world, actions, screen, seconds);
            actions.frame(seconds);
        }

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_painter.paintOpen(world, headless, m_window->drawableSize(), input.extras(screen));
        if (input.developerOverlay()) drawOverlay(world, *m_window, m_painter, displaySeconds);
        m_painter.finish();
        m_window->present();
        if (m_audio) m_audio->follow(world);
        // A display that does not wait for its refresh would spin: at most 120 pictures a second.
        const double took =
            double(SDL_GetPerformanceCounter() - lastCounter) / double(SDL_GetPerformanceFrequency());
        if (m_options.framesPerDisplayFrame <= 0 && took < 1.0 / 120.0)
            SDL_Delay(static_cast<Uint32>((1.0 / 120.0 - took) * 1000.0));
    }
}

} // namespace patrol
