#pragma once

#include "firstperson/OnFootScene.h"
#include "kits/firstperson/Health.h"
#include "kits/firstperson/NpcAttack.h"
#include "kits/firstperson/PlayerController.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/Weapon.h"
#include "npc/AI.h"
#include "platform/components/Animator.h"
#include "platform/components/AudioSource.h"
#include "platform/components/NavMeshAgent.h"

#include <cstdint>
#include <functional>
#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <vector>

namespace patrol::test {

// An NPC as the shipped prefab makes one, with the AI's own defaults unless `ai` says otherwise:
// layer 11, an agent, a 1.8 m capsule, health, a weapon, and its animated model in "NAME/Model".
// `yaw` turns it (0 faces +z).
inline nlohmann::json npc(const std::string& name, glm::vec3 position,
                          nlohmann::json ai = nlohmann::json::object(), float yaw = 0.0f) {
    ai["type"] = "AI";
    if (!ai.contains("objectWithAnims")) ai["objectWithAnims"] = name + "/Model";
    nlohmann::json body =
        thing(name, position,
              {{{"type", "NavMeshAgent"}, {"radius", 0.4}, {"angularSpeed", 360}},
               {{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"radius", 0.4}, {"height", 1.8}},
               {{"type", "Health"}},
               {{"type", "NpcAttack"}},
               ai});
    body["layer"] = 11;
    body["rotation"] = {0, yaw, 0};
    nlohmann::json model = thing("Model", {}, {{{"type", "Animator"}}});
    model["layer"] = 11;
    body["children"] = nlohmann::json::array({model});
    return body;
}

// A waypoint group "NAME" of markers "NAME/0", "NAME/1", ... at the points given.
inline nlohmann::json waypoints(const std::string& name, const std::vector<glm::vec3>& points) {
    nlohmann::json group = thing(name, {}, {{{"type", "WaypointGroup"}}});
    group["children"] = nlohmann::json::array();
    for (std::size_t i = 0; i < points.size(); ++i) {
        group["children"].push_back(thing(std::to_string(i), points[i], nlohmann::json::array()));
        group["components"][0]["waypoints"].push_back(name + "/" + std::to_string(i));
    }
    return group;
}

// A yard 60 m square of walkable ground around the origin, with the "NPC Manager", the officer (the
// kit's on-foot player, "Player") and the NPCs and scenery a test gives, walked on a real navigation
// mesh at 60 frames a second. The shipped NPC prefab "Npc" is at hand for spawners.
class NpcYard : public ::testing::Test {
protected:
    NpcYard() : tw(withPrefabs(m_content)) {}

    static WorldSettings withPrefabs(const TempDir& content) {
        std::filesystem::create_directories(content.path() / "prefabs");
        std::filesystem::copy_file(defaultContentDir() / "prefabs" / "Npc.json",
                                   content.path() / "prefabs" / "Npc.json");
        WorldSettings settings;
        settings.contentDir = content.path();
        return settings;
    }

    void open(nlohmann::json objects, glm::vec3 officerAt = {0, 0, -20}) {
        objects = asList(std::move(objects));
        const float h = 30.0f;
        objects.push_back(thing("Ground", {0, 0, 0},
                                {{{"type", "MeshCollider"},
                                  {"vertices", {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}},
                                  {"triangles", {0, 2, 1, 0, 3, 2}}}}));
        objects.push_back(thing("NPC Manager", {0, 0, 0}, {{{"type", "NpcRegistry"}}}));
        nlohmann::json officer = player(officerAt);
        officer["components"].push_back({{"type", "Health"}}); // as the shipped officer carries it
        objects.push_back(std::move(officer));
        tw.load({{"objects", std::move(objects)}});
    }

    SceneObject& object(std::string_view path) { return tw.object(path); }
    template <class T> T& on(std::string_view path) {
        return present(tw.object(path).getComponent<T>(),
                       "no " + T::componentType().name() + " on " + std::string(path));
    }
    AI& ai(std::string_view path) { return on<AI>(path); }
    int animState(std::string_view npc) {
        return on<Animator>(std::string(npc) + "/Model").integer("AnimState");
    }
    Weapon& gun() { return on<Weapon>("Player/Weapons/Gun"); }
    float now() const { return static_cast<float>(tw.world.clock().now); }

    void frames(int count) {
        for (int i = 0; i < count; ++i)
            tw.world.step();
    }
    void advance(double seconds) { tw.world.advance(seconds); }
    // Steps frame by frame until `done` holds or `seconds` have passed; whether it held.
    bool stepUntil(double seconds, const std::function<bool()>& done) {
        const auto count = static_cast<int>(seconds * 60);
        for (int i = 0; i < count; ++i) {
            tw.world.step();
            if (done()) return true;
        }
        return false;
    }
    // What a listener hears of `source` over `seconds` of frames: each one-shot it begins.
    std::vector<AudioSource::OneShot> heard(const AudioSource& source, double seconds) {
        std::vector<AudioSource::OneShot> begun;
        std::uint64_t known = source.oneShotsBegun();
        stepUntil(seconds, [&] {
            for (const AudioSource::OneShot& shot : source.oneShots())
                if (shot.serial > known) begun.push_back(shot);
            known = source.oneShotsBegun();
            return false;
        });
        return begun;
    }
    float across(std::string_view a, glm::vec3 b) { return levelDistance(object(a).position(), b); }
    int linesWith(std::string_view text) const {
        int count = 0;
        for (const auto& line : tw.world.logHub().captured())
            count += line.text.find(text) != std::string::npos;
        return count;
    }

private:
    TempDir m_content; // before the world, which reads its prefabs from it

protected:
    TestWorld tw;
};

} // namespace patrol::test
