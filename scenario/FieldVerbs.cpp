// Any registered field, checked by name, and any component switched off and on: scripts need no
// verb of their own for each value a test looks at (a body's drag, a camera's distance, a
// texture's offset, a sound's volume), and the device's graphics quality level beside them.

#include "engine/JsonFile.h"
#include "engine/World.h"
#include "game/GameComponents.h"
#include "platform/components/BuiltinComponents.h"
#include "platform/object/NameSuggestion.h"
#include "scenario/FieldValue.h"
#include "scenario/Scenario.h"

#include <nlohmann/json.hpp>

namespace patrol {

namespace {

// Every type a scene may name, so that a misspelt type or field is a syntax error of the script.
const ComponentRegistry& registeredTypes() {
    static const ComponentRegistry registry = [] {
        ComponentRegistry all;
        registerBuiltinComponents(all);
        registerGameComponents(all);
        return all;
    }();
    return registry;
}

const ComponentType* typeNamed(ScenarioArguments& arguments, const std::string& name) {
    const ComponentType* type = registeredTypes().find(name);
    if (!type && arguments.ok())
        arguments.fail("there is no component type " + inQuotes(name) +
                       didYouMean(name, registeredTypes().names()));
    return type;
}

// The first component of the type on the object at `path`, or null with `found` saying why.
Component* componentAt(ScenarioContext& context, const std::string& path, const std::string& typeName,
                       std::string& found) {
    SceneObject* object = context.require(path, found);
    if (!object) return nullptr;
    for (Component* component : object->components())
        if (component->type().name() == typeName) return component;
    found = inQuotes(path) + " has no " + typeName;
    return nullptr;
}

// `field PATH Type.field VALUE`, or `Type.field/0/offsets/_MainTex` for a part of the value (a JSON
// pointer into what the field holds). VALUE is read as JSON, else taken as a text.
struct FieldCheck {
    std::string path;
    std::string typeName;
    std::string fieldName;
    std::string part; // a JSON pointer, or empty for the whole value
    nlohmann::json expected;

    static FieldCheck parse(ScenarioArguments& arguments) {
        FieldCheck check;
        check.path = arguments.text("an object path");
        const std::string site = arguments.word("Type.field");
        const std::string value = arguments.text("the value the field holds");
        if (!arguments.ok()) return check;
        const std::size_t dot = site.find('.');
        const std::size_t slash = site.find('/');
        if (dot == std::string::npos || dot == 0 || dot + 1 == site.size() ||
            (slash != std::string::npos && slash < dot)) {
            arguments.fail("expected Type.field, found " + inQuotes(site));
            return check;
        }
        check.typeName = site.substr(0, dot);
        check.fieldName =
            site.substr(dot + 1, slash == std::string::npos ? std::string::npos : slash - dot - 1);
        if (slash != std::string::npos) {
            check.part = site.substr(slash);
            try {
                const nlohmann::json::json_pointer pointer(check.part);
            } catch (const nlohmann::json::exception&) {
                arguments.fail(inQuotes(check.part) +
                               " is not a part of a value (\"/0\", \"/offsets/_MainTex\", "
                               "with \"~0\" for \"~\" and \"~1\" for \"/\")");
                return check;
            }
        }
        if (const ComponentType* type = typeNamed(arguments, check.typeName);
            type && !type->field(check.fieldName))
            arguments.fail(check.typeName + " has no field " + inQuotes(check.fieldName) +
                           didYouMean(check.fieldName, type->fieldNames()));
        if (std::string error; arguments.ok() && !jsonOrText(value, check.expected, error)) arguments.fail(error);
        return check;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string site = typeName + "." + fieldName + part;
        const std::string expectedText = site + " " + fieldValueText(expected);
        std::string found;
        const Component* component = componentAt(context, path, typeName, found);
        if (!component) return ScenarioOutcome::failed(expectedText, found);
        nlohmann::json held = component->type().field(fieldName)->write(*component);
        if (!part.empty()) {
            const nlohmann::json::json_pointer pointer(part);
            if (!held.contains(pointer))
                return ScenarioOutcome::failed(expectedText, typeName + "." + fieldName + " " +
                                                                 fieldValueText(held) + ", which has no " +
                                                                 inQuotes(part));
            held = held[pointer];
        }
        if (holdsFieldValue(held, expected)) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(expectedText, site + " " + fieldValueText(held));
    }
};

// `switch PATH Type on|off`: the component's own switch, as code or the editor sets it.
struct SwitchComponent {
    std::string path;
    std::string typeName;
    bool on;

    static SwitchComponent parse(ScenarioArguments& arguments) {
        SwitchComponent command{arguments.text("an object path"), arguments.word("a component type"),
                                arguments.boolean("on or off")};
        if (arguments.ok()) typeNamed(arguments, command.typeName);
        return command;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        std::string found;
        Component* component = componentAt(context, path, typeName, found);
        if (!component)
            return ScenarioOutcome::failed(
                typeName + " switched " + (on ? "on" : "off") + " on " + inQuotes(path), found);
        component->setEnabled(on);
        return ScenarioOutcome::done();
    }
};

// The device's graphics quality level.
struct QualityCheck {
    std::int32_t level;

    static QualityCheck parse(ScenarioArguments& arguments) { return {arguments.integer("a quality level")}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        const int actual = context.world().device().graphicsQuality();
        if (actual == level) return ScenarioOutcome::done();
        return ScenarioOutcome::failed("quality level " + std::to_string(level),
                                       "quality level " + std::to_string(actual));
    }
};

} // namespace

void addFieldVerbs(ScenarioVerbs& verbs) {
    verbs.addCheck<FieldCheck>("field", "field PATH Type.field[/part] VALUE");
    verbs.addCommand<SwitchComponent>("switch", "switch PATH Type on|off");
    verbs.addCheck<QualityCheck>("quality", "quality N");
}

} // namespace patrol
