/*
 * Exercises the main menu through a whole front-end scene: stored preferences go in, the scene
 * opens, menu methods or sliders are operated, and the effects are read from the store, the audio,
 * the device and the visible panels. MainMenu gathers the readers, and each parameterised fixture
 * derived from it pairs with a struct that describes one case. Opening the scene a second time
 * within a test keeps the store, which is how persistence is checked. Some effects are immediate,
 * such as panel switches and volumes, while control indicators and coin labels are checked after a
 * further frame.
 */
#include "frontend/Maimenu.h"

#include "FrontEndWorld.h"
#include "frontend/VehicleSelectionN.h"
#include "kits/vehicle/MobileControllerType.h"
#include "platform/services/Audio.h"

namespace patrol::test {
namespace {

// The readers are public because the slider cases take their addresses, such as
// &MainMenu::masterVolume, outside the class.
class MainMenu : public FrontEndTest {
public:
    Maimenu& menu() { return component<Maimenu>("Menu"); }
    float soundValue() { return component<Slider>("Sound").value(); }
    float musicValue() { return component<Slider>("MusicSlider").value(); }
    float musicVolume() { return component<AudioSource>("MenuMusic").volume; }
    float masterVolume() { return tw.world.audio().masterVolume(); }
    bool clicked() { return component<AudioSource>("MenuClick").isPlaying(); }
};

struct StoredVolumes {
    const char* name;
    // With -1 the test writes none of the three keys, so the two stored volumes of that case are
    // ignored.
    int once; // -1: never written
    float volume, musicVolume;
    float expectedVolume, expectedMusic;
};
// GoogleTest finds this overload by argument type and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const StoredVolumes& c, std::ostream* out) {
    *out << c.name;
}

class MenuVolumes : public MainMenu, public ::testing::WithParamInterface<StoredVolumes> {};

TEST_P(MenuVolumes, CreationWritesTheFirstRunVolumesOnlyOnceThenAppliesWhatIsStored) {
    const StoredVolumes& stored = GetParam();
    if (stored.once >= 0) {
        store().setInt("Once", stored.once);
        store().setFloat("Volume", stored.volume);
        store().setFloat("musicVolume", stored.musicVolume);
    }
    // Differs from the expected volume of each case, so a match afterwards proves that opening the
    // menu set it.
    tw.world.audio().setMasterVolume(0.5f);
    open();
    EXPECT_EQ(store().getInt("Once"), 1);
    EXPECT_EQ(store().getFloat("Volume"), stored.expectedVolume);
    EXPECT_EQ(store().getFloat("musicVolume"), stored.expectedMusic);
    EXPECT_EQ(soundValue(), stored.expectedVolume);
    EXPECT_EQ(masterVolume(), stored.expectedVolume);
    EXPECT_EQ(musicValue(), stored.expectedMusic);
    EXPECT_EQ(musicVolume(), stored.expectedMusic);
}

// Only a marker of exactly 1 protects stored volumes: with 2, the stored 0.3 and 0.6 are both
// replaced by 1. The silenced run shows that a stored 0 is kept as a real choice and not mistaken
// for a missing value.
INSTANTIATE_TEST_SUITE_P(Runs, MenuVolumes,
                         ::testing::Values(StoredVolumes{"FreshInstall", -1, 0, 0, 1, 1},
                                           StoredVolumes{"LaterRun", 1, 0.3f, 0.6f, 0.3f, 0.6f},
                                           StoredVolumes{"LaterRunSilenced", 1, 0, 0, 0, 0},
                                           StoredVolumes{"MarkerNotOne", 2, 0.3f, 0.6f, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenu, FreshInstallShowsThePrivacyNoticeUntilAcceptedThenHomeAtOnce) {
    // Puts the pointer in the opposite state to the one a menu needs, so the checks after opening
    // can only pass if the menu releases it.
    tw.headless.device().setPointerLocked(true);
    tw.headless.device().setPointerVisible(false);
    open();
    EXPECT_TRUE(shown("Panels/P6"));
    EXPECT_FALSE(shown("Panels/P0"));
    EXPECT_FALSE(tw.headless.device().pointerLocked()) << "released when the menu starts";
    EXPECT_TRUE(tw.headless.device().pointerVisible());

    menu().Accept();
    EXPECT_EQ(store().getInt("privacy"), 1);
    EXPECT_FALSE(shown("Panels/P6"));
    EXPECT_TRUE(shown("Panels/P0"));

    // The same store is used again, so the acceptance saved under "privacy" must take the player
    // straight to the home panel.
    open();
    EXPECT_FALSE(shown("Panels/P6"));
    EXPECT_TRUE(shown("Panels/P0"));
}

// The sliders store what they show and apply it at once; the next scene reads it back.
struct VolumeSlider {
    const char* name;
    const char* slider;
    const char* key;
    // Reads the volume actually in effect, as opposed to the slider's position or the stored
    // number.
    float (MainMenu::*applied)();
};
void PrintTo(const VolumeSlider& c, std::ostream* out) {
    *out << c.name;
}

class MenuSliders : public MainMenu, public ::testing::WithParamInterface<VolumeSlider> {};

TEST_P(MenuSliders, MovingASliderStoresAndAppliesItsValueAndTheNextMenuStartsThere) {
    const VolumeSlider& slider = GetParam();
    open();
    // Goes through the slider's own setter, so the menu has to be listening for the change. The
    // value 0.25 is exact in binary, which lets the results be compared for equality.
    component<Slider>(slider.slider).setValue(0.25f);
    EXPECT_EQ(store().getFloat(slider.key), 0.25f);
    EXPECT_EQ((this->*slider.applied)(), 0.25f);
    EXPECT_FALSE(clicked()) << "sliders make no click";
    // Zero is the delicate value: the first opening stored 1 here, and the next one must read back
    // 0 without treating it as a first run.
    component<Slider>(slider.slider).setValue(0);
    EXPECT_EQ(store().getFloat(slider.key), 0.0f);

    open();
    EXPECT_EQ(component<Slider>(slider.slider).value(), 0.0f);
    EXPECT_EQ((this->*slider.applied)(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Sliders, MenuSliders,
                         ::testing::Values(VolumeSlider{"Sound", "Sound", "Volume", &MainMenu::masterVolume},
                                           VolumeSlider{"Music", "MusicSlider", "musicVolume",
                                                        &MainMenu::musicVolume}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sequence of control choices; the last one is what holds.
struct ControlChoices {
    const char* name;
    // Pressed in order within one scene, so a later choice has to clear the key that an earlier
    // one set.
    std::vector<void (Maimenu::*)()> presses;
    const char* chosenKey;
    // Index into the indicators array of the test: 0 is touch, 1 is tilt, 2 is steering.
    int indicator;
    MobileControllerType type;
};
void PrintTo(const ControlChoices& c, std::ostream* out) {
    *out << c.name;
}

class MenuControls : public MainMenu, public ::testing::WithParamInterface<ControlChoices> {};

TEST_P(MenuControls, TheLastChoiceHoldsTheOnlyKeyAndItsIndicatorShowsFromTheNextFrame) {
    const ControlChoices& choices = GetParam();
    open();
    for (auto press : choices.presses) {
        (menu().*press)();
        EXPECT_TRUE(clicked());
    }
    // After tilt and then touch, "Touch" must read 1 while "Tilt" and "Steering" read 0. The key
    // is turned into a std::string because comparing two const char pointers would compare
    // addresses, not text.
    for (const char* key : {"Touch", "Tilt", "Steering"})
        EXPECT_EQ(store().getInt(key), std::string(key) == choices.chosenKey ? 1 : 0) << key;
    EXPECT_EQ(mobileControllerType(), choices.type);
    EXPECT_TRUE(shown("Indicators/Touch")) << "unchanged until the next frame";

    // The press changes the keys and the control type at once, but the indicators only catch up
    // during a frame. Exactly one of the three may then be shown.
    frames(1);
    const char* indicators[] = {"Indicators/Touch", "Indicators/Tilt", "Indicators/Steering"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shown(indicators[i]), i == choices.indicator) << indicators[i];
}

INSTANTIATE_TEST_SUITE_P(
    Choices, MenuControls,
    ::testing::Values(
        ControlChoices{"Touch", {&Maimenu::Touch}, "Touch", 0, MobileControllerType::TouchScreen},
        ControlChoices{"Tilt", {&Maimenu::Tilt}, "Tilt", 1, MobileControllerType::Gyro},
        ControlChoices{"Steering", {&Maimenu::Steering}, "Steering", 2, MobileControllerType::SteeringWheel},
        ControlChoices{"TiltThenTouch",
                       {&Maimenu::Tilt, &Maimenu::Touch},
                       "Touch",
                       0,
                       MobileControllerType::TouchScreen},
        ControlChoices{"TouchThenSteering",
                       {&Maimenu::Touch, &Maimenu::Steering},
                       "Steering",
                       2,
                       MobileControllerType::SteeringWheel},
        ControlChoices{
            "SteeringThenTilt", {&Maimenu::Steering, &Maimenu::Tilt}, "Tilt", 1, MobileControllerType::Gyro}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenu, WithoutAStoredChoiceTheIndicatorsAndTheControlTypeStayAsTheyAre) {
    // The control type is set through a free function and not through the store, so it can be
    // given a value before the scene opens and must still hold it afterwards.
    setMobileControllerType(MobileControllerType::Gyro);
    open();
    // Two indicators are now shown together, a state that no stored choice would produce. It has
    // to survive three frames, which proves that the menu leaves the indicators alone while no key
    // is set.
    tw.object("Indicators/Steering").setActive(true);
    frames(3);
    EXPECT_TRUE(shown("Indicators/Touch"));
    EXPECT_FALSE(shown("Indicators/Tilt"));
    EXPECT_TRUE(shown("Indicators/Steering"));
    EXPECT_EQ(mobileControllerType(), MobileControllerType::Gyro);
}

// The vehicle screen and the menu share the "TotalCash" key. Stepping right reaches vehicle 1,
// which costs 500, so 600 coins become 100 and both menu labels must show that after one frame.
TEST_F(MainMenu, CoinLabelsFollowAPurchaseMadeInTheSameSceneWithinOneFrame) {
    store().setInt("TotalCash", 600);
    open();
    EXPECT_EQ(component<Label>("Coins/A").text, "600");
    auto& vehicles = component<VehicleSelectionN>("Vehicles");
    vehicles.Right();
    vehicles.Buy();
    ASSERT_EQ(store().getInt("TotalCash"), 100);
    frames(1);
    EXPECT_EQ(component<Label>("Coins/A").text, "100");
    EXPECT_EQ(component<Label>("Coins/B").text, "100");
}

// Which panel each button hides and which it shows.
struct PanelSwitch {
    const char* name;
    void (Maimenu::*press)();
    // Numbers of the panels under "Panels", from 0 to 6.
    int hidden, shown;
};
void PrintTo(const PanelSwitch& c, std::ostream* out) {
    *out << c.name;
}

class MenuPanels : public MainMenu, public ::testing::WithParamInterface<PanelSwitch> {};

TEST_P(MenuPanels, EachButtonClicksHidesItsPanelAndShowsTheNext) {
    const PanelSwitch& button = GetParam();
    // With the notice already accepted, the menu does not start on panel 6, the privacy notice.
    store().setInt("privacy", 1);
    open();
    const std::string hidden = "Panels/P" + std::to_string(button.hidden);
    const std::string next = "Panels/P" + std::to_string(button.shown);
    // Leaves exactly one panel shown, whatever the scene opened with. The target is therefore
    // known to be hidden before the press, and its appearance can only come from the button.
    for (int i = 0; i < 7; ++i)
        tw.object("Panels/P" + std::to_string(i)).setActive(i == button.hidden);
    (menu().*button.press)();
    EXPECT_TRUE(clicked());
    EXPECT_FALSE(shown(hidden));
    EXPECT_TRUE(shown(next));
}

// ModeBack does not undo Mode: Mode goes from panel 1 to 2, while ModeBack leaves panel 1 for the
// home panel 0.
INSTANTIATE_TEST_SUITE_P(Buttons, MenuPanels,
                         ::testing::Values(PanelSwitch{"Play", &Maimenu::Play, 0, 1},
                                           PanelSwitch{"Exit", &Maimenu::Exit, 0, 3},
                                           PanelSwitch{"ExitBack", &Maimenu::ExitBack, 3, 0},
                                           PanelSwitch{"Setting", &Maimenu::Setting, 0, 4},
                                           PanelSwitch{"SettingBack", &Maimenu::SettingBack, 4, 0},
                                           PanelSwitch{"Mode", &Maimenu::Mode, 1, 2},
                                           PanelSwitch{"ModeBack", &Maimenu::ModeBack, 1, 0},
                                           PanelSwitch{"Accept", &Maimenu::Accept, 6, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The links, from the scene's settings: the developer id and the two application identifiers are
// encoded as query values.
struct Link {
    const char* name;
    void (Maimenu::*press)();
    // Compared in full, so a change in the order of the query values or in their encoding fails
    // the case.
    const char* url;
};
void PrintTo(const Link& c, std::ostream* out) {
    *out << c.name;
}

class MenuLinks : public MainMenu, public ::testing::WithParamInterface<Link> {};

TEST_P(MenuLinks, EachLinkOpensItsAddressThroughTheDevice) {
    // The plus sign is deliberate. Left bare in a query it is commonly read as a space, so it has
    // to arrive as %2B; likewise the ampersand in the developer id becomes %26, as it would
    // otherwise start a new query value.
    tw.headless.device().settings().applicationIdentifier = "com.example.police+chase";
    open();
    (menu().*GetParam().press)();
    EXPECT_TRUE(clicked());
    // Comparing the whole list also checks that one press opens one address and no more.
    EXPECT_EQ(tw.headless.device().openedUrls(), std::vector<std::string>{GetParam().url});
}

INSTANTIATE_TEST_SUITE_P(
    Links, MenuLinks,
    ::testing::Values(Link{"Privacy", &Maimenu::Privacy, "https://example.com/privacy"},
                      Link{"MoreGames", &Maimenu::moregames,
                           "https://store.example/store/apps/developer?id=Patrol%20%26%20Sons&hl=en"},
                      Link{"RateUs", &Maimenu::rateus,
                           "https://store.example/store/apps/details?id=com.example.police%2Bchase"},
                      Link{"SiblingGame", &Maimenu::Cargame,
                           "https://store.example/store/apps/details?id=com.example.tow%20truck&hl=en"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace patrol::test
