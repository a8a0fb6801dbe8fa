/*
 * Takes a level from its set-up to the moment the player has control. onCreated applies device and
 * sound settings; onStarted places the vehicle and the officer and starts Level, which plays the
 * cut-scene chosen by the openings table. Both ways out of the cut-scene, its time running out and
 * Skip, meet in endOpening, which reads the same table row to give control to the car or the
 * officer. Beside all this, onFrameUpdate applies the stored control choice and looks for the
 * level's closing.
 */
#include "gameplay/GamePlay.h"

#include "ads/AdRequests.h"
#include "frontend/LevelSelection.h"
#include "frontend/VehicleSelectionN.h"
#include "gameplay/ThirdPPerson.h"
#include "kits/vehicle/MobileControllerType.h"
#include "kits/vehicle/VehicleController.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Audio.h"
#include "platform/services/Device.h"
#include "platform/services/PreferenceStore.h"

#include <array>

namespace patrol {

namespace {

// What a level's driving switch shows besides the chase camera and the driving controls.
enum class DrivingExtras { None, CarThieves, ThirdNavigation };

// A level's opening: its cut-scene, how long it plays, and who takes control after it.
struct Opening {
    // A position in cutSceen; the highest one used here is 15, which fits the atLeast(16) declared
    // for that list.
    int cutScene;
    double seconds;
    bool driving;
    DrivingExtras extras = DrivingExtras::None;
};

// Levels 3, 7 and 9 start at the wheel, the others on foot. The cut-scenes 4, 6, 8, 9, 12 and 13
// belong to the closing and ambush sequences.
constexpr std::array<Opening, 10> openings{{
    {0, 42, false},
    {1, 23, false},
    {2, 60, false},
    {3, 50, true},
    {5, 45, false},
    {7, 26, false},
    {10, 20, false},
    {11, 28, true, DrivingExtras::CarThieves},
    {14, 22, false},
    {15, 32, true, DrivingExtras::ThirdNavigation},
}};

// Row n belongs to level n, so the table's order matters. A level outside 0 to 9 gives null, which
// Level and endOpening report as a scene fault before they change anything.
const Opening* openingOf(int level) {
    if (level < 0 || level >= static_cast<int>(openings.size())) return nullptr;
    return &openings[static_cast<std::size_t>(level)];
}

} // namespace

// The lists tied to Levels by sameLengthAs go by level number and must keep its order. The minimum
// of 3 for Navcanvas and Navcar covers position 2, which level 9's opening shows. The players list
// shares the name "vehicles" with the vehicle screen's list, since both are read at the same
// _index.
const ComponentType& GamePlay::componentType() {
    using G = GamePlay;
    static const ComponentType type =
        TypeBuilder<G>("GamePlay")
            .summary("The gameplay scene's controller: sets the level up, plays its opening cut-scene, hands "
                     "control to the officer or the car, closes and completes the level, and runs the fail, "
                     "pause and exit panels.")
            .loadsScene(menuScene)
            .field("Car_in", &G::Car_in)
            .atLeast(1)
            .field("Car_out", &G::Car_out)
            .atLeast(1)
            .field("Cam_in_out", &G::Cam_in_out)
            .atLeast(1)
            .field("cutSceen", &G::cutSceen)
            .atLeast(16)
            .field("mengo", &G::mengo)
            .atLeast(2)
            .field("playerEndpos", &G::playerEndpos)
            .atLeast(10)
            .sameLengthAs("Levels")
            .field("Navcanvas", &G::Navcanvas)
            .atLeast(3)
            .field("Navcar", &G::Navcar)
            .atLeast(3)
            .field("SkipButton", &G::SkipButton)
            .atLeast(10)
            .sameLengthAs("Levels")
            .field("players", &G::players)
            .atLeast(1)
            .sharedList("vehicles")
            .field("Levels", &G::Levels)
            .atLeast(10)
            .field("policemenstartpostion", &G::policemenstartpostion)
            .atLeast(10)
            .sameLengthAs("Levels")
            .field("PlayerStartPostion", &G::PlayerStartPostion)
            .atLeast(10)
            .sameLengthAs("Levels")
            .field("policemen_EndPostion", &G::policemen_EndPostion)
            .atLeast(9)
            .field("particals", &G::particals)
            .atLeast(15)
            .field("lvlthings", &G::lvlthings)
            .atLeast(10)
            .sameLengthAs("Levels")
            .field("cp", &G::cp)
            .atLeast(22)
            .field("Drvcaanvas", &G::Drvcaanvas)
            .required()
            .field("PoliceLight", &G::PoliceLight)
            .required()
            .field("gplaymBiton", &G::gplaymBiton)
            .required()
            .field("tru", &G::tru)
            .required()
            .field("thefatckcar", &G::thefatckcar)
            .required()
            .field("carthefs", &G::carthefs)
            .required()
            .field("Crpospicmen", &G::Crpospicmen)
            .required()
            .field("UI", &G::UI)
            .required()
            .field("picmen", &G::picmen)
            .required()
            .field("barrior", &G::barrior)
            .required()
            .field("gplaymBiton1", &G::gplaymBiton1)
            .required()
            .field("cAMMAN", &G::cAMMAN)
            .required()
            .field("Pickman", &G::Pickman)
            .required()
            .field("mrn", &G::mrn)
            .required()
            .field("T_pose", &G::T_pose)
            .required()
            .field("drvcamra", &G::drvcamra)
            .required()
            .field("blackpanel", &G::blackpanel)
            .required()
            .field("StartButton", &G::StartButton)
            .required()
            .field("Ui", &G::Ui)
            .required()
            .field("CompletePanel", &G::CompletePanel)
            .required()
            .field("Failpanel", &G::Failpanel)
            .required()
            .field("Pausepanel", &G::Pausepanel)
            .required()
            .field("loading", &G::loading)
            .required()
            .field("Victery", &G::Victery)
            .required()
            .field("levelIndex", &G::levelIndex)
            .field("Police_Sound", &G::Police_Sound)
            .required()
            .field("Gamplay_Music", &G::Gamplay_Music)
            .required()
            .field("clight", &G::clight)
            .operation("Skiplate", &G::Skiplate)
            .operation("Skip", &G::Skip)
            .operation("Skip_off", &G::Skip_off)
            .operation("Eingen", &G::Eingen)
            .operation("Policlight", &G::Policlight)
            .operation("fail", &G::fail)
            .operation("pause", &G::pause)
            .operation("resume", &G::resume)
            .operation("Home", &G::Home)
            .operation("Next", &G::Next)
            .operation("Restart", &G::Restart)
            .operation("GameMMusic", &G::GameMMusic)
            .operation("GameMMusic1", &G::GameMMusic1)
            .operation("count", &G::count)
            .operation("Complete", &G::Complete)
            .build();
    return type;
}

SceneObject* GamePlay::chosenVehicle() const {
    return at(players, VehicleSelectionN::_index);
}

VehicleController* GamePlay::chosenVehicleController() const {
    SceneObject* vehicle = chosenVehicle();
    if (!vehicle) return nullptr;
    if (auto* controller = vehicle->getComponent<VehicleController>()) return controller;
    reportSceneFault("players.VehicleController", VehicleSelectionN::_index);
    return nullptr;
}

void GamePlay::onCreated() {
    makePlayAdSet();
    instance.claim(*this);

    // Three separate tests: exactly 2050 MB and exactly 5000 MB keep the engine's level.
    Device& device = runtime().device();
    const int memory = device.systemMemoryMB();
    if (memory > 5000) device.setGraphicsQuality(1);
    if (memory > 2050 && memory <= 4999) device.setGraphicsQuality(0);
    if (memory < 2050) device.setGraphicsQuality(0);

    PreferenceStore& preferences = runtime().preferences();
    runtime().audio().setMasterVolume(preferences.getFloat("Volume"));
    const float musicVolume = preferences.getFloat("musicVolume");
    if (AudioSource* music = ref(Gamplay_Music)) music->volume = musicVolume;
    // The music buttons show the stored state from the first frame, not the scene's.
    if (musicVolume > 0.0f) {
        show(gplaymBiton);
        hide(gplaymBiton1);
    } else {
        hide(gplaymBiton);
        show(gplaymBiton1);
    }
}

void GamePlay::onStarted() {
    hide(drvcamra);
    levelIndex = LevelSelection::LevelNo;
    if (SceneObject* vehicle = chosenVehicle())
        if (SceneObject* start = at(PlayerStartPostion, levelIndex)) {
            // The start pose is set before setActive below, so a vehicle that is inactive in the
            // scene first appears at its start point.
            vehicle->setPosition(start->position());
            vehicle->setRotation(start->rotation());
        }
    if (ThirdPPerson* holder = instanceOf(ThirdPPerson::instance))
        if (SceneObject* start = at(policemenstartpostion, levelIndex)) holder->placeOfficer(*start, true);
    show(Levels, LevelSelection::LevelNo);
    if (SceneObject* vehicle = chosenVehicle()) vehicle->setActive(true);
    startSequence("Level", Level());
    // The shortest opening, level 6's, lasts 20 s, so a button that turns up after 8 s still
    // leaves time to skip in each level.
    invoke("Skiplate", 8);
}

void GamePlay::Skiplate() {
    show(SkipButton, LevelSelection::LevelNo);
}

// Goes through the whole list rather than the current level's entry, so it also clears a button
// left visible in the scene data.
void GamePlay::Skip_off() {
    for (int position = 0; position < static_cast<int>(SkipButton.size()); ++position)
        hide(SkipButton, position);
}

Sequence GamePlay::Level() {
    const Opening* opening = openingOf(levelIndex);
    if (!opening) {
        reportSceneFault("levelIndex", levelIndex);
        co_return;
    }
    // Keeps the car's controller off during the cut-scene. endOpening turns it back on only for
    // openings that end at the wheel; after the others it leaves it off.
    if (VehicleController* controller = chosenVehicleController()) controller->setEnabled(false);
    if (ThirdPPerson* holder = instanceOf(ThirdPPerson::instance)) {
        holder->hide(holder->uicanvas);
        // Level 0's opening leaves the on-foot controls up.
        if (levelIndex != 0) holder->hide(holder->Canvas);
    }
    show(cutSceen, opening->cutScene);
    co_await waitSeconds(opening->seconds);
    endOpening(/*fromSkip=*/false);
}

void GamePlay::Skip() {
    if (m_leaving) return;
    // Ends Level while it is still waiting; left running, it would call endOpening a second time
    // when the cut-scene's time is up. The call stops this component's other sequences as well,
    // hence the test on m_leaving first.
    stopAllSequences();
    endOpening(/*fromSkip=*/true);
}

void GamePlay::endOpening(bool fromSkip) {
    const Opening* opening = openingOf(levelIndex);
    if (!opening) {
        reportSceneFault("levelIndex", levelIndex);
        return;
    }
    hide(cutSceen, opening->cutScene);
    show(lvlthings, LevelSelection::LevelNo);
    // Only a fully played level 0 opening hides the chase camera here; a skipped one leaves it as
    // it is.
    if (levelIndex == 0 && !fromSkip) hide(drvcamra);
    ThirdPPerson* holder = instanceOf(ThirdPPerson::instance);
    if (holder) holder->hide(holder->panel);
    // Level 3 gets just the camera, controls and driver figure; level 7 adds carthefs, and level 9
    // adds the third navigation canvas and its target.
    if (opening->driving) {
        show(drvcamra);
        show(Drvcaanvas);
        switch (opening->extras) {
        case DrivingExtras::None:
            break;
        case DrivingExtras::CarThieves:
            show(carthefs);
            break;
        case DrivingExtras::ThirdNavigation:
            show(Navcanvas, 2);
            show(Navcar, 2);
            break;
        }
        show(T_pose);
        if (VehicleController* controller = chosenVehicleController()) controller->setEnabled(true);
    } else if (holder) {
        // Both PlayerChacter entries go on together, and level 5's closing in Dly hides the same
        // two. Without a ThirdPPerson instance this branch is passed over, but the skip buttons
        // are still hidden below.
        holder->show(holder->Canvas);
        holder->show(holder->FPSCAmra);
        holder->show(holder->PlayerChacter, 0);
        holder->show(holder->PlayerChacter, 1);
        holder->show(holder->uicanvas);
    }
    // Needed after a full play too, since Skiplate has put the button up by then.
    Skip_off();
}

// Reading the store each frame lets a changed control choice take effect without any signal from
// the code that stored it.
void GamePlay::onFrameUpdate() {
    // Several choices stored as 1: the last one set wins; none: the type stays as it is.
    const PreferenceStore& preferences = runtime().preferences();
    if (preferences.getInt("Touch") == 1) setMobileControllerType(MobileControllerType::TouchScreen);
    if (preferences.getInt("Tilt") == 1) setMobileControllerType(MobileControllerType::Gyro);
    // Being last, this test outranks the other two: Touch and Steering both at 1 end with
    // SteeringWheel.
    if (preferences.getInt("Steering") == 1) setMobileControllerType(MobileControllerType::SteeringWheel);
    // Called every frame because a level closes only when a frame sees the counter exactly at its
    // target, which is 3 for level 0.
    checkClosing();
}

void GamePlay::Eingen() {
    hide(StartButton);
    show(Ui);
}

// Flips the light and the siren together, with clight recording which way to go. As clight is also
// a scene field, its starting value decides what the first press does: 0 turns both on. A value
// other than 0 or 1 leaves everything as it is.
void GamePlay::Policlight() {
    if (clight == 1) {
        hide(PoliceLight);
        if (AudioSource* siren = ref(Police_Sound)) siren->pause();
        clight = 0;
    } else if (clight == 0) {
        show(PoliceLight);
        if (AudioSource* siren = ref(Police_Sound)) siren->play();
        clight = 1;
    }
}

} // namespace patrol
