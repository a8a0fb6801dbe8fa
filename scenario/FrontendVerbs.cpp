// The front end's checks: the choices handed from one scene to the next, and whether a button
// takes presses (a locked level button does not).

#include "frontend/LevelSelection.h"
#include "frontend/VehicleSelectionN.h"
#include "platform/components/Button.h"
#include "scenario/Scenario.h"
#include "scenario/VerbKinds.h"

namespace patrol {

namespace {

// The level or the vehicle chosen for the next scene.
struct ChosenCheck {
    bool level;
    std::int32_t number;

    static ChosenCheck parse(ScenarioArguments& arguments) {
        const bool level = arguments.choice("level or vehicle", {"level", "vehicle"}) == 0;
        return {level, arguments.integer(level ? "a level number" : "a vehicle index")};
    }

    ScenarioOutcome run(ScenarioContext&) const {
        const std::string what = level ? "level " : "vehicle ";
        const std::int32_t chosen = level ? LevelSelection::LevelNo : VehicleSelectionN::_index;
        if (chosen == number) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(what + std::to_string(number), what + std::to_string(chosen));
    }
};

} // namespace

void addFrontendVerbs(ScenarioVerbs& verbs) {
    verbs.addCheck<ChosenCheck>("chosen", "chosen level|vehicle N");
    // A locked level's button takes no presses.
    verbs.addCheck<FlagCheck<Button>>(
        "interactable", "interactable PATH true|false",
        FlagCheck<Button>::Flag{"the path of a button",
                                [](const Button& button) { return button.interactable; }, "interactable",
                                "not interactable"});
}

} // namespace patrol
