#pragma once

#include "kits/vehicle/MobileControllerType.h"
#include "platform/components/AudioSource.h"
#include "platform/components/Label.h"
#include "platform/components/Slider.h"
#include "platform/object/Component.h"
#include "platform/object/SingleInstance.h"

#include <string>
#include <vector>

namespace patrol {

// The main menu: a row of panels switched on and off without scene loads, the saved volumes and
// the first-run volumes, the privacy notice, the driving-control choice, the coin balance and the
// links out of the game.
//
// Panels: 0 home, 1 the vehicle screen that play opens, 2 the level screen, 3 exit confirmation,
// 4 settings, 5 unused, 6 privacy notice.
class Maimenu : public Component {
public:
    static const ComponentType& componentType();

    // The live menu, set on creation; the level screen's back button returns through it.
    static inline SingleInstance<Maimenu> instance;

    // Editor-set, in declared order.
    std::vector<Handle<SceneObject>> Panels;  // by the indices above
    std::vector<Handle<SceneObject>> control; // indicators: 0 touch, 1 tilt, 2 steering wheel
    Handle<Slider> soundSlider;
    Handle<Slider> musicslider;
    Handle<AudioSource> music;
    Handle<AudioSource> clicksound;
    std::vector<Handle<Label>> TotalCoins; // every label showing the coin balance, any number
    // The addresses the links are built from; identifiers are encoded as query values.
    std::string privacyPolicyUrl; // the privacy policy page
    std::string storeUrl;         // the app store, without a trailing "/"
    std::string developerId;      // the developer's name in the store
    std::string siblingGameId;    // the application identifier of the studio's other police game

    // Sliders (no click sound).
    void GameSound();
    void Gamemuisc();
    // Buttons: each starts the click sound first.
    void Play();
    void Exit();
    void ExitBack();
    void Setting();
    void SettingBack();
    void Mode();
    void ModeBack();
    void Accept();
    void Privacy();
    void Touch();
    void Tilt();
    void Steering();
    void moregames();
    void rateus();
    void quit();
    void Cargame();

protected:
    void onCreated() override;
    void onStarted() override;
    void onFrameUpdate() override;

private:
    void click();
    void switchPanels(int hidden, int shown);
    void chooseControl(const char* chosen, const char* firstDropped, const char* secondDropped,
                       MobileControllerType type);
    // Shows only indicator `shown` when `key` reads 1.
    void indicateControl(const char* key, int shown);
};

} // namespace patrol
