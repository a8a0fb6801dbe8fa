/*
 * Browses, sells and picks vehicles around one shared number, _index. The arrow handlers move it,
 * then SetVehicle redraws everything from it and from the preference store, so no second copy of
 * ownership or balance is held here. A purchase writes the store first and relies on the redraw
 * that follows to swap the buy button for the select button. SelectVehicle leaves the number in
 * place for the next scene, while open puts it back to 0 each time the screen is shown.
 */
#include "frontend/VehicleSelectionN.h"

#include "frontend/PreferenceKeys.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Device.h"
#include "platform/services/PreferenceStore.h"

#include <string>

namespace patrol {

namespace {

constexpr const char* levelScene = "LevelSelection";
constexpr const char* menuScene = "MainMenu";

// The values are positions in Panel, so they must follow the order of that list in the scene.
enum Message { NotEnoughCoins = 0, Bought = 1 };

} // namespace

const ComponentType& VehicleSelectionN::componentType() {
    using V = VehicleSelectionN;
    // Vehicle 0 is always shown when the screen starts.
    static const ComponentType type =
        TypeBuilder<V>("VehicleSelectionN")
            .summary("The vehicle screen: steps through the vehicles, shows each one's model, spec sheet and "
                     "price, buys with coins and chooses an owned one.")
            .loadsScene(levelScene)
            .loadsScene(menuScene)
            .field("Panel", &V::Panel)
            .atLeast(2)
            .field("Vehicle", &V::Vehicle)
            .atLeast(1)
            .sharedList("vehicles")
            .field("Spec", &V::Spec)
            .atLeast(1)
            .sameLengthAs("Vehicle")
            .field("VehiclePrice", &V::VehiclePrice)
            .atLeast(1)
            .sameLengthAs("Vehicle")
            .field("buyButton", &V::buyButton)
            .required()
            .field("selectButton", &V::selectButton)
            .required()
            .field("totalCoins", &V::totalCoins)
            .required()
            .field("price", &V::price)
            .required()
            .field("music", &V::music)
            .required()
            .field("sound", &V::sound)
            .required()
            .operation("Left", &V::Left)
            .operation("Right", &V::Right)
            .operation("Buy", &V::Buy)
            .operation("Ok", &V::Ok)
            .operation("SelectVehicle", &V::SelectVehicle)
            .operation("Back", &V::Back)
            .operation("SetVehicle", &V::SetVehicle)
            .build();
    return type;
}

void VehicleSelectionN::onStarted() {
    open();
}

// The screen is a panel of the menu that is hidden and shown again without a scene load: each
// showing starts over at vehicle 0, as the first one does.
void VehicleSelectionN::onEnabled() {
    // Enabling before the start is left to onStarted; without the test the first showing could
    // open the screen twice.
    if (started()) open();
}

void VehicleSelectionN::open() {
    runtime().setTimeScale(1);
    _index = 0;
    runtime().device().setScreenSleepTimeout(Device::neverSleep);
    PreferenceStore& store = runtime().preferences();
    // Written before SetVehicle reads the key back, so vehicle 0 shows the select button and price
    // 0 even on an empty store.
    store.setInt(vehicleKey(0), 1);
    if (Label* label = ref(totalCoins)) label->text = std::to_string(store.getInt("TotalCash"));
    // Nothing writes "Music" or "Sound", so the screen's music and button sound play silently.
    if (AudioSource* source = ref(music)) source->volume = store.getFloat("Music");
    if (AudioSource* source = ref(sound)) source->volume = store.getFloat("Sound");
    SetVehicle();
}

void VehicleSelectionN::Left() {
    if (_index > 0) --_index;
    SetVehicle();
    playSound();
}

void VehicleSelectionN::Right() {
    // Stops at the last vehicle instead of wrapping: with 3 vehicles the index stays at 2. With an
    // empty list the bound is -1, so 0 stays 0.
    if (_index < vehicleCount() - 1) ++_index;
    SetVehicle();
    playSound();
}

void VehicleSelectionN::Buy() {
    purchase();
    SetVehicle();
    playSound();
}

void VehicleSelectionN::Ok() {
    hide(Panel, NotEnoughCoins);
    hide(Panel, Bought);
    playSound();
}

void VehicleSelectionN::SelectVehicle() {
    runtime().loadScene(levelScene);
    playSound();
}

void VehicleSelectionN::Back() {
    runtime().loadScene(menuScene);
    playSound();
}

void VehicleSelectionN::SetVehicle() {
    PreferenceStore& store = runtime().preferences();
    const bool owned = store.getInt(vehicleKey(_index)) == 1;
    if (owned) {
        if (Label* label = ref(price)) label->text = "0";
        hide(buyButton);
        show(selectButton);
    } else {
        if (Label* label = ref(price))
            if (const std::int32_t* cost = element(VehiclePrice, _index)) label->text = std::to_string(*cost);
        show(buyButton);
        hide(selectButton);
    }
    if (Label* label = ref(totalCoins)) label->text = std::to_string(store.getInt("TotalCash"));
    // Hiding all and then showing one needs no memory of which vehicle was on screen before.
    for (int i = 0; i < vehicleCount(); ++i) {
        hide(Vehicle, i);
        hide(Spec, i);
    }
    show(Vehicle, _index);
    show(Spec, _index);
}

void VehicleSelectionN::purchase() {
    PreferenceStore& store = runtime().preferences();
    // An owned vehicle returns before its price is looked at, so a repeated press can't charge
    // twice.
    if (store.getInt(vehicleKey(_index)) == 1) return;
    const std::int32_t* cost = element(VehiclePrice, _index);
    // A negative price is a scene mistake that could only overflow the balance: never sold.
    if (!cost || *cost < 0) return;
    const std::int32_t balance = store.getInt("TotalCash");
    // A balance equal to the price buys: 300 coins at a price of 300 leave 0. As the price is not
    // negative here, passing this test also keeps the new balance between 0 and the old one.
    if (balance < *cost) {
        show(Panel, NotEnoughCoins);
        return;
    }
    store.setInt("TotalCash", balance - *cost);
    store.setInt(vehicleKey(_index), 1);
    show(Panel, Bought);
}

void VehicleSelectionN::playSound() {
    if (AudioSource* source = ref(sound)) source->play();
}

} // namespace patrol
