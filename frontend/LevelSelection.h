#pragma once

#include "platform/components/Button.h"
#include "platform/object/Component.h"
#include "platform/object/ProcessState.h"

#include <cstdint>
#include <vector>

namespace patrol {

// The level screen: unlocks the buttons whose levels have been completed and, when a level is
// chosen, shows the loading indicator, puts up banners and loads "Gameplay" three seconds later.
// In the main menu it is panel 2; its back button returns to the vehicle screen, panel 1.
//
// `LevelNo` hands the chosen level number to the next scene: it starts at 0 with the process,
// survives every scene load and is never stored.
class LevelSelection : public Component {
public:
    static const ComponentType& componentType();

    static inline ProcessWide<std::int32_t> LevelNo{0};

    // Editor-set. The button at position i is unlocked once "Level" + i reads 1; its first child is
    // its lock marker. Buttons still locked keep the state the scene gives them.
    std::vector<Handle<Button>> LevelButton;
    Handle<SceneObject> Loading; // shown while the gameplay scene is pending

    // Each level button passes the level number bound to it.
    void SelectLevel(int LevelS);
    void Next_Scene();
    void Back();

protected:
    void onStarted() override;
};

} // namespace patrol
