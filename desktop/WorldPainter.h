#pragma once

#include "desktop/InterfaceRenderer.h"
#include "desktop/SceneRenderer.h"

#include <glm/vec2.hpp>
#include <optional>

namespace patrol {

class HeadlessHost;
class Looks;
class World;

// Draws a whole frame of a world into the bound framebuffer: the live camera's 3D view, then the
// interface over it. The window and the offscreen shots share it, so a shot shows what a player
// sees. It only reads the world.
class WorldPainter {
public:
    explicit WorldPainter(const Looks& looks) : m_scene(looks), m_interface(looks) {}

    // The ad and the consent form on screen, and the debug shapes, are those of `headless`;
    // `extras` adds what only the window knows (the pointer, the touch controls).
    void paint(World& world, HeadlessHost& headless, glm::ivec2 size, const InterfaceRenderer::Extras& extras,
               const SceneRenderer::Options& options = {});
    // The same, with the interface frame left open for the host's own windows; close it with
    // `finish()`. The 3D view is from `from` when given (the editor's free camera), else from the
    // live camera; the game's interface is left out unless `withInterface` (the editor over it).
    // Returns the view it drew.
    View paintOpen(World& world, HeadlessHost& headless, glm::ivec2 size, const InterfaceRenderer::Extras& extras,
                   const SceneRenderer::Options& options = {}, const std::optional<View>& from = std::nullopt,
                   bool withInterface = true);
    void finish() { m_interface.endFrame(); }
    ImFont* panelFont() const { return m_interface.panelFont(); }

    std::size_t solidsDrawn() const { return m_scene.solidsDrawn(); }
    std::size_t drawCalls() const { return m_scene.drawCalls(); }
    std::size_t interfaceDrawCalls() const { return m_interface.drawCalls(); }

private:
    SceneRenderer m_scene;
    InterfaceRenderer m_interface;
};

} // namespace patrol
