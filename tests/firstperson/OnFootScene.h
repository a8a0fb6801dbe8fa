#pragma once

#include "engine/InputState.h"
#include "kits/firstperson/PlayerControls.h"
#include "platform/object/SceneObject.h"
#include "platform/object/TypeBuilder.h"
#include "vehicle/DrivingScene.h"

#include <string>
#include <vector>

namespace patrol::test {

// The on-foot player as the kit and the camera expect him, with the kit's and the camera's own
// defaults: "Player" (layer 8) with his body, controls, controller, walker, aiming and figure;
// "Player/Lean" (the lean point and collider), "Player/View" (mouse-look and head bob) with the
// camera "Player/View/Camera", and "Player/Weapons" with a gun in slot 0 and a baton in slot 1.
// `camera`, `walker` and `gun` add or change fields of those components.
inline nlohmann::json player(glm::vec3 position, nlohmann::json camera = nlohmann::json::object(),
                             nlohmann::json walker = nlohmann::json::object(),
                             nlohmann::json gun = nlohmann::json::object()) {
    camera["type"] = "CameraControl";
    camera["playerObj"] = "Player";
    camera["characterModel"] = "Player";
    if (!camera.contains("clipMask")) camera["clipMask"] = -257;
    walker["type"] = "Walker";
    walker["collisionLayers"] = -257;
    walker["lookObject"] = "Player/View";
    walker["leanObject"] = "Player/Lean";
    walker["leanCollider"] = "Player/Lean";
    gun["type"] = "Weapon";
    gun["hitLayers"] = -257;
    nlohmann::json lean = thing("Lean", {0, 1.65f, 0}, {{{"type", "SphereCollider"}, {"radius", 0.2}}});
    lean["layer"] = 8;
    nlohmann::json view = thing(
        "View", {0, 1.65f, 0},
        {{{"type", "MouseLook"}, {"input", "Player"}}, {{"type", "ViewAnimation"}, {"walker", "Player"}}});
    view["children"] = nlohmann::json::array({thing("Camera", {}, {camera})});
    nlohmann::json weapons = thing("Weapons", {0.3f, 1.2f, 0.4f},
                                   {{{"type", "WeaponHolder"},
                                     {"carriedWeapons", {0, 1}},
                                     {"weaponObjects", {"Player/Weapons/Gun", "Player/Weapons/Baton"}}},
                                    {{"type", "WeaponSway"}, {"input", "Player"}}});
    weapons["children"] = {
        thing("Gun", {}, {gun}),
        thing("Baton", {},
              {{{"type", "Weapon"}, {"meleeSwingDelay", 0.3}, {"readyTime", 0.3}, {"hitLayers", -257}}})};
    nlohmann::json body =
        thing("Player", position,
              {{{"type", "Rigidbody"}, {"mass", 80}},
               {{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"radius", 0.4}, {"height", 1.8}},
               {{"type", "PlayerControls"}},
               {{"type", "PlayerController"},
                {"weaponObj", "Player/Weapons"},
                {"cameraObj", "Player/View/Camera"},
                {"useLayers", -257}},
               walker,
               {{"type", "Aiming"}},
               {{"type", "CharacterModel"}, {"figure", "Player/Body"}, {"arms", "Player/Arms"}}});
    body["layer"] = 8;
    body["children"] = {lean, view, thing("Body", {}, {{{"type", "Renderer"}}}),
                        thing("Arms", {}, {{{"type", "Renderer"}}}), weapons};
    return body;
}

// A static box of `size` centred at `position`, tagged `tag`.
inline nlohmann::json box(const std::string& name, glm::vec3 position, glm::vec3 size,
                          const std::string& tag = "Untagged") {
    nlohmann::json object = thing(name, position, {{{"type", "BoxCollider"}, {"size", vec(size)}}});
    object["tag"] = tag;
    return object;
}

// The objects of a scene besides the ground and the player.
template <class... Objects> nlohmann::json scenery(Objects... objects) {
    return nlohmann::json::array({std::move(objects)...});
}

// A world with the player on open ground (and the scenery given), played through the input
// service as a host plays it.
struct OnFootWorld : DrivingWorld {
    explicit OnFootWorld(nlohmann::json scenery = nlohmann::json::array(),
                         nlohmann::json playerObject = player({0, 0, 0}),
                         std::vector<const ComponentType*> testComponents = {}) {
        for (const ComponentType* type : testComponents)
            world.components().add(*type);
        scenery.push_back(ground());
        scenery.push_back(std::move(playerObject));
        loadObjects(std::move(scenery));
    }

    template <class T> T& on(std::string_view path) {
        return present(object(path).getComponent<T>(),
                       "no " + T::componentType().name() + " on " + std::string(path));
    }
    // A tap: down and up again before the next frame, which sees it held once.
    void tap(std::string_view button) {
        headless.input().setHeld(button, true);
        headless.input().setHeld(button, false);
    }
    void hold(std::string_view button, bool held = true) { headless.input().setHeld(button, held); }
    void setAxis(std::string_view name, float value) { headless.input().setAxis(name, value); }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            world.step();
    }
    float now() const { return static_cast<float>(world.clock().now); }
};

using Names = PlayerControls::Names;

} // namespace patrol::test
