#include "gameplay/Animationtexture.h"

#include "platform/components/Renderer.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& Animationtexture::componentType() {
    static const ComponentType type =
        TypeBuilder<Animationtexture>("Animationtexture")
            .summary("Scrolls the main texture of its object's first material every frame.")
            .field("Animationspeed", &Animationtexture::Animationspeed)
            .build();
    return type;
}

void Animationtexture::onLateFrameUpdate() {
    // The offset keeps advancing while the renderer is off, so the texture shows where it would be.
    uvOffset += Animationspeed * time().deltaTime;
    Renderer* renderer = requireComponent<Renderer>();
    if (!renderer || !renderer->enabled()) return;
    if (Material* first = element(renderer->materials, 0, "Renderer.materials"))
        first->setTextureOffset("_MainTex", uvOffset);
}

} // namespace patrol
