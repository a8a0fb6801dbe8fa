#pragma once

#include "platform/object/Component.h"

#include <string>
#include <vector>

namespace patrol {

// A level's objective: a trigger volume that raises the gameplay controller's progress counter
// once, the first time an object with one of the `enteredBy` tags walks or drives into it, and then
// hides itself. Each level places as many as its closing needs counts.
class ObjectiveVolume : public Component {
public:
    static const ComponentType& componentType();

    // Tags of the entrants that reach the objective ("Officer" on foot, "Player" for the car); the
    // entering collider's own object carries the tag.
    std::vector<std::string> enteredBy{"Officer"};

    bool reached() const { return m_reached; }

protected:
    void onTriggerEntered(SceneObject& other) override;

private:
    bool m_reached = false;
};

} // namespace patrol
