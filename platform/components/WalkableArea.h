#pragma once

#include "platform/object/Component.h"

#include <glm/vec2.hpp>

namespace patrol {

// Where the characters on foot of a scene can go: while a scene shows one or more of these, its
// navigation mesh is made only over the tiles that reach into one of them (the mesh's tiles are
// 32 m square), so a level of a large ground or a whole town pays only for the streets, pavements
// and yards its NPCs walk, and has no mesh elsewhere. A scene without one has its mesh wherever
// there is ground. The area is a rectangle along the world's x and z axes, centred on its object,
// at any height.
class WalkableArea : public Component {
public:
    static const ComponentType& componentType();

    glm::vec2 size{64.0f, 64.0f}; // m, its full width along x and along z

protected:
    void onEnabled() override;
    void onDisabled() override;
};

} // namespace patrol
