#pragma once

#include "platform/components/AudioSource.h"
#include "platform/components/Label.h"
#include "platform/object/Component.h"
#include "platform/object/ProcessState.h"

#include <cstdint>
#include <vector>

namespace patrol {

// The vehicle screen: steps through the vehicles one at a time, shows each one's model, spec sheet
// and price, buys it with coins and chooses an owned one to drive. Vehicle n is owned when
// "Vehicle" + n reads 1; vehicle 0 is made owned every time the screen opens. Only the buttons under
// `selectButton` lead on, so only an owned vehicle reaches a level or the course mode.
//
// `_index` hands the chosen vehicle index to the next scene: it starts at 0 with the process,
// survives every scene load and is never stored. The gameplay and course-mode scenes list their
// vehicles in the order of `Vehicle`.
class VehicleSelectionN : public Component {
public:
    static const ComponentType& componentType();

    static inline ProcessWide<std::int32_t> _index{0};

    // Editor-set, in declared order.
    std::vector<Handle<SceneObject>> Panel;   // purchase messages: 0 not enough coins, 1 bought
    std::vector<Handle<SceneObject>> Vehicle; // showcase models; its length is the number of vehicles
    std::vector<Handle<SceneObject>> Spec;    // spec sheets, one per vehicle
    std::vector<std::int32_t> VehiclePrice;   // coins, one per vehicle
    Handle<SceneObject> buyButton;
    Handle<SceneObject> selectButton; // chooses the shown vehicle; shown only for an owned one
    Handle<Label> totalCoins;
    Handle<Label> price; // price of the shown vehicle
    Handle<AudioSource> music;
    Handle<AudioSource> sound; // button sound

    // Bound to controls; each ends with the button sound.
    void Left();
    void Right();
    void Buy();
    void Ok();
    void SelectVehicle();
    void Back();

    // Refreshes the screen for the vehicle at `_index`.
    void SetVehicle();

protected:
    void onStarted() override;
    void onEnabled() override;

private:
    // What the screen does each time it opens: vehicle 0 shown, the balance and prices refreshed.
    void open();
    void purchase();
    void playSound();
    int vehicleCount() const { return static_cast<int>(Vehicle.size()); }
};

} // namespace patrol
