/*
 * Gives the physics tests a common fixture, builders for JSON scene data and a component that
 * records contacts. A test composes collider, body and log entries with thing, hands them to load,
 * steps the world through tw and reads the results by object path or from the journal. The journal
 * is static and therefore shared by the logging components of a scene, which is what makes the
 * order between objects visible.
 */
#pragma once

#include "platform/components/Collider.h"
#include "platform/components/Rigidbody.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Physics.h"
#include "support/JsonList.h"
#include "support/TestWorld.h"

#include <string>
#include <vector>

namespace patrol::test {

// Writes every trigger and collision entry its object receives as "Self trigger Other" or
// "Self collision Other", in delivery order, into one shared journal.
class ContactLog : public Component {
public:
    // Built once, at the first call, and returned by reference afterwards. The name must stay
    // equal to the type that contactLog writes into scene data.
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<ContactLog>("ContactLog").build();
        return type;
    }
    // Lives as long as the process, so entries outlast the test that caused them until someone
    // clears them.
    static std::vector<std::string>& journal() {
        static std::vector<std::string> entries;
        return entries;
    }

protected:
    void onTriggerEntered(SceneObject& other) override { note("trigger", other); }
    void onCollisionEntered(SceneObject& other) override { note("collision", other); }

private:
    void note(const char* kind, SceneObject& other) {
        journal().push_back(object().name() + " " + kind + " " + other.name());
    }
};

// Scene data for the physics tests, in metres.
inline nlohmann::json vec(glm::vec3 v) {
    return {v.x, v.y, v.z};
}

inline nlohmann::json boxCollider(glm::vec3 size, bool trigger = false, glm::vec3 center = glm::vec3(0.0f)) {
    return {{"type", "BoxCollider"}, {"size", vec(size)}, {"isTrigger", trigger}, {"center", vec(center)}};
}
inline nlohmann::json sphereCollider(float radius, bool trigger = false) {
    return {{"type", "SphereCollider"}, {"radius", radius}, {"isTrigger", trigger}};
}
// direction picks the long axis: 0 for x, 1 for y, 2 for z. height is the whole length, round ends
// included.
inline nlohmann::json capsuleCollider(float radius, float height, int direction) {
    return {{"type", "CapsuleCollider"}, {"radius", radius}, {"height", height}, {"direction", direction}};
}
// A square of `side` metres in the object's x-z plane, facing up.
inline nlohmann::json quadMesh(float side) {
    // Corners run from -h to h, so the object's position is the centre. Both triangles are wound
    // to give a normal along +y by the right-hand rule; swapping two indices would turn one face
    // down.
    const float h = side / 2;
    return {{"type", "MeshCollider"},
            {"vertices", {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}}},
            {"triangles", {0, 2, 1, 0, 3, 2}}};
}
inline nlohmann::json rigidbody(bool gravity = true, bool kinematic = false, float drag = 0.0f) {
    return {{"type", "Rigidbody"}, {"useGravity", gravity}, {"isKinematic", kinematic}, {"drag", drag}};
}
inline nlohmann::json contactLog() {
    return {{"type", "ContactLog"}};
}

// A position in children is relative to the parent. With nlohmann json, braces around a single
// value can yield that value or a one-element array, depending on the compiler; both lists pass
// through asList.
inline nlohmann::json thing(const std::string& name, glm::vec3 position, nlohmann::json components,
                            nlohmann::json children = nlohmann::json::array()) {
    return {{"name", name},
            {"position", vec(position)},
            {"components", asList(std::move(components))},
            {"children", asList(std::move(children))}};
}

// A fresh world at 60 frames a second, with the contact journal cleared.
class PhysicsScene : public ::testing::Test {
protected:
    PhysicsScene() {
        // Has to come before load, because scene data refers to the component by its type name.
        tw.world.components().add<ContactLog>();
        ContactLog::journal().clear();
    }

    void load(nlohmann::json objects) { tw.load({{"objects", asList(std::move(objects))}}); }
    SceneObject& object(std::string_view path) { return tw.object(path); }
    // The object itself must carry a Rigidbody, since the pointer is dereferenced unchecked; a
    // child that is only part of its parent's body does not qualify.
    Rigidbody& body(std::string_view path) { return *tw.object(path).getComponent<Rigidbody>(); }
    Physics& physics() { return tw.world.physics(); }
    const std::vector<std::string>& journal() const { return ContactLog::journal(); }

    TestWorld tw;
};

} // namespace patrol::test
