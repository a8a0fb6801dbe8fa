#pragma once

#include "bullet/PhysicsScene.h"
#include "engine/detour/DetourNavigation.h"
#include "platform/components/NavMeshAgent.h"
#include "support/JsonList.h"

#include <glm/geometric.hpp>
#include <string>

namespace patrol::test {

// Flat ground of `side` metres a side around the origin.
inline nlohmann::json ground(float side, const std::string& name = "Ground") {
    return thing(name, {0, 0, 0}, {quadMesh(side)});
}

// An agent on its own object, which also carries a capsule of its own size as NPCs do.
inline nlohmann::json walker(const std::string& name, glm::vec3 position, float speed = 3.5f,
                             float acceleration = 8.0f) {
    return thing(name, position,
                 {{{"type", "NavMeshAgent"}, {"speed", speed}, {"acceleration", acceleration}},
                  capsuleCollider(0.5f, 2.0f, 1)});
}

inline float across(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// A fresh world at 60 frames a second for navigation scenes.
class NavigationScene : public ::testing::Test {
protected:
    void load(nlohmann::json objects) { tw.load({{"objects", asList(std::move(objects))}}); }
    SceneObject& object(std::string_view path) { return tw.object(path); }
    NavMeshAgent& agent(std::string_view path) { return *tw.object(path).getComponent<NavMeshAgent>(); }
    DetourNavigation& navigation() { return tw.headless.navigation(); }

    // Steps frame by frame, asking `done` after each, until it holds or `seconds` have passed;
    // whether it held.
    template <class Done> bool stepUntil(double seconds, Done done) {
        const auto frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            tw.world.step();
            if (done()) return true;
        }
        return false;
    }
    // How many captured log lines contain `text`.
    int linesWith(std::string_view text) const {
        int count = 0;
        for (const auto& line : tw.world.logHub().captured())
            count += line.text.find(text) != std::string::npos;
        return count;
    }

    TestWorld tw;
};

} // namespace patrol::test
