#include "desktop/GlWindow.h"

#include <SDL.h>
#include <cstdlib>
#include <optional>
#include <epoxy/gl.h>

namespace patrol {

void preferOffscreenVideo() {
    // SDL reads this hint when its video starts, so it must be set before open. A driver chosen in
    // the environment is left alone.
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

namespace {

// The context the window draws in, as the build chooses: OpenGL 3.3 core on a desktop, OpenGL ES 3.0
// (WebGL 2 in a browser, a phone's GPU) where the shaders are GLSL ES.
struct GlContext {
    int minor;
    int profile;
    const char* name;
};
#ifdef PATROL_GLSL_ES
constexpr GlContext glContext{0, SDL_GL_CONTEXT_PROFILE_ES, "OpenGL ES 3.0"};
#else
constexpr GlContext glContext{3, SDL_GL_CONTEXT_PROFILE_CORE, "OpenGL 3.3 core"};
#endif

// The display a window on the screen goes to, as the environment names it: SDL is told which, so
// that it never falls back to drawing nowhere, and a display it cannot reach is named with SDL's
// reason. Empty when SDL_VIDEODRIVER chooses for itself.
struct ScreenDisplay {
    std::string driver, variable, name;
};

std::optional<ScreenDisplay> screenDisplay(std::string& error) {
#ifdef __EMSCRIPTEN__
    // In a browser the page's canvas is the screen.
    (void)error;
    return ScreenDisplay{};
#else
    if (std::getenv("SDL_VIDEODRIVER")) return ScreenDisplay{};
    if (const char* x = std::getenv("DISPLAY"); x && *x) return ScreenDisplay{"x11", "DISPLAY", x};
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland)
        return ScreenDisplay{"wayland", "WAYLAND_DISPLAY", wayland};
    error = "there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
    return std::nullopt;
#endif
}

} // namespace

std::unique_ptr<GlWindow> GlWindow::open(const Options& options, std::string& error) {
    std::optional<ScreenDisplay> display = ScreenDisplay{};
    if (options.visible) {
        display = screenDisplay(error);
        if (!display) return nullptr;
        if (!display->driver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, display->driver.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = display->name.empty()
                    ? std::string("cannot start SDL's video: ") + SDL_GetError()
                    : "cannot reach the display " + display->name + " (" + display->variable +
                          "): SDL says \"" + SDL_GetError() + "\"";
        return nullptr;
    }
    glm::ivec2 size = options.size;
    // Fullscreen is the display's own size, whatever size was asked for.
    SDL_DisplayMode mode;
    if (options.fullscreen && SDL_GetDesktopDisplayMode(0, &mode) == 0) size = {mode.w, mode.h};
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, glContext.minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, glContext.profile);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.visible ? SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE : SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    std::unique_ptr<GlWindow> window(new GlWindow());
    window->m_window = SDL_CreateWindow(options.title.c_str(), options.fullscreen ? 0 : SDL_WINDOWPOS_CENTERED,
                                        options.fullscreen ? 0 : SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    if (!window->m_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    window->m_context = SDL_GL_CreateContext(window->m_window);
    if (!window->m_context) {
        error = std::string("cannot create an ") + glContext.name + " context: " + SDL_GetError();
        return nullptr;
    }
#ifndef __EMSCRIPTEN__ // a browser paces the frames by its own animation frame
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
#endif
    return window;
}

GlWindow::~GlWindow() {
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 GlWindow::drawableSize() const {
    glm::ivec2 size{0};
    SDL_GL_GetDrawableSize(m_window, &size.x, &size.y);
    return size;
}

void GlWindow::present() {
    SDL_GL_SwapWindow(m_window);
}

std::string GlWindow::describe() const {
    // The string is null when no context is current, hence the question mark.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?") + ", " +
           (renderer ? renderer : "?");
}

} // namespace patrol
