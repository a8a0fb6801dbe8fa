/*
 * Runs the main menu from saved preferences: creation picks the first panel and applies the
 * volumes, and button and slider handlers write choices back. Panel changes go through
 * switchPanels(), which hides one panel and shows another. The control indicators and coin labels
 * are not updated by the handlers; each frame update rereads the preferences and redraws them.
 * Links are built from the configured addresses, with identifiers encoded by queryValue().
 */
#include "frontend/Maimenu.h"

#include "ads/AdRequests.h"
#include "frontend/QueryValue.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Audio.h"
#include "platform/services/Device.h"
#include "platform/services/PreferenceStore.h"

#include <string>

namespace patrol {

namespace {

// Positions in Panels. The highest is 6, which is why componentType() asks for at least 7 entries;
// position 5 has no name because no handler switches it.
enum Panel { Home = 0, Vehicles = 1, Levels = 2, ExitConfirmation = 3, Settings = 4, PrivacyNotice = 6 };

} // namespace

const ComponentType& Maimenu::componentType() {
    using M = Maimenu;
    static const ComponentType type =
        TypeBuilder<M>("Maimenu")
            .summary("The main menu: its panels, the saved volumes, the first-run set-up, the coin balance, "
                     "the driving-control choice and the links out of the game.")
            .field("Panels", &M::Panels)
            .atLeast(7)
            .field("control", &M::control)
            .atLeast(3)
            .field("soundSlider", &M::soundSlider)
            .required()
            .field("musicslider", &M::musicslider)
            .required()
            .field("music", &M::music)
            .required()
            .field("clicksound", &M::clicksound)
            .required()
            .field("TotalCoins", &M::TotalCoins)
            .field("privacyPolicyUrl", &M::privacyPolicyUrl)
            .field("storeUrl", &M::storeUrl)
            .field("developerId", &M::developerId)
            .field("siblingGameId", &M::siblingGameId)
            .operation("GameSound", &M::GameSound)
            .operation("Gamemuisc", &M::Gamemuisc)
            .operation("Play", &M::Play)
            .operation("Exit", &M::Exit)
            .operation("ExitBack", &M::ExitBack)
            .operation("Setting", &M::Setting)
            .operation("SettingBack", &M::SettingBack)
            .operation("Mode", &M::Mode)
            .operation("ModeBack", &M::ModeBack)
            .operation("Accept", &M::Accept)
            .operation("Privacy", &M::Privacy)
            .operation("Touch", &M::Touch)
            .operation("Tilt", &M::Tilt)
            .operation("Steering", &M::Steering)
            .operation("moregames", &M::moregames)
            .operation("rateus", &M::rateus)
            .operation("quit", &M::quit)
            .operation("Cargame", &M::Cargame)
            .build();
    return type;
}

void Maimenu::onCreated() {
    // Claimed before anything else, so the level screen's back button can find this menu through
    // `instance`.
    instance.claim(*this);
    requestAds(runtime(), "the main menu's banners",
               {&AdmobAdsManager::Load_Left_SmallBanner, &AdmobAdsManager::Show_Left_SmallBanner,
                &AdmobAdsManager::Load_Right_SmallBanner, &AdmobAdsManager::Show_Right_SmallBanner,
                &AdmobAdsManager::HideMediumBannerEvent});

    PreferenceStore& store = runtime().preferences();
    // Only a stored 1, written by Accept(), skips the notice; with any other value each start of
    // the menu shows it again.
    if (store.getInt("privacy") == 1)
        switchPanels(PrivacyNotice, Home);
    else
        switchPanels(Home, PrivacyNotice);

    // A fresh install starts at full volume.
    if (store.getInt("Once") != 1) {
        store.setFloat("Volume", 1.0f);
        store.setFloat("musicVolume", 1.0f);
        // Written after both volumes: if the process ends between these writes, "Once" is still
        // unset and the next start writes the defaults again. Set first, it could leave a volume
        // without its default for good.
        store.setInt("Once", 1);
    }
    // Read back after the first-run block, so a fresh install and a returning player take the same
    // path. "Volume" drives the master volume, "musicVolume" only the music source.
    const float soundVolume = store.getFloat("Volume");
    if (Slider* slider = ref(soundSlider)) slider->setValue(soundVolume);
    runtime().audio().setMasterVolume(soundVolume);
    const float musicVolume = store.getFloat("musicVolume");
    if (Slider* slider = ref(musicslider)) slider->setValue(musicVolume);
    if (AudioSource* source = ref(music)) source->volume = musicVolume;
}

void Maimenu::onStarted() {
    runtime().device().setPointerLocked(false);
    runtime().device().setPointerVisible(true);
}

void Maimenu::onFrameUpdate() {
    for (std::size_t i = 0; i < TotalCoins.size(); ++i)
        if (Label* label = at(TotalCoins, static_cast<int>(i)))
            label->text = std::to_string(runtime().preferences().getInt("TotalCash"));
    // The order matters when more than one key reads 1, since each call clears the indicators
    // before showing its own: with "Touch" and "Steering" both at 1, only indicator 2 stays lit.
    // When none reads 1, the indicators keep their state.
    indicateControl("Touch", 0);
    indicateControl("Tilt", 1);
    indicateControl("Steering", 2);
}

void Maimenu::indicateControl(const char* key, int shown) {
    if (runtime().preferences().getInt(key) != 1) return;
    for (std::size_t i = 0; i < control.size(); ++i)
        hide(control, static_cast<int>(i));
    show(control, shown);
}

void Maimenu::GameSound() {
    Slider* slider = ref(soundSlider);
    // Without a slider there is no value to save, so the stored volume is left alone.
    if (!slider) return;
    runtime().preferences().setFloat("Volume", slider->value());
    runtime().audio().setMasterVolume(slider->value());
}

void Maimenu::Gamemuisc() {
    Slider* slider = ref(musicslider);
    if (!slider) return;
    runtime().preferences().setFloat("musicVolume", slider->value());
    // The value is already saved here, so a missing music source loses only the immediate effect;
    // the next onCreated() reads it again.
    if (AudioSource* source = ref(music)) source->volume = slider->value();
}

void Maimenu::Play() {
    click();
    // Every press asks, also right after an interstitial was shown.
    requestAds(runtime(), "the play interstitial",
               {&AdmobAdsManager::LoadInterstitialAd, &AdmobAdsManager::ShowInterstitialAd});
    switchPanels(Home, Vehicles);
}

void Maimenu::Exit() {
    click();
    switchPanels(Home, ExitConfirmation);
}

void Maimenu::ExitBack() {
    click();
    switchPanels(ExitConfirmation, Home);
}

void Maimenu::Setting() {
    click();
    switchPanels(Home, Settings);
}

void Maimenu::SettingBack() {
    click();
    switchPanels(Settings, Home);
}

void Maimenu::Mode() {
    click();
    switchPanels(Vehicles, Levels);
}

// Leaves the vehicle screen for home. The level screen is left through LevelSelection::Back(),
// which does not pass through here.
void Maimenu::ModeBack() {
    click();
    switchPanels(Vehicles, Home);
}

void Maimenu::Accept() {
    click();
    runtime().preferences().setInt("privacy", 1);
    switchPanels(PrivacyNotice, Home);
}

void Maimenu::Privacy() {
    click();
    runtime().device().openUrl(privacyPolicyUrl);
}

void Maimenu::Touch() {
    click();
    chooseControl("Touch", "Steering", "Tilt", MobileControllerType::TouchScreen);
}

void Maimenu::Tilt() {
    click();
    chooseControl("Tilt", "Touch", "Steering", MobileControllerType::Gyro);
}

void Maimenu::Steering() {
    click();
    chooseControl("Steering", "Tilt", "Touch", MobileControllerType::SteeringWheel);
}

void Maimenu::moregames() {
    click();
    // Encoding keeps a space or "&" in the name from breaking the query: "Blue & Co" becomes
    // "Blue%20%26%20Co", and "&hl=en" stays a separate parameter.
    runtime().device().openUrl(storeUrl + "/store/apps/developer?id=" + queryValue(developerId) + "&hl=en");
}

void Maimenu::rateus() {
    click();
    // The identifier comes from the running application, so the link needs no field of its own,
    // unlike siblingGameId in Cargame().
    runtime().device().openUrl(
        storeUrl + "/store/apps/details?id=" + queryValue(runtime().device().applicationIdentifier()));
}

void Maimenu::quit() {
    click();
    runtime().device().quit();
}

void Maimenu::Cargame() {
    click();
    runtime().device().openUrl(storeUrl + "/store/apps/details?id=" + queryValue(siblingGameId) + "&hl=en");
}

void Maimenu::click() {
    if (AudioSource* source = ref(clicksound)) source->play();
}

// No current panel is remembered: the caller names the one it leaves, and any other visible panel
// stays up. A button must therefore sit on the panel its handler hides.
void Maimenu::switchPanels(int hidden, int shown) {
    hide(Panels, hidden);
    show(Panels, shown);
}

void Maimenu::chooseControl(const char* chosen, const char* firstDropped, const char* secondDropped,
                            MobileControllerType type) {
    PreferenceStore& store = runtime().preferences();
    // The new choice is stored before the old ones are dropped, so an interruption leaves two keys
    // at 1 rather than none; onFrameUpdate() then lights the later of the two in its order.
    // Outside that gap at most one of the three keys remains.
    store.setInt(chosen, 1);
    store.deleteKey(firstDropped);
    store.deleteKey(secondDropped);
    setMobileControllerType(type);
}

} // namespace patrol
