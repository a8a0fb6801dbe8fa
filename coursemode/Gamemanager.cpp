/*
 * Runs a course from building to exit. onStarted shows the level and vehicle picked on earlier
 * screens, whose static indices select entries in the parallel lists throughout. The player then
 * builds: Startpointfunction stores the start point, Hurdlesfunction stores the hurdle variant and
 * needs that start point, and each call of Levels lays the next road piece with that variant.
 * LetsPlay swaps the building view for the driving one. Panels answer failing, pausing and
 * completing, and the exits load a scene, mostly after a three-second loading screen.
 */
#include "coursemode/Gamemanager.h"

#include "frontend/LevelSelection.h"
#include "frontend/PreferenceKeys.h"
#include "frontend/VehicleSelectionN.h"
#include "kits/vehicle/ChaseCamera.h"
#include "platform/components/Rigidbody.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Audio.h"
#include "platform/services/Log.h"
#include "platform/services/PreferenceStore.h"

#include <array>
#include <string>

namespace patrol {

namespace {

constexpr const char* levelScene = "LevelSelection";
constexpr const char* menuScene = "MainManu";

// How many hurdle props a start point clears before a hurdle is put there.
constexpr int clearedHurdleProps = 6;

// The reward of one completed course level, in coins.
constexpr std::int32_t completionCoins = 500;

struct CameraRow {
    float distance; // m
    float height;   // m
};

// The chase camera per vehicle index; a vehicle without a row keeps the camera's scene values.
constexpr std::array<CameraRow, 4> cameraRows{{{3.4f, 1.2f}, {3.0f, 1.5f}, {2.75f, 1.0f}, {3.2f, 1.5f}}};

// Builds the label that the list lookups are given for their place, for example "Roads[2]".
std::string indexed(std::string_view name, int position) {
    return std::string(name) + "[" + std::to_string(position) + "]";
}

} // namespace

// The length rules tie together lists read with one index: the indicators with the vehicles, the
// per-level lists with levels, and Startpoints with Startpoint. At least three panels are needed
// because Fail, Pause and Complete show entries 0, 1 and 2.
const ComponentType& Gamemanager::componentType() {
    static const ComponentType type =
        TypeBuilder<Gamemanager>("Gamemanager")
            .summary("The course mode's controller: the course set up press by press, driven, paid 500 coins "
                     "when completed, and its panels and exits.")
            .loadsScene(levelScene)
            .loadsScene(menuScene)
            .field("Caspostion", &Gamemanager::Caspostion)
            .field("sound0", &Gamemanager::sound0)
            .required()
            .field("sound1", &Gamemanager::sound1)
            .required()
            .field("sound2", &Gamemanager::sound2)
            .required()
            .field("rightindicator", &Gamemanager::rightindicator)
            .sameLengthAs("Player")
            .field("leftindicator", &Gamemanager::leftindicator)
            .sameLengthAs("Player")
            .field("TotalCoins", &Gamemanager::TotalCoins)
            .required()
            .field("CreateButton", &Gamemanager::CreateButton)
            .required()
            .field("StartCamera", &Gamemanager::StartCamera)
            .required()
            .field("loding", &Gamemanager::loding)
            .required()
            .field("Gameplaybuttons", &Gamemanager::Gameplaybuttons)
            .required()
            .field("DrvCam", &Gamemanager::DrvCam)
            .required()
            .field("panels", &Gamemanager::panels)
            .atLeast(3)
            .field("levels", &Gamemanager::levels)
            .field("Player", &Gamemanager::Player)
            .sharedList("vehicles")
            .field("LevelRange", &Gamemanager::LevelRange)
            .sameLengthAs("levels")
            .field("Finishpoint", &Gamemanager::Finishpoint)
            .sameLengthAs("levels")
            .field("Startpoint", &Gamemanager::Startpoint)
            .field("Driverman", &Gamemanager::Driverman)
            .field("Roads", &Gamemanager::Roads)
            .sameLengthAs("levels")
            .field("Startpoints", &Gamemanager::Startpoints)
            .sameLengthAs("Startpoint")
            .field("LockButtons", &Gamemanager::LockButtons)
            .sameLengthAs("levels")
            .operation("mans", &Gamemanager::mans)
            .operation("Startpointfunction", &Gamemanager::Startpointfunction)
            .operation("Hurdlesfunction", &Gamemanager::Hurdlesfunction)
            .operation("Levels", &Gamemanager::Levels)
            .operation("LetsPlay", &Gamemanager::LetsPlay)
            .operation("RaceUp", &Gamemanager::RaceUp)
            .operation("RaceDown", &Gamemanager::RaceDown)
            .operation("RI", &Gamemanager::RI)
            .operation("LI", &Gamemanager::LI)
            .operation("indicatoroff", &Gamemanager::indicatoroff)
            .operation("steeering", &Gamemanager::steeering)
            .operation("Bouttons", &Gamemanager::Bouttons)
            .operation("Titlt", &Gamemanager::Titlt)
            .operation("SoundChanger", &Gamemanager::SoundChanger)
            .operation("Fail", &Gamemanager::Fail)
            .operation("Pause", &Gamemanager::Pause)
            .operation("Resume", &Gamemanager::Resume)
            .operation("HAP", &Gamemanager::HAP)
            .operation("Complete", &Gamemanager::Complete)
            .operation("Next", &Gamemanager::Next)
            .operation("Restart", &Gamemanager::Restart)
            .operation("Home", &Gamemanager::Home)
            .operation("levelscene", &Gamemanager::levelscene)
            .build();
    return type;
}

void Gamemanager::onStarted() {
    // Must precede SoundChanger, which then plays sound0 and leaves the counter at 2 for the next
    // press.
    Caspostion = 1;
    runtime().setTimeScale(1.0f);
    SoundChanger();
    hide(DrvCam);
    show(StartCamera);
    hide(Gameplaybuttons);
    const int vehicle = VehicleSelectionN::_index;
    // The index comes from another screen, so it is checked before it reaches the array. Vehicle
    // 2, for example, gets a distance of 2.75 m and a height of 1 m.
    if (vehicle >= 0 && static_cast<std::size_t>(vehicle) < cameraRows.size())
        if (auto* camera = requireComponent<ChaseCamera>(ref(DrvCam), "DrvCam")) {
            camera->distance = cameraRows[static_cast<std::size_t>(vehicle)].distance;
            camera->height = cameraRows[static_cast<std::size_t>(vehicle)].height;
        }
    show(levels, LevelSelection::LevelNo);
    show(Player, vehicle);
}

// Hides every figure before showing the chosen one, so an earlier choice does not stay visible
// beside it.
void Gamemanager::mans(int driver) {
    for (int figure = 0; figure < static_cast<int>(Driverman.size()); ++figure)
        hide(Driverman, figure);
    show(Driverman, driver);
}

// The stored index is what Hurdlesfunction works on, so a start point has to be chosen before its
// hurdle.
void Gamemanager::Startpointfunction(int sp) {
    Startpointindex = sp;
    for (int point = 0; point < static_cast<int>(Startpoint.size()); ++point)
        hide(Startpoint, point);
    show(Startpoint, sp);
}

// Keeps the variant for the road pieces laid later by Levels, and applies it at once to the start
// point. Clearing comes before showing, so a variant that is itself among the cleared props still
// ends up visible.
void Gamemanager::Hurdlesfunction(int hp) {
    hurdleindex = hp;
    if (Hurdlessetting* props = element(Startpoints, Startpointindex)) {
        const std::string site = indexed("Startpoints", Startpointindex) + ".Hurdleprop";
        for (int prop = 0; prop < clearedHurdleProps; ++prop)
            if (SceneObject* hurdle = at(props->Hurdleprop, prop, site)) hurdle->setActive(false);
    }
    showHurdle(at(Startpoint, Startpointindex), indexed("Startpoint", Startpointindex), hp);
}

// One call handles one road piece. With a range of 3 and i at 0, the first two calls show pieces 0
// and 1 with their hurdles and advance i to 2; the third shows the finish point, the hurdle on
// piece 2 and CreateButton. That last step leaves i alone, so calling again repeats it. A level
// without a range does nothing.
void Gamemanager::Levels() {
    const int n = LevelSelection::LevelNo;
    const std::int32_t* range = element(LevelRange, n);
    if (!range) return;
    const std::string roadSite = indexed("Roads", n) + ".LevelRoad";
    const ButtonSetting* road = element(Roads, n);
    SceneObject* piece = road ? at(road->LevelRoad, i, roadSite) : nullptr;
    if (i == *range - 1) {
        show(Finishpoint, n);
        showHurdle(piece, indexed(roadSite, i), hurdleindex);
        show(CreateButton);
        return;
    }
    runtime().log().info(std::to_string(n));
    if (piece) {
        piece->setActive(true);
        showHurdle(piece, indexed(roadSite, i), hurdleindex);
    }
    if (const RoadSetting* locks = element(LockButtons, n)) {
        const std::string lockSite = indexed("LockButtons", n) + ".LevelButtons";
        // All the lock objects are switched on again before the one for the next piece is switched
        // off, so a single step is open at a time. After piece 0 that is entry 1.
        for (int lock = 0; lock < *range; ++lock)
            if (SceneObject* button = at(locks->LevelButtons, lock, lockSite)) button->setActive(true);
        if (SceneObject* next = at(locks->LevelButtons, i + 1, lockSite)) next->setActive(false);
    }
    ++i;
}

// Reverses the camera and button state set by onStarted, hiding the building camera before the
// driving one appears.
void Gamemanager::LetsPlay() {
    hide(StartCamera);
    show(Gameplaybuttons);
    show(DrvCam);
}

// Drag of 2 is forty times the value RaceDown sets, so the vehicle loses speed quickly. It stays
// in force until RaceDown lowers it.
void Gamemanager::RaceUp() {
    setPlayerDrag(2.0f);
}

void Gamemanager::RaceDown() {
    setPlayerDrag(0.05f);
}

// Uses the vehicle's index, since each vehicle has its own indicator object. The left side is not
// touched; indicatoroff hides both.
void Gamemanager::RI() {
    show(rightindicator, VehicleSelectionN::_index);
}

void Gamemanager::LI() {
    show(leftindicator, VehicleSelectionN::_index);
}

void Gamemanager::indicatoroff() {
    hide(rightindicator, VehicleSelectionN::_index);
    hide(leftindicator, VehicleSelectionN::_index);
}

void Gamemanager::steeering() {
    chooseControl(0, MobileControllerType::SteeringWheel);
}

void Gamemanager::Bouttons() {
    chooseControl(1, MobileControllerType::TouchScreen);
}

void Gamemanager::Titlt() {
    chooseControl(2, MobileControllerType::Gyro);
}

// Caspostion is the one-based number of the track to play next. At 3 it plays sound2, pauses the
// other two and wraps to 3 % 3 + 1 = 1. A value outside 1 to 3 changes nothing.
void Gamemanager::SoundChanger() {
    if (Caspostion < 1 || Caspostion > 3) return;
    const int playing = Caspostion - 1;
    const std::array<const Handle<AudioSource>*, 3> tracks{&sound0, &sound1, &sound2};
    for (int track = 0; track < 3; ++track)
        if (AudioSource* source = ref(*tracks[static_cast<std::size_t>(track)])) {
            if (track == playing)
                source->play();
            else
                source->pause();
        }
    Caspostion = Caspostion % 3 + 1;
}

void Gamemanager::Fail() {
    show(panels, 0);
}

// The volume is the master one, so Resume and every exit below set it back to 1; otherwise leaving
// from the pause panel would keep the sound off.
void Gamemanager::Pause() {
    show(panels, 1);
    runtime().audio().setMasterVolume(0.0f);
}

void Gamemanager::Resume() {
    HAP();
    runtime().audio().setMasterVolume(1.0f);
}

void Gamemanager::HAP() {
    for (int panel = 0; panel < static_cast<int>(panels.size()); ++panel)
        hide(panels, panel);
}

// Marks the level as completed and adds the reward to the stored total, so 1200 becomes 1700,
// while the label shows just the 500 earned. Each call pays again, so it relies on being called
// once per run, as CourseContacts does with its bindings.
void Gamemanager::Complete() {
    show(panels, 2);
    PreferenceStore& store = runtime().preferences();
    store.setInt(levelKey(LevelSelection::LevelNo), 1);
    if (Label* reward = ref(TotalCoins)) reward->text = std::to_string(completionCoins);
    store.setInt("TotalCash", store.getInt("TotalCash") + completionCoins);
}

// The loading panel appears at once, and the sequence changes the scene three seconds later.
void Gamemanager::Next() {
    show(loding);
    startSequence("NDly", NDly());
    runtime().audio().setMasterVolume(1.0f);
}

void Gamemanager::Restart() {
    show(loding);
    startSequence("RDlay", RDlay());
    runtime().audio().setMasterVolume(1.0f);
}

void Gamemanager::Home() {
    runtime().audio().setMasterVolume(1.0f);
    show(loding);
    startSequence("HDly", HDly());
}

// Unlike the other exits, this one loads straight away, without the loading panel or the wait.
void Gamemanager::levelscene() {
    runtime().audio().setMasterVolume(1.0f);
    runtime().loadScene(levelScene);
}

Sequence Gamemanager::NDly() {
    co_await waitSeconds(3.0);
    // With five levels, index 3 moves on to 4 and reloads, and index 4 goes to level selection.
    // The static level number outlives the reload, and onStarted reads it to show the new level.
    if (LevelSelection::LevelNo < static_cast<int>(levels.size()) - 1) {
        ++LevelSelection::LevelNo;
        runtime().reloadScene();
    } else {
        runtime().loadScene(levelScene);
    }
}

Sequence Gamemanager::RDlay() {
    co_await waitSeconds(3.0);
    runtime().reloadScene();
}

Sequence Gamemanager::HDly() {
    co_await waitSeconds(3.0);
    runtime().loadScene(menuScene);
}

// The variants hang below the second child, index 1, of a road piece or start point. A null holder
// or one with fewer than two children gives null, which showHurdle takes as nothing to show.
SceneObject* Gamemanager::hurdleVariants(const SceneObject* holder, const std::string& site) const {
    if (!holder) return nullptr;
    SceneObject* const* second = element(holder->children(), 1, site + ".children");
    return second ? *second : nullptr;
}

// Switches one variant on and leaves its siblings as they are, so hiding an earlier choice is up
// to the caller.
void Gamemanager::showHurdle(const SceneObject* holder, const std::string& site, int variant) const {
    SceneObject* variants = hurdleVariants(holder, site);
    if (!variants) return;
    SceneObject* const* hurdle = element(variants->children(), variant, site + " hurdle variants");
    if (hurdle) (*hurdle)->setActive(true);
}

void Gamemanager::setPlayerDrag(float drag) const {
    const int vehicle = VehicleSelectionN::_index;
    if (auto* body = requireComponent<Rigidbody>(at(Player, vehicle), indexed("Player", vehicle)))
        body->drag = drag;
}

// Stores the choice and also applies it immediately. The stored numbers 0, 1 and 2 stand for
// wheel, touch and gyro; they persist in the preferences, so renumbering them would change the
// meaning of saved choices.
void Gamemanager::chooseControl(std::int32_t stored, MobileControllerType type) {
    runtime().preferences().setInt("MobileControl", stored);
    setMobileControllerType(type);
}

} // namespace patrol
