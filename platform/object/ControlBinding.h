#pragma once

#include "platform/object/ComponentType.h"
#include "platform/object/FieldCodec.h"
#include "platform/object/Handle.h"

#include <string>

namespace patrol {

class Runtime;

// What a button click or a slider change calls: an operation of a component on a target object
// (with its one integer argument, if it takes one), or a scene load by name. In scene data:
//   {"target": "GameController", "call": "GamePlay.Skip"}
//   {"target": "Canvas/Levels", "call": "LevelSelection.SelectLevel", "argument": 3}
//   {"loadScene": "MainMenu"}
struct ControlBinding {
    Handle<Component> target;
    const ComponentType::Operation* operation = nullptr;
    int argument = 0;
    std::string sceneToLoad;

    // Does nothing once the target has been destroyed.
    void invoke(Runtime& runtime) const;
    std::string describe() const;
};

template <> struct FieldCodec<ControlBinding> {
    static std::string typeName() { return "control binding"; }
    static std::string read(const nlohmann::json& json, ControlBinding& value,
                            const ReferenceResolver& resolver);
    static nlohmann::json write(const ControlBinding& value);
    static std::size_t length(const ControlBinding&) { return 1; }
};

} // namespace patrol
