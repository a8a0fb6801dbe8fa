#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace patrol {

class Camera;
class SceneObject;

// What the screen shows: an eye, its axes and its lens.
struct View {
    glm::vec3 eye{0.0f, 1.7f, 0.0f};
    glm::vec3 forward{0.0f, -0.17f, 0.985f};
    glm::vec3 up{0.0f, 0.985f, 0.17f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f; // degrees, top to bottom
    float nearClip = 0.1f;
    float farClip = 1500.0f;

    // The scene's axes have +x to the right of +z with +y up; the view matrix maps them to the
    // screen's right, up and depth, which mirrors them into OpenGL's right-handed eye space.
    glm::mat4 viewMatrix() const;
    glm::mat4 projection(float aspect) const;
};

// The view of a camera (the runtime's live camera), or the default view from the scene's origin
// when there is none.
View viewOf(const Camera* camera);

} // namespace patrol
