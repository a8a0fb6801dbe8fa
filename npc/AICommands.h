#pragma once

#include "npc/AIRoutines.h"

#include <cstdint>
#include <glm/vec3.hpp>

namespace patrol {

class PlayerController;

// What the officer, the move triggers and the factions ask of an NPC: follow and stay on use (with a
// joke after many rapid uses), go to a point, change sides; and the debug shapes it draws.
class AICommands : public AIRoutines {
public:
    // The officer's use action: toggles following and staying, and after many rapid uses tells a joke.
    void CommandNPC();
    void ChangeFaction(std::int32_t factionChange);

    // Npc
    void GoToPosition(glm::vec3 position, bool runToPos) override;
    void turnTowards(glm::vec3 position) override;
    bool followsPlayer() const override { return followPlayer; }

    // UseReceiver: the officer pressed use with this NPC under the crosshair.
    void use(PlayerController& user) override;

protected:
    void onDebugDraw() override;
};

} // namespace patrol
