/*
 * Opens the buttons of completed levels when the screen starts, then carries a choice through to
 * the gameplay scene. A choice is stored in the process-wide LevelNo and a delayed call by name
 * loads the scene, so the number is in place before the load. Going back works through the live
 * main menu's panels instead of a scene load.
 */
#include "frontend/LevelSelection.h"

#include "ads/AdRequests.h"
#include "frontend/Maimenu.h"
#include "frontend/PreferenceKeys.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/PreferenceStore.h"

namespace patrol {

namespace {

// Used both for the scene declared in componentType() and for the load in Next_Scene(), so the two
// cannot drift apart.
constexpr const char* gameplayScene = "Gameplay";

} // namespace

const ComponentType& LevelSelection::componentType() {
    using L = LevelSelection;
    static const ComponentType type = TypeBuilder<L>("LevelSelection")
                                          .summary("The level screen: unlocks the level buttons of completed "
                                                   "levels and loads the chosen level 3 s after the choice.")
                                          .loadsScene(gameplayScene)
                                          .field("LevelButton", &L::LevelButton)
                                          .field("Loading", &L::Loading)
                                          .required()
                                          .operation("SelectLevel", &L::SelectLevel)
                                          .operation("Next_Scene", &L::Next_Scene)
                                          .operation("Back", &L::Back)
                                          .build();
    return type;
}

void LevelSelection::onStarted() {
    runtime().setTimeScale(1);
    for (int i = 0; i < static_cast<int>(LevelButton.size()); ++i) {
        // Button positions count from 0, so the first button depends on "Level0". Any value but 1
        // leaves the button and its marker as they are.
        if (runtime().preferences().getInt(levelKey(i)) != 1) continue;
        Button* button = at(LevelButton, i);
        if (!button) continue;
        button->interactable = true;
        if (SceneObject* const* lock = element(button->object().children(), 0, "LevelButton lock marker"))
            (*lock)->setActive(false);
    }
}

void LevelSelection::SelectLevel(int LevelS) {
    runtime().setTimeScale(1);
    show(Loading);
    // A second press overwrites the number but does not delay the load: level 2 pressed at 0 s and
    // level 5 at 1 s load the scene at 3 s with LevelNo 5.
    LevelNo = LevelS;
    requestAds(runtime(), "the level screen's banners",
               {&AdmobAdsManager::LoadMediumBanner, &AdmobAdsManager::showmediumbanner,
                &AdmobAdsManager::Load_Left_SmallBanner, &AdmobAdsManager::Show_Left_SmallBanner,
                &AdmobAdsManager::Load_Right_SmallBanner, &AdmobAdsManager::Show_Right_SmallBanner});
    invoke("Next_Scene", 3);
}

void LevelSelection::Next_Scene() {
    // A second press within the three seconds scheduled another call; the first one to run wins.
    cancelInvoke("Next_Scene");
    runtime().loadScene(gameplayScene);
}

void LevelSelection::Back() {
    // Outside the main menu scene there is no live menu, and the button does nothing.
    Maimenu* menu = Maimenu::instance.get();
    if (!menu) return;
    // These are the Levels and Vehicles positions of the Panel enum in Maimenu.cpp, which is local
    // to that file; renumbering there means changing both calls here.
    menu->hide(menu->Panels, 2);
    menu->show(menu->Panels, 1);
}

} // namespace patrol
