#pragma once

#include "platform/object/Component.h"

namespace patrol {

// A thrown grenade: `fuse` seconds after it starts it bursts and is gone. Every Health on an object
// within `radius` metres that the blast reaches (nothing solid between the blast and a point half a
// metre above the object's origin) takes a hit by the player of `damage` at the middle, falling to
// 0 at the edge.
class Grenade : public Component {
public:
    static const ComponentType& componentType();

    float fuse = 2.5f;   // s
    float radius = 5.0f; // m
    float damage = 80.0f;

protected:
    void onStarted() override { startSequence(burst()); }

private:
    Sequence burst();
};

} // namespace patrol
