// The front end's checks: the choices handed from one scene to the next, and whether a button
// takes presses (a locked level button does not).

#include "app/Scenario.h"
#include "frontend/LevelSelection.h"
#include "frontend/VehicleSelectionN.h"
#include "platform/components/Button.h"
#include "platform/object/SceneObject.h"

namespace patrol {

// Registers two checks, each in two stages: the outer lambda parses the arguments once and returns
// a step holding copies of them, and that step compares them with the game when it runs. The state
// it sees is therefore that of the running moment, not of parsing. A mismatch is reported as an
// expected text and a found text.
void addFrontendVerbs(ScenarioVerbs& verbs) {
    verbs.addCheck("chosen", "chosen level|vehicle N", [](ScenarioArguments& arguments) -> ScenarioStep {
        // The result is an index into the list, so 0 means "level"; reordering the list would swap
        // the two meanings.
        const bool level = arguments.choice("level or vehicle", {"level", "vehicle"}) == 0;
        const std::int32_t number = arguments.integer(level ? "a level number" : "a vehicle index");
        return [level, number](ScenarioContext&) {
            const std::string what = level ? "level " : "vehicle ";
            const std::int32_t chosen = level ? LevelSelection::LevelNo : VehicleSelectionN::_index;
            if (chosen == number) return ScenarioOutcome::done();
            // With `chosen level 3` while LevelNo is 5, this reports "level 3" against "level 5".
            return ScenarioOutcome::failed(what + std::to_string(number), what + std::to_string(chosen));
        };
    });

    verbs.addCheck("interactable", "interactable PATH true|false",
                   [](ScenarioArguments& arguments) -> ScenarioStep {
                       const std::string path = arguments.text("the path of a button");
                       const bool interactable = arguments.boolean("true or false");
                       return [path, interactable](ScenarioContext& context) {
                           const std::string expected = interactable ? "interactable" : "not interactable";
                           std::string found;
                           const SceneObject* object = context.require(path, found);
                           // Without an object, the text passed to the lookup serves as what was
                           // found.
                           if (!object) return ScenarioOutcome::failed(expected, found);
                           const Button* button = object->getComponent<Button>();
                           // A missing button fails even when false is expected: it does not count
                           // as one that refuses presses.
                           if (!button)
                               return ScenarioOutcome::failed(expected, "\"" + path + "\" has no Button");
                           if (button->interactable == interactable) return ScenarioOutcome::done();
                           return ScenarioOutcome::failed(
                               expected, button->interactable ? "interactable" : "not interactable");
                       };
                   });
}

} // namespace patrol
