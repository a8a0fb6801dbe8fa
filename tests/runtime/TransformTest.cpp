// World placements are cached per object; these cases change a hierarchy after every placement was
// read once (so every cache is filled) and check that what is read next is what the locals say.

#include "support/TestWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <string>
#include <vector>

namespace patrol::test {
namespace {

// The world matrix composed from scratch, parent by parent.
glm::mat4 composed(const SceneObject& object) {
    // Applies scale first, then rotation, then translation. It reads only local values, so a stale
    // cached placement cannot slip into the expected result.
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), object.localPosition()) *
                            glm::mat4_cast(object.localRotation()) *
                            glm::scale(glm::mat4(1.0f), object.localScale());
    return object.parent() ? composed(*object.parent()) * local : local;
}

// Multiplied up the parents separately instead of being taken from the matrix. Scale is mixed into
// the matrix, and uneven scale such as Dock's, with a turned child under it, would skew its axes.
glm::quat composedRotation(const SceneObject& object) {
    return object.parent() ? composedRotation(*object.parent()) * object.localRotation()
                           : object.localRotation();
}

void expectPlacement(const SceneObject& object) {
    SCOPED_TRACE(object.path());
    const glm::mat4 world = composed(object);
    // The fourth column of the matrix holds the translation.
    const glm::vec3 position(world[3]);
    // Three different values, none of them zero, so that a swapped axis, a lost turn or a wrong
    // scale shows in the result.
    const glm::vec3 probe(0.5f, -1.0f, 2.0f);
    const glm::vec3 probed(world * glm::vec4(probe, 1.0f));
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(object.position()[axis], position[axis], 1e-4f) << "position axis " << axis;
        EXPECT_NEAR(object.transformPoint(probe)[axis], probed[axis], 1e-4f) << "point axis " << axis;
    }
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1.
    // The absolute value accepts both.
    EXPECT_NEAR(std::fabs(glm::dot(object.rotation(), composedRotation(object))), 1.0f, 1e-5f);
}

struct TransformCase {
    // Also becomes the name of the generated test, so it has to be a valid test name, without
    // spaces.
    std::string name;
    std::function<void(TestWorld&)> change;
    std::vector<std::string> moved; // the objects whose placement the change may move
};
// GoogleTest finds this by argument type and prints the name when a case fails, in place of the
// raw bytes of the struct.
void PrintTo(const TransformCase& c, std::ostream* out) {
    *out << c.name;
}

class TransformCache : public ::testing::TestWithParam<TransformCase> {};

// Root/Arm/Hand and Root/Other, each already turned and scaled, plus a second root to move to.
const nlohmann::json hierarchy = {
    {"objects",
     {{{"name", "Root"},
       {"position", {1, 2, 3}},
       {"rotation", {0, 30, 0}},
       {"children",
        {{{"name", "Arm"},
          {"position", {0, 1, 2}},
          {"rotation", {10, 0, 0}},
          {"scale", {2, 2, 2}},
          {"children", {{{"name", "Hand"}, {"position", {0.5f, 0, 1}}}}}},
         {{"name", "Other"}, {"position", {-1, 0, 0}}}}}},
      {{"name", "Dock"}, {"position", {10, 0, -5}}, {"rotation", {0, -90, 0}}, {"scale", {1, 3, 1}}}}}};

TEST_P(TransformCache, EveryReadAfterAChangeMatchesTheComposedLocals) {
    TestWorld tw;
    tw.load(hierarchy);
    const std::vector<std::string> paths{"Root", "Root/Arm", "Root/Arm/Hand", "Root/Other", "Dock"};
    std::map<std::string, std::uint64_t> versions;
    for (const std::string& path : paths) {
        // This first read fills the caches, so that the change below has something to invalidate.
        expectPlacement(tw.object(path));
        versions[path] = tw.object(path).transformVersion();
    }

    // Twice, with only the versions read in between: the second change must count as well.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each change builds on the current values, so the second round makes a real difference
        // again.
        GetParam().change(tw);
        for (const std::string& path : paths) {
            const bool moved = std::count(GetParam().moved.begin(), GetParam().moved.end(), path) > 0;
            const std::uint64_t version = tw.object(path).transformVersion();
            // Works in both directions: a listed object must get a new version, and an unlisted
            // one must keep its old one. A change that invalidated the whole hierarchy would fail
            // as well.
            EXPECT_EQ(version != versions[path], moved) << path;
            versions[path] = version;
        }
    }
    // Placements are compared only after both rounds, so a cache left over from before either
    // change would show here.
    for (const std::string& path : paths)
        expectPlacement(tw.object(path));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TransformCache,
    ::testing::Values(TransformCase{"RootMoved",
                                    [](TestWorld& tw) {
                                        SceneObject& root = tw.object("Root");
                                        // Root goes from x = 1 to 1.5 in the first round and to 2
                                        // in the second. Dock is a root of its own and stays put.
                                        root.setPosition(root.position() + glm::vec3(0.5f, 0, 0));
                                    },
                                    {"Root", "Root/Arm", "Root/Arm/Hand", "Root/Other"}},
                      TransformCase{"RootTurned",
                                    [](TestWorld& tw) {
                                        tw.object("Root").rotateLocal({0, 1, 0}, 15);
                                    },
                                    {"Root", "Root/Arm", "Root/Arm/Hand", "Root/Other"}},
                      TransformCase{"ArmScaled",
                                    [](TestWorld& tw) {
                                        SceneObject& arm = tw.object("Root/Arm");
                                        // Grows the scale from 2 to 3 and then to 4.5. It moves
                                        // Hand, which sits off Arm's origin, but neither Root nor
                                        // Other.
                                        arm.setLocalScale(arm.localScale() * 1.5f);
                                    },
                                    {"Root/Arm", "Root/Arm/Hand"}},
                      TransformCase{"ArmPlacedInTheWorld",
                                    [](TestWorld& tw) {
                                        SceneObject& arm = tw.object("Root/Arm");
                                        // Sets world values on a child, which have to be turned
                                        // into locals under Root. The position is read after the
                                        // rotation was written, so that read must already be up to
                                        // date.
                                        arm.setRotation(
                                            glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 0, 1)) *
                                            arm.rotation());
                                        arm.setPosition(arm.position() + glm::vec3(0, -1, 0));
                                    },
                                    {"Root/Arm", "Root/Arm/Hand"}},
                      TransformCase{"HandMovedLocally",
                                    [](TestWorld& tw) {
                                        SceneObject& hand = tw.object("Root/Arm/Hand");
                                        // Hand has no children, so its own version is the only one
                                        // that may change.
                                        hand.setLocalPosition(hand.localPosition() + glm::vec3(0, 0, 1));
                                    },
                                    {"Root/Arm/Hand"}},
                      TransformCase{"ArmReparentedBackAndForth",
                                    [](TestWorld& tw) {
                                        SceneObject& arm = tw.object("Root/Arm");
                                        SceneObject& dock = tw.object("Dock");
                                        arm.setParent(&dock);
                                        // Checks the placement while Arm hangs under the unevenly
                                        // scaled Dock. The comparison is with Arm's locals at this
                                        // moment, so it does not depend on which placement
                                        // setParent keeps.
                                        expectPlacement(arm);
                                        // Arm has to return to Root, because the test looks it up
                                        // by the path "Root/Arm" afterwards. Its version must
                                        // still differ, although it ends under the parent it began
                                        // with.
                                        arm.setParent(&tw.object("Root"));
                                    },
                                    {"Root/Arm", "Root/Arm/Hand"}}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return info.param.name; });

} // namespace
} // namespace patrol::test
