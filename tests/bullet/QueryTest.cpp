/*
 * Checks the ray, sphere and segment queries of the physics world against scenes whose hit
 * distances can be worked out by hand. Fixtures load a fixed scene in SetUp, or the test builds
 * one from its case, and the query then runs mostly without a step in between, so colliders must
 * be found as soon as they are loaded. Cases list the collider's object and the distance expected,
 * and misses are cases of their own. Trigger volumes stand in the way in several scenes and must
 * not be reported. Some plain tests reuse the scene of a parameterized fixture; they have no
 * parameter and must not call GetParam().
 */
#include "PhysicsScene.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/components/Collider.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace patrol::test {
namespace {

// Takes the object by value and returns the changed copy, so it can wrap a thing() in place. The
// layer is an index, whereas the masks hold a bit for each layer: layer 3 is matched by 1 << 3.
nlohmann::json onLayer(nlohmann::json object, int layer) {
    object["layer"] = layer;
    return object;
}

using Found = std::vector<std::pair<std::string, float>>; // collider object, distance

struct RayCase {
    const char* name;
    glm::vec3 origin;
    glm::vec3 direction;
    float maxDistance;
    std::int32_t layerMask;
    // The hits in any order: one test sorts them and the other picks the smallest distance.
    Found expected;
};
void PrintTo(const RayCase& c, std::ostream* out) {
    *out << c.name;
}

class RaycastAll : public PhysicsScene, public ::testing::WithParamInterface<RayCase> {
protected:
    // Along +x from the origin: boxes at 2, 5 (layer 3) and 8, a trigger volume at 11, a ball body at
    // 14 (layer 3) and a mesh wall standing across the axis at 17.
    void SetUp() override {
        nlohmann::json wall = thing("Wall", {17, 0, 0}, {quadMesh(4)});
        // The quad lies flat, as when it serves as a ground, and a quarter turn about z stands it
        // across the x axis.
        wall["rotation"] = {0, 0, 90};
        load({thing("Near", {2, 0, 0}, {boxCollider({1, 1, 1})}),
              onLayer(thing("Mid", {5, 0, 0}, {boxCollider({1, 1, 1})}), 3),
              thing("Far", {8, 0, 0}, {boxCollider({1, 1, 1})}),
              thing("Zone", {11, 0, 0}, {boxCollider({1, 1, 1}, true)}),
              onLayer(thing("Ball", {14, 0, 0}, {sphereCollider(0.5f), rigidbody(false)}), 3), wall});
    }
};

TEST_P(RaycastAll, ReturnsEverySolidColliderOnTheRayOnceWithItsDistance) {
    const RayCase& c = GetParam();
    // Into a buffer that holds the hits of another cast, as a caster's buffer does: they go.
    std::vector<RaycastHit> hits;
    // This cast fills the buffer with five hits, so a query that appended instead of replacing
    // would fail the size check in each case.
    physics().raycastAll({0, 0, 0}, {1, 0, 0}, 20, allLayers, hits);
    physics().raycastAll(c.origin, c.direction, c.maxDistance, c.layerMask, hits);
    Found found;
    // The direction is normalized inside the loop, so the zero direction, which has no unit
    // vector, never gets that far: it must give no hits.
    for (const RaycastHit& hit : hits) {
        found.emplace_back(hit.collider->object().name(), hit.distance);
        // Every hit faces back along the ray and lies where its distance says.
        const glm::vec3 unit = glm::normalize(c.direction);
        EXPECT_NEAR(glm::dot(hit.normal, unit), -1.0f, 1e-3f) << hit.collider->object().name();
        EXPECT_LT(glm::length(hit.point - (c.origin + unit * hit.distance)), 1e-3f);
    }
    // Both lists are sorted by name, which is distinct for each object, so equal indices refer to
    // the same object. A collider reported twice shows up as a size mismatch.
    std::sort(found.begin(), found.end());
    Found expected = c.expected;
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(found.size(), expected.size()) << testing::PrintToString(found);
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].first, expected[i].first);
        EXPECT_NEAR(found[i].second, expected[i].second, 1e-3f) << found[i].first;
    }
}

