#include "desktop/WorldPainter.h"

#include "engine/HeadlessHost.h"
#include "engine/World.h"

namespace patrol {

void WorldPainter::paintOpen(World& world, HeadlessHost& headless, glm::ivec2 size,
                             const InterfaceRenderer::Extras& extras, const SceneRenderer::Options& options) {
    const View view = viewOf(world.liveCamera());
    m_scene.draw(world, view, size, options);
    m_interface.beginFrame(size, world.clock().unscaledDeltaTime);
    m_interface.drawDebugShapes(headless.drawDebugShapes(world), view);
    m_interface.drawGame(world, &headless.ads(), &headless.consent(), extras);
}

void WorldPainter::paint(World& world, HeadlessHost& headless, glm::ivec2 size,
                         const InterfaceRenderer::Extras& extras, const SceneRenderer::Options& options) {
    paintOpen(world, headless, size, extras, options);
    finish();
}

} // namespace patrol
