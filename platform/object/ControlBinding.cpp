/*
 * Turns a binding in scene data into a resolved target and operation, and later carries it out,
 * describes it or writes it back. Reading does the lookups by name once, so that invoking needs
 * only a handle check and a call. A scene name takes precedence throughout; otherwise both a live
 * target and an operation are needed. The operation pointer leads into the component's type entry,
 * which must therefore outlive the binding.
 */
#include "platform/object/ControlBinding.h"

#include "platform/object/Component.h"
#include "platform/object/NameSuggestion.h"
#include "platform/object/Runtime.h"

#include <cstdint>
#include <limits>

namespace patrol {

void ControlBinding::invoke(Runtime& runtime) const {
    if (!sceneToLoad.empty()) {
        runtime.loadScene(sceneToLoad);
        return;
    }
    // The argument is passed even to an operation that takes none; a binding read from scene data
    // then holds 0.
    if (Component* component = target.get(); component && operation) operation->call(*component, argument);
}

std::string ControlBinding::describe() const {
    if (!sceneToLoad.empty()) return "load scene \"" + sceneToLoad + "\"";
    Component* component = target.get();
    if (!component || !operation) return "(nothing)";
    // The integer is shown only where the operation takes it: "GamePlay.Skip", but
    // "LevelSelection.SelectLevel(3)".
    return component->type().name() + "." + operation->name +
           (operation->takesInt ? "(" + std::to_string(argument) + ")" : "");
}

std::string FieldCodec<ControlBinding>::read(const nlohmann::json& json, ControlBinding& value,
                                             const ReferenceResolver& resolver) {
    if (!json.is_object()) return "expected a binding object, found " + std::string(json.type_name());
    // Everything is gathered in a local binding and moved into `value` on success, so a refused
    // binding leaves `value` as it was.
    ControlBinding binding;
    for (const auto& [key, item] : json.items())
        if (key != "target" && key != "call" && key != "argument" && key != "loadScene")
            return "a binding has no field \"" + key + "\" (expected target, call, argument or loadScene)";
    if (json.contains("loadScene")) {
        if (!json["loadScene"].is_string()) return "loadScene: expected a scene name";
        binding.sceneToLoad = json["loadScene"].get<std::string>();
        if (json.contains("target") || json.contains("call"))
            return "a scene-load binding takes no target or call";
        value = std::move(binding);
        return {};
    }
    if (!json.contains("target") || !json.contains("call") || !json["call"].is_string())
        return "expected \"target\" and \"call\": \"Type.operation\", or \"loadScene\"";
    Handle<SceneObject> object;
    if (std::string error = FieldCodec<Handle<SceneObject>>::read(json["target"], object, resolver);
        !error.empty())
        return "target: " + error;
    // A JSON null reads as an empty reference without an error, which will do for a field but not
    // for a binding, hence this separate test.
    if (!object) return "target: expected an object path";
    const std::string call = json["call"].get<std::string>();
    const std::size_t dot = call.find('.');
    if (dot == std::string::npos) return "call: expected \"Type.operation\", found \"" + call + "\"";
    // The text is split at its first dot: "GamePlay.Skip" has it at position 8, which gives
    // "GamePlay" and "Skip".
    const std::string typeName = call.substr(0, dot), operationName = call.substr(dot + 1);
    for (const auto& component : object.get()->components()) {
        // The first component of the named type is taken, so a second one of that type on the same
        // object cannot be addressed.
        if (component->type().name() != typeName) continue;
        binding.operation = component->type().operation(operationName);
        if (!binding.operation)
            return typeName + " has no operation \"" + operationName + "\" that controls may call" +
                   didYouMean(operationName, component->type().operationNames());
        binding.target = Handle<Component>(component);
        break;
    }
    // Still empty when no component had that type; the types the object does carry then serve as
    // suggestions.
    if (!binding.target) {
        std::vector<std::string> carried;
        for (const auto& component : object.get()->components())
            carried.push_back(component->type().name());
        return "object \"" + object.get()->path() + "\" has no " + typeName + " component" +
               didYouMean(typeName, carried);
    }
    // When left out, the argument of an operation that takes one stays 0.
    if (json.contains("argument")) {
        if (!binding.operation->takesInt) return typeName + "." + operationName + " takes no argument";
        const nlohmann::json& argument = json["argument"];
        // The integer test comes first because `get` throws on a text or an object.
        if (!argument.is_number_integer() || argument.get<std::int64_t>() < std::numeric_limits<int>::min() ||
            argument.get<std::int64_t>() > std::numeric_limits<int>::max())
            return "argument: expected a 32-bit integer";
        binding.argument = json["argument"].get<int>();
    }
    value = std::move(binding);
    return {};
}

nlohmann::json FieldCodec<ControlBinding>::write(const ControlBinding& value) {
    if (!value.sceneToLoad.empty()) return {{"loadScene", value.sceneToLoad}};
    Component* component = value.target.get();
    // A binding whose target has been destroyed is written as null.
    if (!component || !value.operation) return nullptr;
    nlohmann::json json = {{"target", component->object().path()},
                           {"call", component->type().name() + "." + value.operation->name}};
    if (value.operation->takesInt) json["argument"] = value.argument;
    return json;
}

} // namespace patrol
