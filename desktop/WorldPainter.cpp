/*
 * Works out the live camera's view once per frame and uses it for both the scene and the debug
 * shapes, so the shapes line up with the solids they mark.
 */
#include "desktop/WorldPainter.h"

#include "engine/World.h"

namespace patrol {

void WorldPainter::paintOpen(World& world, glm::ivec2 size, const InterfaceRenderer::Extras& extras,
                             const SceneRenderer::Options& options) {
    const View view = viewOf(liveCamera(world));
    // The scene has to come first: its draw clears the framebuffer and would wipe out any
    // interface already there.
    m_scene.draw(world, view, size, options);
    m_interface.beginFrame(size, world.clock().unscaledDeltaTime);
    m_interface.drawDebugShapes(world.drawDebugShapes(), view);
    m_interface.drawGame(world, &world.adSimulation(), &world.consentSimulation(), extras);
}

void WorldPainter::paint(World& world, glm::ivec2 size, const InterfaceRenderer::Extras& extras,
                         const SceneRenderer::Options& options) {
    paintOpen(world, size, extras, options);
    finish();
}

} // namespace patrol
