#pragma once

#include "bullet/PhysicsScene.h"
#include "kits/firstperson/Npc.h"
#include "kits/firstperson/Walker.h"
#include "support/JsonList.h"

#include <string>
#include <vector>

namespace patrol::test {

// The game's side of an NPC reduced to what the kit calls: it writes down its orders, and, as the
// game's NPC does, spawns itself when it is enabled unless a spawner owns it.
class OrderedNpc : public Npc {
public:
    static const ComponentType& componentType() {
        static const ComponentType type = [] {
            TypeBuilder<OrderedNpc> builder("OrderedNpc");
            sharedFields(builder);
            return builder.build();
        }();
        return type;
    }

    struct Order {
        glm::vec3 position;
        bool run;
    };
    std::vector<Order> orders;
    // One line per spawn and order, with what a spawner sets: "spawn spawned hunt group=Patrol
    // first=2 run", "go".
    std::vector<std::string> journal;

    void SpawnNPC() override {
        const WaypointGroup* group = waypointGroup.get();
        journal.push_back(std::string("spawn") + (spawned ? " spawned" : "") + (huntPlayer ? " hunt" : "") +
                          (group ? " group=" + group->object().name() : "") +
                          " first=" + std::to_string(firstWaypoint) + (walkOnPatrol ? " walk" : " run") +
                          (standWatch ? " watch" : ""));
    }
    void GoToPosition(glm::vec3 position, bool runToPos) override {
        orders.push_back({position, runToPos});
        journal.push_back("go");
    }
    void turnTowards(glm::vec3) override { journal.push_back("turn"); }
    bool followsPlayer() const override { return following; }
    bool following = false;

protected:
    void onEnabled() override {
        if (!spawned) SpawnNPC();
    }
};

inline nlohmann::json npc(const std::string& name, glm::vec3 position, int faction,
                          nlohmann::json extra = nlohmann::json::array()) {
    nlohmann::json components = {{{"type", "OrderedNpc"}, {"factionNum", faction}},
                                 {{"type", "Health"}},
                                 capsuleCollider(0.4f, 1.8f, 1)};
    for (auto& component : asList(std::move(extra)))
        components.push_back(component);
    return thing(name, position, components);
}

// The officer: a walker on a kinematic capsule 2 m tall.
inline nlohmann::json officer(glm::vec3 position) {
    nlohmann::json body = thing(
        "Officer", position, {rigidbody(false, true), capsuleCollider(0.4f, 2.0f, 1), {{"type", "Walker"}}});
    body["tag"] = "Player";
    return body;
}

// A world with the test NPC registered; NPCs know the officer once `meetOfficer` ran.
class NpcScene : public ::testing::Test {
protected:
    NpcScene() { tw.world.components().add<OrderedNpc>(); }

    void load(nlohmann::json objects) { tw.load({{"objects", asList(std::move(objects))}}); }
    SceneObject& object(std::string_view path) { return tw.object(path); }
    OrderedNpc& npcAt(std::string_view path) { return *tw.object(path).getComponent<OrderedNpc>(); }
    template <class T> T& component(std::string_view path) { return *tw.object(path).getComponent<T>(); }

    // What the game's NPC takes from the camera at enable: the officer and his walker.
    void meetOfficer(OrderedNpc& who) {
        SceneObject& body = object("Officer");
        who.playerTransform = &body;
        who.playerWalker = body.getComponent<Walker>();
    }

    TestWorld tw;
};

} // namespace patrol::test
