// The front end's checks: the choices handed from one scene to the next, and whether a button
// takes presses (a locked level button does not).

#include "frontend/LevelSelection.h"
#include "frontend/VehicleSelectionN.h"
#include "platform/components/Button.h"
#include "scenario/Scenario.h"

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

struct InteractableCheck {
    std::string path;
    bool interactable;

    static InteractableCheck parse(ScenarioArguments& arguments) {
        return {arguments.text("the path of a button"), arguments.boolean("true or false")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = interactable ? "interactable" : "not interactable";
        std::string found;
        const Button* button = context.component<Button>(path, found);
        if (!button) return ScenarioOutcome::failed(expected, found);
        if (button->interactable == interactable) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(expected, button->interactable ? "interactable" : "not interactable");
    }
};

} // namespace

void addFrontendVerbs(ScenarioVerbs& verbs) {
    verbs.addCheck<ChosenCheck>("chosen", "chosen level|vehicle N");
    verbs.addCheck<InteractableCheck>("interactable", "interactable PATH true|false");
}

} // namespace patrol
