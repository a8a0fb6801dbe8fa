/*
 * Runs the gameplay scene from its opening cut-scene to the handover of control, and checks the
 * settings applied on the way. GameplayScene opens a level with a chosen vehicle, and at() moves
 * on to a time counted from that opening, so the times within a test must rise. The opening is a
 * chain of delayed steps: a skip button at 8 s, then the end of the cut-scene, which gives the
 * player either the car or the officer on foot. Skip brings that handover forward. Graphics
 * quality, volumes and the control type come from the device and the preference store.
 */
#include "frontend/PreferenceKeys.h"
#include "kits/vehicle/MobileControllerType.h"
#include "kits/vehicle/VehicleController.h"
#include "support/GameplayScene.h"

namespace patrol::test {
namespace {

using GamePlayStart = GameplayScene;

TEST_F(GamePlayStart, PlacesTheChosenVehicleAndTheOfficerOnTheLevelsMarkersAndShowsTheLevel) {
    open(3, 2);
    engine().step();
    SceneObject& vehicle = object("Vehicle2");
    EXPECT_TRUE(vehicle.activeSelf());
    EXPECT_FALSE(object("Vehicle0").activeSelf()) << "only the chosen vehicle is shown";
    EXPECT_EQ(vehicle.position(), object("PlayerStartPostion3").position());
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_GT(std::abs(glm::dot(vehicle.rotation(), object("PlayerStartPostion3").rotation())), 1 - 1e-6f);
    EXPECT_EQ(object("Posman").position(), object("policemenstartpostion3").position());
    EXPECT_TRUE(shown("Levels3"));
    EXPECT_EQ(game().levelIndex, 3);
    // The driving camera belongs to the handover, which is still far off after a single step.
    EXPECT_FALSE(shown("drvcamra"));
}

struct MemoryCase {
    int megabytes;
    int quality; // the headless device starts at 2
};
void PrintTo(const MemoryCase& c, std::ostream* out) {
    *out << c.megabytes << " MB";
}

class QualityByMemory : public GameplayScene, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(QualityByMemory, ExactlyTheThresholdsKeepTheEnginesLevel) {
    HeadlessDevice::Settings device;
    device.systemMemoryMB = GetParam().megabytes;
    open(0, 0, device);
    EXPECT_EQ(engine().device().graphicsQuality(), GetParam().quality);
}

// The two thresholds are gaps, not edges: 2050 and 5000 themselves leave the starting level 2
// alone. The other values up to 4999 give level 0, on both sides of 2050, and 5001 gives level 1.
INSTANTIATE_TEST_SUITE_P(Thresholds, QualityByMemory,
                         ::testing::Values(MemoryCase{2049, 0}, MemoryCase{2050, 2}, MemoryCase{2051, 0},
                                           MemoryCase{4999, 0}, MemoryCase{5000, 2}, MemoryCase{5001, 1}));

// The opening of every level: which cut-scene plays for how long, and who gets control after it.
struct OpeningCase {
    int level;
    // Differs from the level number from level 4 on: level 4 plays cut-scene 5 and level 9 plays
    // 15.
    int cutScene;
    double seconds;
    // True hands over the car, false the officer on foot.
    bool driving;
    std::vector<const char*> extras; // shown with the driving switch
};
void PrintTo(const OpeningCase& c, std::ostream* out) {
    *out << "level " << c.level;
}

class Opening : public GameplayScene, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(Opening, PlaysTheCutSceneForItsTimeThenHandsOverControl) {
    const OpeningCase& c = GetParam();
    // Vehicle 1 is chosen here, so controller(1) is the one to watch.
    open(c.level, 1);
    const std::string cutScene = "cutSceen" + std::to_string(c.cutScene);
    const std::string content = "lvlthings" + std::to_string(c.level);
    const std::string skip = "SkipButton" + std::to_string(c.level);

    at(0.1);
    EXPECT_TRUE(shown(cutScene));
    EXPECT_FALSE(controller(1).enabled());
    EXPECT_FALSE(shown("uicanvas"));
    at(7.9);
    EXPECT_FALSE(shown(skip));
    at(8.1);
    EXPECT_TRUE(shown(skip)) << "the skip button comes at 8 s";

