#pragma once

#include "engine/InputState.h"
#include "platform/object/SceneObject.h"
#include "platform/object/TypeBuilder.h"
#include "support/JsonList.h"
#include "support/TestWorld.h"

#include <glm/geometric.hpp>
#include <string>
#include <vector>

namespace patrol::test {

// Writes each trigger entry its object receives as "Self entered Other (tag)", in delivery order.
class EntryJournal : public Component {
public:
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<EntryJournal>("EntryJournal").build();
        return type;
    }
    static std::vector<std::string>& entries() {
        static std::vector<std::string> journal;
        return journal;
    }

protected:
    void onTriggerEntered(SceneObject& other) override {
        entries().push_back(object().name() + " entered " + other.name() + " (" + other.tag() + ")");
    }
};

inline nlohmann::json vec(glm::vec3 v) {
    return {v.x, v.y, v.z};
}

inline nlohmann::json thing(const std::string& name, glm::vec3 position, nlohmann::json components) {
    return {{"name", name}, {"position", vec(position)}, {"components", asList(std::move(components))}};
}

// A flat static ground at y = 0, 2 km across. A mesh: rays against a box that large miss now and
// then, as Bullet's convex ray test loses precision on big shapes.
inline nlohmann::json ground() {
    const float h = 1000.0f;
    return thing("Ground", {0, 0, 0},
                 {{{"type", "MeshCollider"},
                   {"vertices", {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}},
                   {"triangles", {0, 2, 1, 0, 3, 2}}}});
}

// A trigger volume of `size` centred at `position`.
inline nlohmann::json gate(const std::string& name, const std::string& tag, glm::vec3 position,
                           glm::vec3 size) {
    nlohmann::json object =
        thing(name, position, {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", vec(size)}}});
    object["tag"] = tag;
    return object;
}

// A car facing +z: a 1.8 × 1 × 4.2 m body whose underside is at the object's origin, riding on the
// controller's default wheels (mounted 0.3 m up inside the body, reaching 0.9 m down), driven by the
// player's driving controls.
inline nlohmann::json car(glm::vec3 position, nlohmann::json controller = nlohmann::json::object(),
                          float yawDegrees = 0.0f) {
    controller["type"] = "VehicleController";
    nlohmann::json object =
        thing("Car", position,
              {{{"type", "Rigidbody"}, {"mass", 1200}},
               {{"type", "BoxCollider"}, {"center", {0, 0.5, 0}}, {"size", {1.8, 1.0, 4.2}}},
               controller,
               {{"type", "DrivingControls"}},
               {{"type", "EntryJournal"}}});
    object["rotation"] = {0, yawDegrees, 0};
    return object;
}

// The player's driving controls as a host feeds them: "Throttle", "Brake" or "Steer", read by the
// car with DrivingControls from the next frame on.
inline void pedal(HeadlessHost& headless, std::string_view name, float value) {
    headless.input().setAxis(name, value);
}

// An officer with feet at the object's origin: a 1.8 m capsule on a body the walker makes kinematic,
// walked by the player's controls.
inline nlohmann::json officer(glm::vec3 position, nlohmann::json walker = nlohmann::json::object()) {
    walker["type"] = "Walker";
    return thing("Officer", position,
                 {{{"type", "Rigidbody"}},
                  {{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"radius", 0.4}, {"height", 1.8}},
                  {{"type", "PlayerControls"}},
                  walker,
                  {{"type", "EntryJournal"}}});
}

// A world with the entry journal cleared, loading scenes of the given objects.
struct DrivingWorld : TestWorld {
    DrivingWorld() {
        world.components().add<EntryJournal>();
        EntryJournal::entries().clear();
    }
    void loadObjects(nlohmann::json objects) { load({{"objects", asList(std::move(objects))}}); }
    // The movement controls from the next frame on: x to the right, z ahead.
    void walkInput(float x, float z) {
        headless.input().setAxis("Horizontal", x);
        headless.input().setAxis("Vertical", z);
    }
    const std::vector<std::string>& entries() const { return EntryJournal::entries(); }
};

inline float levelDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

} // namespace patrol::test