TEST_P(RaycastAll, RaycastGivesTheNearestOfThoseHits) {
    const RayCase& c = GetParam();
    const std::optional<RaycastHit> hit =
        physics().raycast(c.origin, c.direction, c.maxDistance, c.layerMask);
    // The two queries must agree on misses too: no expected hits means an empty optional.
    ASSERT_EQ(hit.has_value(), !c.expected.empty());
    if (!hit) return;
    // Picks by distance, since a case may list its hits in any order.
    const auto nearest = std::min_element(c.expected.begin(), c.expected.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(hit->collider->object().name(), nearest->first);
    EXPECT_NEAR(hit->distance, nearest->second, 1e-3f);
    // Computed only after the early return, because the case with a zero direction would divide by
    // zero here.
    const glm::vec3 unit = glm::normalize(c.direction);
    EXPECT_NEAR(glm::dot(hit->normal, unit), -1.0f, 1e-3f);
    EXPECT_LT(glm::length(hit->point - (c.origin + unit * hit->distance)), 1e-3f);
}

constexpr std::int32_t layer3 = 1 << 3;

// Distances run to the near surface: Near is 1 m wide at x = 2, so its face is at 1.5. The first
// case has a direction of length 2 and the same distances, so lengths are in metres and not in
// multiples of the direction. A ray starting inside a box does not report that box: from x = 2 the
// first hit is Mid at 4.5 - 2 = 2.5. The backward ray meets the wall from its other side, so a
// mesh is hit from both, and it ends at x = 10, short of Far.
INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastAll,
    ::testing::Values(
        RayCase{"Everything",
                {0, 0, 0},
                {2, 0, 0},
                20,
                allLayers,
                {{"Near", 1.5f}, {"Mid", 4.5f}, {"Far", 7.5f}, {"Ball", 13.5f}, {"Wall", 17.0f}}},
        RayCase{"MaskLeavesOutLayer3",
                {0, 0, 0},
                {1, 0, 0},
                20,
                ~layer3,
                {{"Near", 1.5f}, {"Far", 7.5f}, {"Wall", 17.0f}}},
        RayCase{"OnlyLayer3", {0, 0, 0}, {1, 0, 0}, 20, layer3, {{"Mid", 4.5f}, {"Ball", 13.5f}}},
        RayCase{"ShortRay", {0, 0, 0}, {1, 0, 0}, 6, allLayers, {{"Near", 1.5f}, {"Mid", 4.5f}}},
        RayCase{"StartingInsideABox",
                {2, 0, 0},
                {1, 0, 0},
                20,
                allLayers,
                {{"Mid", 2.5f}, {"Far", 5.5f}, {"Ball", 11.5f}, {"Wall", 15.0f}}},
        RayCase{"Backwards", {20, 0, 0}, {-1, 0, 0}, 10, allLayers, {{"Wall", 3.0f}, {"Ball", 5.5f}}},
        RayCase{"ZeroDirection", {0, 0, 0}, {0, 0, 0}, 20, allLayers, {}},
        RayCase{"NegativeLength", {0, 0, 0}, {1, 0, 0}, -5, allLayers, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SweepCase {
    const char* name;
    glm::vec3 origin;
    float radius;
    float maxDistance;
    std::int32_t layerMask;
    // The object's name and how far the sphere's centre travels before touching it, or empty for a
    // miss.
    std::optional<std::pair<std::string, float>> expected;
};
void PrintTo(const SweepCase& c, std::ostream* out) {
    *out << c.name;
}

class SphereCast : public PhysicsScene, public ::testing::WithParamInterface<SweepCase> {
protected:
    // Along +x: a trigger volume at 2, box A (1 m) at 5, box B (1 m, layer 2) at 8.
    void SetUp() override {
        load({thing("Zone", {2, 0, 0}, {boxCollider({1, 1, 1}, true)}),
              thing("A", {5, 0, 0}, {boxCollider({1, 1, 1})}),
              onLayer(thing("B", {8, 0, 0}, {boxCollider({1, 1, 1})}), 2)});
    }
};

TEST_P(SphereCast, FindsTheFirstColliderTheSphereTouches) {
    const SweepCase& c = GetParam();
    const std::optional<RaycastHit> hit =
        physics().sphereCast(c.origin, c.radius, {1, 0, 0}, c.maxDistance, c.layerMask);
    ASSERT_EQ(hit.has_value(), c.expected.has_value());
    if (!hit) return;
    EXPECT_EQ(hit->collider->object().name(), c.expected->first);
    // Looser than for rays, as a sweep is solved by iteration and not in closed form.
    EXPECT_NEAR(hit->distance, c.expected->second, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, SphereCast,
    ::testing::Values(SweepCase{"Centred", {0, 0, 0}, 0.5f, 20, allLayers, std::pair{"A", 4.0f}},
                      // Its centre 0.9 m up, the sphere meets A's top edge 0.3 m short of the face, less
                      // 2.7 cm: Bullet rounds a box's edges by its 4 cm collision margin.
                      SweepCase{"GrazingTheEdge", {0, 0.9f, 0}, 0.5f, 20, allLayers, std::pair{"A", 4.227f}},
                      SweepCase{"PassingAbove", {0, 1.1f, 0}, 0.5f, 20, allLayers, std::nullopt},
                      SweepCase{"TooShort", {0, 0, 0}, 0.5f, 3.5f, allLayers, std::nullopt},
                      SweepCase{"MaskSkipsA", {0, 0, 0}, 0.5f, 20, 1 << 2, std::pair{"B", 7.0f}},
                      SweepCase{"StartingInsideA", {4.8f, 0, 0}, 0.5f, 20, allLayers, std::pair{"B", 2.2f}},
                      SweepCase{"ZeroRadius", {0, 0, 0}, 0.0f, 20, allLayers, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SphereCast, HitPointIsOnTheColliderAndTheNormalFacesTheSphere) {
    // The direction has length 3, so the sweep must normalize it.
    const std::optional<RaycastHit> hit = physics().sphereCast({0, 0, 0}, 0.5f, {3, 0, 0}, 20);
    ASSERT_TRUE(hit);
    // The point is where the surfaces meet, on A's face at 4.5, and not the sphere's centre, which
    // is at 4.0 by then.
    EXPECT_LT(glm::length(hit->point - glm::vec3(4.5f, 0, 0)), 2e-3f);
    EXPECT_LT(glm::length(hit->normal - glm::vec3(-1, 0, 0)), 1e-3f);
}

// Passes over the colliders of the objects of one name.
class PassingOver final : public ColliderFilter {
public:
    explicit PassingOver(std::string name) : m_name(std::move(name)) {}
    // Compares the name of the object that holds the collider, so a child's collider is judged by
    // the child's name even when it is part of its parent's body.
    bool passesOver(const Collider& collider) const override { return collider.object().name() == m_name; }

private:
    std::string m_name;
};

TEST_F(SphereCast, PassesOverWhatItsFilterPassesOverAndFindsTheNearestOther) {
    // The query gets only a pointer to the filter, so the filter is a named local that outlives
    // the call.
    const PassingOver a("A");
    const std::optional<RaycastHit> hit =
        physics().sphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, 20, allLayers, nullptr, &a);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name(), "B");
    // Without the filter the answer would be A at 4.0. B's face at 7.5 less the radius gives 7.0.
    EXPECT_NEAR(hit->distance, 7.0f, 2e-3f);
}

struct IgnoringCase {
    const char* name;
    // A ray or a sphere of 0.3 m passing over the body of `ignored`, or a ray whose filter passes over
    // the colliders of `ignored` and of everything below it.
    enum class Query { Ray, Sweep, RayFrom } query;
    glm::vec3 origin;
    glm::vec3 direction;
    // Names a body for Ray and Sweep and any object for RayFrom, as a path from the root such as
    // "Car/Roof". RayFrom cases must set it, because the test looks the caster up without a check.
    const char* ignored; // or null
    std::optional<std::pair<std::string, float>> expected;
};
using Query = IgnoringCase::Query;
void PrintTo(const IgnoringCase& c, std::ostream* out) {
    *out << c.name;
}

class IgnoringABody : public PhysicsScene, public ::testing::WithParamInterface<IgnoringCase> {
protected:
    // A car standing on a mesh ground: its box and the roof of a child object are parts of its body; a
    // trailer behind it is a child with a body of its own.
    void SetUp() override {
        // The car's box spans y 0.5 to 1.5 and x -1 to 1. Child positions are relative to the car,
        // so the roof spans y 1.75 to 2.25, and the trailer y 0.5 to 1.5 and x 2.5 to 3.5. The
        // expected distances follow from these bounds.
        load({thing("Ground", {0, 0, 0}, {quadMesh(20)}),
              thing("Car", {0, 1, 0}, {boxCollider({2, 1, 4}), rigidbody(false, true)},
                    {thing("Roof", {0, 1, 0}, {boxCollider({1, 0.5f, 1})}),
                     thing("Trailer", {3, 0, 0}, {boxCollider({1, 1, 1}), rigidbody(false, true)})})});
    }
};

// A part of a body passed over by the filter leaves the body's other parts in the way.
TEST_F(IgnoringABody, ASweepFilterPassesOverOnePartOfABody) {
    const PassingOver roof("Roof");
    const std::optional<RaycastHit> hit =
        physics().sphereCast({0, 5, 0}, 0.3f, {0, -1, 0}, 20, allLayers, nullptr, &roof);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name(), "Car");
    // The car's top is at 1.5. Had the roof counted, the sphere would have stopped after 5 - 2.25
    // - 0.3 = 2.45 m.
    EXPECT_NEAR(hit->distance, 5.0f - 1.5f - 0.3f, 2e-3f);
}

TEST_P(IgnoringABody, QueriesPassOverEveryPartOfTheIgnoredBodyOrCasterAndNothingElse) {
    const IgnoringCase& c = GetParam();
    // Stays null for RayFrom, whose object need not have a body (the roof has none) and is handed
    // over through the filter instead.
    const Rigidbody* ignored = c.ignored && c.query != Query::RayFrom ? &body(c.ignored) : nullptr;
    // Built only for RayFrom, and declared out here so that it is still alive when the raycast
    // below uses its address.
    std::optional<OwnColliders> caster;
    if (c.query == Query::RayFrom) caster.emplace(object(c.ignored));
    const std::optional<RaycastHit> hit =
        c.query == Query::Sweep
            ? physics().sphereCast(c.origin, 0.3f, c.direction, 20, allLayers, ignored)
            : physics().raycast(c.origin, c.direction, 20, allLayers, ignored, caster ? &*caster : nullptr);
    ASSERT_EQ(hit.has_value(), c.expected.has_value());
    if (!hit) return;
    EXPECT_EQ(hit->collider->object().name(), c.expected->first);
    EXPECT_NEAR(hit->distance, c.expected->second, 2e-3f);
}

// Ignoring a body and casting from an object differ at the trailer. With the car's body ignored, a
// ray at x = 3 still stops on the trailer after 5 - 1.5 = 3.5 m, because the trailer has a body of
// its own. With the car as caster the same ray reaches the ground after 5.0 m. The other way
// round, the roof as caster passes over itself only, and its parent's box is hit at 3.5 m. Sweeps
// stop a radius short: from x = -3 to the car's side at -1 is 2 - 0.3 = 1.7 m.
INSTANTIATE_TEST_SUITE_P(
    Queries, IgnoringABody,
    ::testing::Values(
        IgnoringCase{
            "FromInsideTheCarDown", Query::Ray, {0, 0.8f, 0}, {0, -1, 0}, "Car", std::pair{"Ground", 0.8f}},
        IgnoringCase{"OntoTheRoof", Query::Ray, {0, 5, 0}, {0, -1, 0}, nullptr, std::pair{"Roof", 2.75f}},
        IgnoringCase{"ThroughTheRoof", Query::Ray, {0, 5, 0}, {0, -1, 0}, "Car", std::pair{"Ground", 5.0f}},
        IgnoringCase{"OntoTheTrailer", Query::Ray, {3, 5, 0}, {0, -1, 0}, "Car", std::pair{"Trailer", 3.5f}},
        IgnoringCase{
            "ThroughTheTrailer", Query::Ray, {3, 5, 0}, {0, -1, 0}, "Car/Trailer", std::pair{"Ground", 5.0f}},
        IgnoringCase{"SweepIntoTheCar", Query::Sweep, {-3, 1, 0}, {1, 0, 0}, nullptr, std::pair{"Car", 1.7f}},
        IgnoringCase{
            "SweepThroughTheCar", Query::Sweep, {-3, 1, 0}, {1, 0, 0}, "Car", std::pair{"Trailer", 5.2f}},
        IgnoringCase{"SweepBackPastTheTrailer",
                     Query::Sweep,
                     {5, 1, 0},
                     {-1, 0, 0},
                     "Car/Trailer",
                     std::pair{"Car", 3.7f}},
        // Everything below the caster is its own, a child with a body of its own too.
        IgnoringCase{"FromTheCarThroughItsTrailer",
                     Query::RayFrom,
                     {3, 5, 0},
                     {0, -1, 0},
                     "Car",
                     std::pair{"Ground", 5.0f}},
        IgnoringCase{"FromTheRoofOntoTheCar",
                     Query::RayFrom,
                     {0, 5, 0},
                     {0, -1, 0},
                     "Car/Roof",
                     std::pair{"Car", 3.5f}},
        IgnoringCase{"FromTheTrailerOntoTheRoof",
                     Query::RayFrom,
                     {0, 5, 0},
                     {0, -1, 0},
                     "Car/Trailer",
                     std::pair{"Roof", 2.75f}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SegmentCase {
    const char* name;
    glm::vec3 from;
    glm::vec3 to;
    std::int32_t layerMask;
    bool blocked;
};
void PrintTo(const SegmentCase& c, std::ostream* out) {
    *out << c.name;
}

class SegmentBlocked : public PhysicsScene, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(SegmentBlocked, TellsWhetherAnySolidColliderLiesBetweenThePoints) {
    // A wall (layer 1) across x = 5, 4 m high and wide; a trigger volume at x = 2.
    load({onLayer(thing("Wall", {5, 0, 0}, {boxCollider({1, 4, 4})}), 1),
          thing("Zone", {2, 0, 0}, {boxCollider({1, 1, 1}, true)})});
    const SegmentCase& c = GetParam();
    // The zone is left in the scene for each case, so a segment along the axis crosses a trigger
    // that must not block it.
    EXPECT_EQ(physics().segmentBlocked(c.from, c.to, c.layerMask), c.blocked);
}

// The wall spans x 4.5 to 5.5 and y and z -2 to 2. The segment ending at x = 4 crosses the zone
// but stops half a metre before the wall, and the one at y = 2.5 passes over it. The segment
// without length lies inside the wall and still counts as not blocked.
INSTANTIATE_TEST_SUITE_P(
    Segments, SegmentBlocked,
    ::testing::Values(SegmentCase{"ThroughTheWall", {0, 0, 0}, {10, 0, 0}, allLayers, true},
                      SegmentCase{"BackThroughTheWall", {10, 1, 1}, {0, 1, 1}, allLayers, true},
                      SegmentCase{"EndingShortThroughTheTrigger", {0, 0, 0}, {4, 0, 0}, allLayers, false},
                      SegmentCase{"AboveTheWall", {0, 2.5f, 0}, {10, 2.5f, 0}, allLayers, false},
                      SegmentCase{"WallMaskedOut", {0, 0, 0}, {10, 0, 0}, ~(1 << 1), false},
                      SegmentCase{"NoLength", {5, 0, 0}, {5, 0, 0}, allLayers, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct CapsuleCase {
    const char* name;
    // The axis the capsule lies along: 0 for x, 1 for y, 2 for z.
    int direction;
    float height;
    glm::vec3 scale;
    glm::vec3 origin; // the ray runs 10 m along `along`
    glm::vec3 along;
    // Empty when the ray must miss.
    std::optional<float> distance;
};
void PrintTo(const CapsuleCase& c, std::ostream* out) {
    *out << c.name;
}

class CapsuleHeight : public PhysicsScene, public ::testing::WithParamInterface<CapsuleCase> {};

TEST_P(CapsuleHeight, RayMeetsTheCapsuleUpToItsWholeHeightAndNoFurther) {
    const CapsuleCase& c = GetParam();
    nlohmann::json body = thing("Body", {0, 0, 0}, {capsuleCollider(0.5f, c.height, c.direction)});
    // The scale is set on the object and not on the collider, so the stretched cases check that
    // the height follows its object's scale.
    body["scale"] = vec(c.scale);
    load({body});
    const std::vector<RaycastHit> hits = physics().raycastAll(c.origin, c.along, 10);
    // The exact count also rules out a capsule reported once for its side and again for its cap.
    // It is asserted because hits[0] is read next.
    ASSERT_EQ(hits.size(), c.distance ? 1u : 0u);
    if (c.distance) {
        EXPECT_NEAR(hits[0].distance, *c.distance, 1e-3f);
    }
}

// A capsule of radius 0.5 and height 4 ends 2 m from its centre; 0.1 m inside the end, a ray
// crossing it meets the cap 0.3 m off the axis.
INSTANTIATE_TEST_SUITE_P(
    Capsules, CapsuleHeight,
    ::testing::Values(
        CapsuleCase{"UprightMiddle", 1, 4, {1, 1, 1}, {-5, 0, 0}, {1, 0, 0}, 4.5f},
        CapsuleCase{"UprightNearTheTop", 1, 4, {1, 1, 1}, {-5, 1.9f, 0}, {1, 0, 0}, 4.7f},
        CapsuleCase{"UprightAboveTheTop", 1, 4, {1, 1, 1}, {-5, 2.1f, 0}, {1, 0, 0}, std::nullopt},
        CapsuleCase{"AlongXNearTheEnd", 0, 4, {1, 1, 1}, {1.9f, 5, 0}, {0, -1, 0}, 4.7f},
        CapsuleCase{"AlongXPastTheEnd", 0, 4, {1, 1, 1}, {2.1f, 5, 0}, {0, -1, 0}, std::nullopt},
        CapsuleCase{"AlongZNearTheEnd", 2, 4, {1, 1, 1}, {0, 5, -1.9f}, {0, -1, 0}, 4.7f},
        CapsuleCase{"AlongZPastTheEnd", 2, 4, {1, 1, 1}, {0, 5, -2.1f}, {0, -1, 0}, std::nullopt},
        CapsuleCase{"StretchedNearTheTop", 1, 2, {1, 2, 1}, {-5, 1.9f, 0}, {1, 0, 0}, 4.7f},
        CapsuleCase{"StretchedAboveTheTop", 1, 2, {1, 2, 1}, {-5, 2.1f, 0}, {1, 0, 0}, std::nullopt},
        CapsuleCase{"ShorterThanItsWidthIsABall", 1, 0.5f, {1, 1, 1}, {-5, 0.4f, 0}, {1, 0, 0}, 4.7f},
        CapsuleCase{"ShorterThanItsWidthAbove", 1, 0.5f, {1, 1, 1}, {-5, 0.6f, 0}, {1, 0, 0}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsScene, ResizingAColliderTakesEffectAtTheNextStep) {
    load({thing("Post", {0, 0, 0}, {capsuleCollider(0.5f, 2, 1)})});
    // With height 2 the capsule ends 1 m above its centre, below the segment at 1.5.
    EXPECT_FALSE(physics().segmentBlocked({-5, 1.5f, 0}, {5, 1.5f, 0}));
    // Only the field is assigned, with no call to tell the physics world, so the step has to
    // notice the change. The end is then at 2 m and the segment is blocked.
    object("Post").getComponent<CapsuleCollider>()->height = 4;
    tw.world.step();
    EXPECT_TRUE(physics().segmentBlocked({-5, 1.5f, 0}, {5, 1.5f, 0}));
}

} // namespace
} // namespace patrol::test
