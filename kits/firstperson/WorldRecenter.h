#pragma once

#include "platform/object/Component.h"

namespace patrol {

// Keeps the player near the origin in big levels, where single-precision positions grow coarse:
// after a frame in which the player's object stands more than `threshold` metres from the origin
// on the level, every root object of the scene is moved back by the player's level offset, so the
// player stands at the origin again and everything keeps its place around him. Heights are kept.
// Objects that survive scene loads are moved too. It suits scenes whose positions are all held by
// objects: a navigation mesh baked at the load would be left behind.
class WorldRecenter : public Component {
public:
    static const ComponentType& componentType();

    float threshold = 1000.0f; // m

    // When the world was last moved back, seconds of scaled game time; far in the past until then.
    float lastRecenterTime() const { return m_lastRecenter; }

protected:
    void onLateFrameUpdate() override;

private:
    float m_lastRecenter = -1.0e6f;
};

} // namespace patrol
