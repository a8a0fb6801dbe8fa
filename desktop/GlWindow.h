#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>

struct SDL_Window;

namespace patrol {

// An SDL window with an OpenGL 3.3 core context (OpenGL ES 3.0 in a build whose shaders are GLSL ES),
// current on the calling thread. A hidden window serves offscreen drawing (shots, benchmarks): with
// SDL's "offscreen" video driver it needs no display at all.
class GlWindow {
public:
    struct Options {
        std::string title = "Patrol";
        glm::ivec2 size{1280, 720};
        bool visible = true;
        bool fullscreen = false;
        bool vsync = true;
    };

    // Nothing, with `error` saying what failed (no display, no OpenGL 3.3), when it cannot open.
    static std::unique_ptr<GlWindow> open(const Options& options, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* sdlWindow() const { return m_window; }
    // The default framebuffer's size in pixels.
    glm::ivec2 drawableSize() const;
    void present();
    // Which of SDL's video drivers runs it ("x11", "wayland", "offscreen"), and the GL renderer.
    std::string describe() const;

private:
    GlWindow() = default;

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
};

// Uses SDL's offscreen video driver unless the environment names another one, so drawing needs
// no display. Call before the first window opens.
void preferOffscreenVideo();

} // namespace patrol
