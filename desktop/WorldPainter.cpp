/*
 * Paints the 3D scene, then opens an interface frame over it for the debug shapes and, if wanted,
 * the game's interface; each paintOpen needs a finish() to close that frame.
 */
#include "desktop/WorldPainter.h"

#include "engine/HeadlessHost.h"
#include "engine/World.h"

namespace patrol {

View WorldPainter::paintOpen(World& world, HeadlessHost& headless, glm::ivec2 size,
                             const InterfaceRenderer::Extras& extras, const SceneRenderer::Options& options,
                             const std::optional<View>& from, bool withInterface) {
    // Chosen once for both the scene and the debug shapes, so that the shapes line up with the
    // solids.
    const View view = from ? *from : viewOf(world.liveCamera());
    m_scene.draw(world, view, size, options);
    m_interface.beginFrame(size, world.clock().unscaledDeltaTime);
    m_interface.drawDebugShapes(headless.drawDebugShapes(world), view);
    if (withInterface) m_interface.drawGame(world, &headless.ads(), &headless.consent(), extras);
    return view;
}

void WorldPainter::paint(World& world, HeadlessHost& headless, glm::ivec2 size,
                         const InterfaceRenderer::Extras& extras, const SceneRenderer::Options& options) {
    paintOpen(world, headless, size, extras, options);
    finish();
}

} // namespace patrol
