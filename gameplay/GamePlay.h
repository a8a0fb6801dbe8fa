#pragma once

#include "platform/components/AudioSource.h"
#include "platform/object/Component.h"
#include "platform/object/SingleInstance.h"

#include <cstdint>
#include <string>
#include <vector>

namespace patrol {

class VehicleController;

// The gameplay scene's controller and the registry of its scene references: it sets the level up,
// plays the level's opening cut-scene and hands control to the officer on foot or to the car,
// applies the stored driving-control choice every frame, closes and completes the level, and runs
// the fail, pause and exit panels. The car's and the officer's sequences reach every camera,
// canvas, cut-scene and marker of the scene through `instance`.
class GamePlay : public Component {
public:
    static const ComponentType& componentType();

    static inline SingleInstance<GamePlay> instance;

    using Objects = std::vector<Handle<SceneObject>>;

    // Editor-set, in declared order. Markers are objects used only for their position and rotation.
    Objects Car_in;                 // get-in animation set
    Objects Car_out;                // get-out animation set
    Objects Cam_in_out;             // camera of the get-in and get-out animations
    Objects cutSceen;               // cut-scenes; each plays while shown
    Objects mengo;                  // hidden when level 3 closes
    Objects playerEndpos;           // per level: where a stopped vehicle is pulled to (markers)
    Objects Navcanvas;              // navigation canvases
    Objects Navcar;                 // navigation target objects
    Objects SkipButton;             // per level: the cut-scene skip button
    Objects players;                // the selectable vehicles, one per vehicle index
    Objects Levels;                 // per level: the level's root; its length is the number of levels
    Objects policemenstartpostion;  // per level: start point of the officer on foot (markers)
    Objects PlayerStartPostion;     // per level: start point of the vehicle (markers)
    Objects policemen_EndPostion;   // where the sequences put the officer (markers)
    Objects particals;              // marker effects of the trigger points
    Objects lvlthings;              // per level: the level's playable content
    Objects cp;                     // checkpoints
    Handle<SceneObject> Drvcaanvas; // the vehicle package's driving-controls canvas
    Handle<SceneObject> PoliceLight;
    Handle<SceneObject> gplaymBiton;  // shown while the music is on
    Handle<SceneObject> tru;          // shown by the second chase collision
    Handle<SceneObject> thefatckcar;  // the thieves' attacking car
    Handle<SceneObject> carthefs;     // the car thieves of level 7
    Handle<SceneObject> Crpospicmen;  // marker: the vehicle's place in the pick-up scene
    Handle<SceneObject> UI;           // the gameplay interface
    Handle<SceneObject> picmen;       // bystander figure
    Handle<SceneObject> barrior;      // barrier with an animator
    Handle<SceneObject> gplaymBiton1; // shown while the music is off
    Handle<SceneObject> cAMMAN;       // camera of the pick-up scene
    Handle<SceneObject> Pickman;      // walking figure of the pick-up scene
    Handle<SceneObject> mrn;          // shown when the officer leaves the car in some sequences
    Handle<SceneObject> T_pose;       // the driver figure seated in the vehicle
    Handle<SceneObject> drvcamra;     // the vehicle package's chase camera
    Handle<SceneObject> blackpanel;   // full-screen black overlay
    Handle<SceneObject> StartButton;  // engine start button
    Handle<SceneObject> Ui;           // driving interface shown after the engine start
    Handle<SceneObject> CompletePanel;
    Handle<SceneObject> Failpanel;
    Handle<SceneObject> Pausepanel;
    Handle<SceneObject> loading;      // loading overlay
    Handle<SceneObject> Victery;      // victory banner
    std::int32_t levelIndex = 0;      // the level number, copied when the scene starts
    Handle<AudioSource> Police_Sound; // siren
    Handle<AudioSource> Gamplay_Music;
    std::int32_t clight = 0; // police light: 0 off, 1 on

    // Bound to controls, called by delayed calls or by the car's sequences.
    void Skiplate();
    void Skip();
    void Skip_off();
    void Eingen();
    void Policlight();
    void fail();
    void pause();
    void resume();
    void Home();
    void Next();
    void Restart();
    void GameMMusic();
    void GameMMusic1();
    void count();
    void Complete();

    // The chosen vehicle (`players` at the vehicle index) and its controller; null, with a scene
    // data fault logged, when the scene lacks them.
    SceneObject* chosenVehicle() const;
    VehicleController* chosenVehicleController() const;

    // The progress counter and the closing latch, for the timeline and tests.
    std::int32_t progress() const { return mee; }
    bool closing() const { return me != 0; }

protected:
    void onCreated() override;
    void onStarted() override;
    void onFrameUpdate() override;

private:
    // The opening cut-scene, then the level's switch to the officer or the car.
    Sequence Level();
    // Hides the cut-scene, shows the level's content and hands over control.
    void endOpening(bool fromSkip);
    // Starts the level's closing sequence once, when the progress counter reaches its target.
    void checkClosing();
    // The banners of play, and the banners and interstitial of the end and pause panels.
    void makePlayAdSet();
    void makeEndPanelAdSet();

    // The closing sequence of a level closed by its progress counter.
    Sequence Dly(int level);
    // Victory banner, complete panel, the end-panel ads and the stored progress key.
    Sequence Comp();
    Sequence leaveThroughInterstitial(std::string scene);
    Sequence NDly();

    // Where Home, and Next after the last level, lead.
    static constexpr const char* menuScene = "ManiMenu";

    std::int32_t me = 0;  // closing latch: 1 once the closing sequence has begun
    std::int32_t mee = 0; // progress counter
    // Set by Home, Next and Restart: once the loading overlay is up the scene is on its way out,
    // and Skip must not stop the sequence that takes it there.
    bool m_leaving = false;
};

} // namespace patrol
