#include "gameplay/Policemen.h"

#include "kits/vehicle/VehicleController.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace patrol {

// How one get-in differs from the others.
struct GetInSteps {
    std::string_view tag;
    bool hidesDriver; // hides the driving view and the seated driver; the others leave the driver shown
    int markerEffect; // `particals` position, hidden at the entry
    int navigation;   // `Navcanvas` and `Navcar` position shown back at the wheel; -1 for none
    bool drivesOn;    // shows the driver and enables the car's controller; "playeroff3" leaves it parked
};

namespace {

constexpr double getInAnimation = 5.0; // seconds

constexpr std::array<GetInSteps, 8> getIns{{
    {"playeroff", true, 0, -1, true},
    {"playeroff1", true, 2, -1, true},
    {"playeroff2", true, 4, -1, true},
    {"playeroff3", true, 6, -1, false},
    {"playeroff4", false, 8, 1, true},
    {"playeroff5", false, 9, -1, true},
    {"playeroff6", false, 11, 0, true},
    {"playeroff8", false, 12, 0, true},
}};

} // namespace

const ComponentType& Policemen::componentType() {
    static const ComponentType type = [] {
        std::vector<std::string> tags;
        for (const GetInSteps& row : getIns)
            tags.emplace_back(row.tag);
        return TypeBuilder<Policemen>("Policemen")
            .summary("The officer on foot: walking into a get-in volume plays the get-in and gives the car "
                     "back to the player.")
            .listensFor(ComponentType::Contact::Trigger, tags)
            .build();
    }();
    return type;
}

void Policemen::onTriggerEntered(SceneObject& trigger) {
    const auto steps = std::find_if(getIns.begin(), getIns.end(),
                                    [&](const GetInSteps& s) { return s.tag == trigger.tag(); });
    if (steps != getIns.end()) startSequence(GetIn(*steps, &trigger));
}

Sequence Policemen::GetIn(GetInSteps steps, Handle<SceneObject> trigger) {
    if (steps.hidesDriver) {
        game.hide(&GamePlay::Drvcaanvas);
        game.hide(&GamePlay::drvcamra);
        game.hide(&GamePlay::T_pose);
    } else {
        game.hide(&GamePlay::drvcamra);
        game.hide(&GamePlay::Drvcaanvas);
    }
    // The officer gets in.
    game.show(&GamePlay::Cam_in_out, 0);
    game.show(&GamePlay::Car_in, 0);
    if (SceneObject* volume = trigger.get()) volume->setActive(false);
    game.hide(&GamePlay::particals, steps.markerEffect);
    officer.hide(&ThirdPPerson::Canvas);
    officer.hide(&ThirdPPerson::FPSCAmra);
    officer.hide(&ThirdPPerson::PlayerChacter, 0);
    officer.hide(&ThirdPPerson::PlayerChacter, 1);
    officer.hide(&ThirdPPerson::uicanvas);
    co_await waitSeconds(getInAnimation);
    // Back at the wheel.
    game.show(&GamePlay::drvcamra);
    game.show(&GamePlay::Drvcaanvas);
    game.hide(&GamePlay::Cam_in_out, 0);
    game.hide(&GamePlay::Car_in, 0);
    if (steps.navigation >= 0) {
        game.show(&GamePlay::Navcanvas, steps.navigation);
        game.show(&GamePlay::Navcar, steps.navigation);
    }
    // The engine stays off: the driver's first throttle starts it again.
    if (steps.drivesOn) {
        game.show(&GamePlay::T_pose);
        if (GamePlay* gp = game.get())
            if (VehicleController* controller = gp->chosenVehicleController()) controller->setEnabled(true);
    }
}

} // namespace patrol
