#include "editor/Picking.h"
#include "editor/TransformHandle.h"

#include "editor/YardContent.h"
#include "engine/Looks.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace patrol::test {
namespace {

// The yard from its camera, as the window draws it: +x to the right of +z, +y up.
ScreenView yardView(glm::vec3 eye = {0, 2, -10}, glm::vec3 target = {0, 0.5f, 5}) {
    const glm::vec3 forward = glm::normalize(target - eye);
    const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), forward));
    const glm::vec3 up = glm::cross(forward, right);
    glm::mat4 view(1.0f);
    for (int column = 0; column < 3; ++column) {
        view[column][0] = right[column];
        view[column][1] = up[column];
        view[column][2] = -forward[column];
    }
    view[3] = glm::vec4(-glm::dot(right, eye), -glm::dot(up, eye), glm::dot(forward, eye), 1.0f);
    ScreenView screen;
    screen.viewProjection = glm::perspective(glm::radians(60.0f), 1280.0f / 720.0f, 0.1f, 500.0f) * view;
    screen.eye = eye;
    return screen;
}

SceneObject* clicked(World& world, const ScreenView& view, glm::vec2 pixel) {
    glm::vec3 origin, direction;
    view.ray(pixel, origin, direction);
    const std::optional<Pick> pick = pickAlong(world, Looks(), origin, direction);
    return pick ? pick->object : nullptr;
}

TEST(Picking, AClickMeetsTheNearestDrawnSolidAndAPrefabsPartsGoWithTheirInstance) {
    EditedYard yard;
    World& world = yard.test->world;
    SceneEditor& editor = *yard.editor;
    const ScreenView view = yardView();
    auto at = [&](glm::vec3 point) { return *view.project(point); };
    // The sign's collider, the cone's body and its tip, and nothing at the sky.
    EXPECT_EQ(clicked(world, view, at({0, 0, 5})), &yard.object("Yard/Sign"));
    EXPECT_EQ(clicked(world, view, at({1, 1, 0})), &yard.object("Yard/Cone1/Tip"));
    EXPECT_EQ(clicked(world, view, at({1, 0.3f, 0})), &yard.object("Yard/Cone1"));
    EXPECT_EQ(clicked(world, view, {640, 5}), nullptr);
    // Of two solids on one line, the nearer: from behind the sign, then from in front of the cone.
    const glm::vec3 behindTheSign(-0.2f, 0.4f, 10), beforeTheCone(2.2f, 0.4f, -10);
    EXPECT_EQ(pickAlong(world, Looks(), behindTheSign, beforeTheCone - behindTheSign)->object, &yard.object("Yard/Sign"));
    EXPECT_EQ(pickAlong(world, Looks(), beforeTheCone, behindTheSign - beforeTheCone)->object, &yard.object("Yard/Cone1"));

    // The first click on a part of a prefab picks its instance; the next goes inside.
    SceneObject& tip = yard.object("Yard/Cone1/Tip");
    EXPECT_EQ(editor.pickFor(tip), &yard.object("Yard/Cone1"));
    editor.select(editor.pickFor(tip));
    EXPECT_EQ(editor.pickFor(tip), &tip);
    EXPECT_EQ(editor.pickFor(yard.object("Yard/Sign")), &yard.object("Yard/Sign"));

    // What is hidden or a trigger volume is not drawn, and so not met.
    yard.object("Yard/Sign").setActive(false);
    EXPECT_EQ(clicked(world, view, at({0, 0, 5})), nullptr);
}

TEST(TransformHandle, ADragAlongAHandleChangesOneNumberOfTheObjectInSnappedSteps) {
    EditedYard yard;
    const ScreenView view = yardView();
    SceneObject& sign = yard.object("Yard/Sign");
    using Mode = TransformHandle::Mode;

    // Each handle is grabbed along its own line, and only there.
    for (Mode mode : {Mode::Move, Mode::Rotate, Mode::Scale}) {
        const glm::vec3 value = mode == Mode::Scale ? glm::vec3(1) : mode == Mode::Move ? glm::vec3(0, 0, 5) : glm::vec3(0);
        const auto lines = TransformHandle::lines(mode, sign, value, view);
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(std::string(TransformHandle::key(mode)) + " axis " + std::to_string(axis));
            const auto& line = lines[static_cast<std::size_t>(axis)];
            ASSERT_GE(line.size(), 2u);
            const glm::vec2 onIt = mode == Mode::Rotate ? line[line.size() / 8] : 0.3f * line[0] + 0.7f * line[1];
            EXPECT_EQ(TransformHandle::axisAt(mode, sign, value, view, onIt), axis);
        }
        EXPECT_EQ(TransformHandle::axisAt(mode, sign, value, view, {20, 700}), std::nullopt);
    }

    // Moving along x: the pointer's way across the screen is metres at the sign's distance.
    const glm::vec2 centre = *view.project(sign.position());
    const float metre = view.pixelsPerMetre(sign.position());
    const TransformHandle move(Mode::Move, 0, sign, {0, 0, 5}, view, centre, 0.5f);
    EXPECT_EQ(move.valueAt(centre + glm::vec2(2.2f * metre, 0)), glm::vec3(2, 0, 5));
    EXPECT_EQ(move.valueAt(centre + glm::vec2(2.3f * metre, 0)), glm::vec3(2.5f, 0, 5));
    EXPECT_EQ(move.valueAt(centre - glm::vec2(1.1f * metre, 0)), glm::vec3(-1, 0, 5));
    const TransformHandle free(Mode::Move, 0, sign, {0, 0, 5}, view, centre, 0.0f);
    EXPECT_NEAR(free.valueAt(centre + glm::vec2(2.2f * metre, 0)).x, 2.2f, 0.05f);

    // Turning about y: a quarter of the ring is 90 degrees, snapped to 15.
    const auto ring = TransformHandle::lines(Mode::Rotate, sign, glm::vec3(0), view)[1];
    const TransformHandle turn(Mode::Rotate, 1, sign, glm::vec3(0, 10, 0), view, ring[0], 15.0f);
    const glm::vec3 turned = turn.valueAt(ring[12]);
    EXPECT_EQ(turned.x, 0.0f);
    EXPECT_EQ(std::abs(turned.y - 10.0f) > 80.0f && std::abs(turned.y - 10.0f) < 100.0f, true) << turned.y;
    EXPECT_EQ(std::fmod(turned.y, 15.0f), 0.0f);

    // Scaling along x, across the view: twice as far from the centre, twice the scale.
    const auto xLine = TransformHandle::lines(Mode::Scale, sign, glm::vec3(1), view)[0];
    const glm::vec2 grip = 0.5f * (xLine[0] + xLine[1]);
    const TransformHandle grow(Mode::Scale, 0, sign, glm::vec3(1), view, grip, 0.1f);
    EXPECT_EQ(grow.valueAt(xLine[1]), glm::vec3(2, 1, 1));
    EXPECT_EQ(grow.valueAt(grip), glm::vec3(1, 1, 1));
}

} // namespace
} // namespace patrol::test
