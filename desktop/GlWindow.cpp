/*
 * Owns an SDL window with an OpenGL 3.3 core context. open starts SDL's video, sets the context's
 * attributes, then creates the window and the context in that order, and the destructor undoes
 * these steps in reverse.
 */
#include "desktop/GlWindow.h"

#include <SDL.h>
#include <cstdlib>
#include <epoxy/gl.h>

namespace patrol {

void preferOffscreenVideo() {
    // SDL reads this hint when its video starts, so it must be set before open. A driver chosen in
    // the environment is left alone.
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

std::unique_ptr<GlWindow> GlWindow::open(const Options& options, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL's video: ") + SDL_GetError();
        return nullptr;
    }
    // These attributes shape the window's pixel format as well as the context, so they have to be
    // set before the window is created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.visible ? SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE : SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    // From here on the object owns what has been made, so an early return releases it through the
    // destructor, which skips a missing window or context.
    std::unique_ptr<GlWindow> window(new GlWindow());
    window->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.size.x, options.size.y, flags);
    if (!window->m_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    window->m_context = SDL_GL_CreateContext(window->m_window);
    if (!window->m_context) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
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