    // Brackets the handover by 0.1 s on either side; for level 3 the checks fall at 49.9 s and
    // 50.1 s. The shortest opening lasts 20 s, so this time is always later than the 8.1 s reached
    // above.
    at(c.seconds - 0.1);
    EXPECT_TRUE(shown(cutScene));
    EXPECT_FALSE(shown(content));
    at(c.seconds + 0.1);
    EXPECT_FALSE(shown(cutScene));
    EXPECT_TRUE(shown(content));
    EXPECT_FALSE(shown(skip));
    EXPECT_EQ(shown("drvcamra"), c.driving);
    EXPECT_EQ(shown("Drvcaanvas"), c.driving);
    EXPECT_EQ(shown("T_pose"), c.driving);
    EXPECT_EQ(controller(1).enabled(), c.driving);
    // The on-foot objects must be the exact opposite of the driving ones, so a handover that
    // enabled both sets would fail.
    for (const char* officer : {"Canvas", "FPSCAmra", "PlayerChacter0", "PlayerChacter1", "uicanvas"})
        EXPECT_EQ(shown(officer), !c.driving) << officer;
    for (const char* extra : c.extras)
        EXPECT_TRUE(shown(extra)) << extra;
    // The loop over extras only proves presence. These two lines also prove that the objects stay
    // hidden on the other levels.
    EXPECT_EQ(shown("carthefs"), c.level == 7);
    EXPECT_EQ(shown("Navcar2"), c.level == 9);
}

INSTANTIATE_TEST_SUITE_P(Levels, Opening,
                         ::testing::Values(OpeningCase{0, 0, 42, false, {}}, OpeningCase{1, 1, 23, false, {}},
                                           OpeningCase{2, 2, 60, false, {}}, OpeningCase{3, 3, 50, true, {}},
                                           OpeningCase{4, 5, 45, false, {}}, OpeningCase{5, 7, 26, false, {}},
                                           OpeningCase{6, 10, 20, false, {}},
                                           OpeningCase{7, 11, 28, true, {"carthefs"}},
                                           OpeningCase{8, 14, 22, false, {}},
                                           OpeningCase{9, 15, 32, true, {"Navcanvas2", "Navcar2"}}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(GamePlayStart, OnlyLevelZerosOpeningLeavesTheOnFootControlsUp) {
    for (const int level : {0, 1}) {
        open(level);
        // Shown by hand just after opening, so the check one second later tells whether the
        // opening hides it: level 1 does, level 0 does not.
        object("Canvas").setActive(true);
        at(1);
        EXPECT_EQ(shown("Canvas"), level == 0) << "level " << level;
    }
}

TEST_F(GamePlayStart, SkipAtTenSecondsOnLevelThreeHandsTheCarOverOnceAndAtOnce) {
    open(3);
    at(10);
    ASSERT_TRUE(shown("SkipButton3"));
    game().Skip();
    EXPECT_TRUE(controller(0).enabled());
    EXPECT_TRUE(shown("lvlthings3"));
    EXPECT_FALSE(shown("cutSceen3"));
    EXPECT_FALSE(shown("SkipButton3"));
    // Were the pending handover still there, it would show the level's content again at 50 s.
    object("lvlthings3").setActive(false);
    // Past the 50 s at which the unskipped opening would have ended.
    at(55);
    EXPECT_FALSE(shown("lvlthings3"));
}

TEST_F(GamePlayStart, TheDelayedSkipButtonComesAt8SecondsEvenAfterASkip) {
    open(1);
    at(2);
    // Skipping drops the pending handover but not the call that shows the skip button, so the
    // button still appears 6 s after the skip.
    game().Skip();
    at(8.1);
    EXPECT_TRUE(shown("SkipButton1"));
}

TEST_F(GamePlayStart, TheLastStoredControlChoiceWinsEveryFrame) {
    open(0);
    PreferenceStore& preferences = engine().preferences();
    preferences.setInt("Touch", 1);
    preferences.setInt("Steering", 1);
    // Matches neither stored key, so the change to the steering wheel must come from the step.
    // With "Touch" and "Steering" both at 1, steering wins.
    setMobileControllerType(MobileControllerType::Gyro);
    engine().step();
    EXPECT_EQ(mobileControllerType(), MobileControllerType::SteeringWheel);
    preferences.setInt("Touch", 0);
    preferences.setInt("Steering", 0);
    setMobileControllerType(MobileControllerType::Gyro);
    engine().step();
    EXPECT_EQ(mobileControllerType(), MobileControllerType::Gyro) << "no choice stored leaves the type alone";
}

TEST_F(GamePlayStart, ThePoliceLightTogglesAndFollowsItsFlagAfterASequenceHidIt) {
    open(3);
    AudioSource& siren = *object("Police_Sound").getComponent<AudioSource>();
    game().Policlight();
    EXPECT_TRUE(shown("PoliceLight"));
    EXPECT_TRUE(siren.isPlaying());
    // A car sequence hides the light and pauses the siren behind the button's back.
    object("PoliceLight").setActive(false);
    siren.pause();
    // The light is hidden, yet clight still says on, so this press switches it off and leaves it
    // hidden. Had the press gone by what is visible, it would have shown the light.
    game().Policlight();
    EXPECT_FALSE(shown("PoliceLight"));
    EXPECT_EQ(game().clight, 0);
    game().Policlight();
    EXPECT_TRUE(shown("PoliceLight"));
    EXPECT_TRUE(siren.isPlaying());
    game().clight = 5;
    game().Policlight();
    EXPECT_TRUE(shown("PoliceLight")) << "an unknown state does nothing";
}

TEST_F(GamePlayStart, StoredVolumesApplyAtSetUpAndAbsentOnesAreSilent) {
    open(0);
    EXPECT_EQ(engine().audio().masterVolume(), 0.0f);
    EXPECT_EQ(object("Gamplay_Music").getComponent<AudioSource>()->volume, 0.0f);
    engine().preferences().setFloat("Volume", 0.4f);
    engine().preferences().setFloat("musicVolume", 0.7f);
    // The volumes are read while the scene is set up, so the scene is loaded again to pick up the
    // values just stored.
    engine().loadSceneNow("Gameplay");
    EXPECT_EQ(engine().audio().masterVolume(), 0.4f);
    EXPECT_EQ(object("Gamplay_Music").getComponent<AudioSource>()->volume, 0.7f);
}

TEST_F(GamePlayStart, AMissingLevelIsAFaultAndNoCrash) {
    open(12);
    // Lets a second of frames run, so the missing level is met during play as well as during
    // set-up. The report must name levelIndex as the field at fault.
    at(1);
    EXPECT_NE(world->faults().find("scene data fault"), std::string::npos);
    EXPECT_NE(world->faults().find("levelIndex"), std::string::npos);
}

} // namespace
} // namespace patrol::test
