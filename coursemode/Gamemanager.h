#pragma once

#include "coursemode/ButtonSetting.h"
#include "coursemode/Hurdlessetting.h"
#include "coursemode/RoadSetting.h"
#include "kits/vehicle/MobileControllerType.h"
#include "platform/components/AudioSource.h"
#include "platform/components/Label.h"
#include "platform/object/Component.h"

#include <cstdint>
#include <vector>

namespace patrol {

// The course-mode scene's controller. The player chooses a driver figure, a start point and a
// hurdle variant, lays the chosen level's road pieces one press at a time until the finish and the
// create button appear, then drives the course with the chosen vehicle behind the chase camera.
// Completing a course level is the game's only source of coins: 500 each time.
//
// Levels, road pieces and lock buttons are indexed by `LevelSelection::LevelNo`; the vehicles and
// their indicator lights by `VehicleSelectionN::_index`; start points by the chosen start point.
class Gamemanager : public Component {
public:
    static const ComponentType& componentType();

    using Objects = std::vector<Handle<SceneObject>>;

    // Editor-set, in declared order.
    std::int32_t Caspostion = 1; // the next music track, 1 to 3; 1 again when the scene starts
    Handle<AudioSource> sound0;  // the three music tracks
    Handle<AudioSource> sound1;
    Handle<AudioSource> sound2;
    Objects rightindicator;                  // per vehicle index: its right turn-indicator light
    Objects leftindicator;                   // per vehicle index: its left turn-indicator light
    Handle<Label> TotalCoins;                // the reward on the complete panel
    Handle<SceneObject> CreateButton;        // shown once the finish has been laid
    Handle<SceneObject> StartCamera;         // the camera of the set-up, with the set-up controls
    Handle<SceneObject> loding;              // loading overlay
    Handle<SceneObject> Gameplaybuttons;     // the driving controls
    Handle<SceneObject> DrvCam;              // the chase camera
    Objects panels;                          // 0 fail, 1 pause, 2 complete
    Objects levels;                          // per level number; its length is the number of course levels
    Objects Player;                          // per vehicle index, in the vehicle screen's order
    std::vector<std::int32_t> LevelRange;    // per level number: presses that lay it, the finish's included
    Objects Finishpoint;                     // per level number
    Objects Startpoint;                      // each holds its hurdle variants under its second child
    Objects Driverman;                       // the driver figures
    std::vector<ButtonSetting> Roads;        // per level number
    std::vector<Hurdlessetting> Startpoints; // per start point
    std::vector<RoadSetting> LockButtons;    // per level number

    // Bound to controls; `SoundChanger` also runs when the scene starts.
    void mans(int driver);
    void Startpointfunction(int sp);
    void Hurdlesfunction(int hp);
    void Levels();
    void LetsPlay();
    void RaceUp();
    void RaceDown();
    void RI();
    void LI();
    void indicatoroff();
    void steeering();
    void Bouttons();
    void Titlt();
    void SoundChanger();
    void Fail();
    void Pause();
    void Resume();
    void HAP();
    void Complete();
    void Next();
    void Restart();
    void Home();
    void levelscene();

protected:
    void onStarted() override;

private:
    Sequence NDly();
    Sequence RDlay();
    Sequence HDly();

    // The hurdle variants under the second child of `holder` (a start point or a road piece), the
    // holder named by `site`; null, with a scene data fault, when it has no second child.
    SceneObject* hurdleVariants(const SceneObject* holder, const std::string& site) const;
    void showHurdle(const SceneObject* holder, const std::string& site, int variant) const;
    void setPlayerDrag(float drag) const;
    void chooseControl(std::int32_t stored, MobileControllerType type);

    std::int32_t i = 0;               // road pieces laid so far
    std::int32_t Startpointindex = 0; // the chosen start point
    std::int32_t hurdleindex = 0;     // the chosen hurdle variant
};

} // namespace patrol
