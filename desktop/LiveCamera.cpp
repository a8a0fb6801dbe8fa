/*
 * Turns a camera's object into an eye, three axes and a lens, and builds from them the matrices a
 * renderer needs. Without a camera, the defaults of `View` stand.
 */
#include "desktop/LiveCamera.h"

#include "platform/components/Camera.h"
#include "platform/object/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

namespace patrol {

glm::mat4 View::viewMatrix() const {
    glm::mat4 view(1.0f);
    for (int column = 0; column < 3; ++column) {
        view[column][0] = right[column];
        view[column][1] = up[column];
        // Depth is negated because OpenGL looks down -z: a point one unit ahead of the eye gets z
        // = -1.
        view[column][2] = -forward[column];
    }
    // Moves the eye to the origin, measured along each axis.
    view[3][0] = -glm::dot(right, eye);
    view[3][1] = -glm::dot(up, eye);
    view[3][2] = glm::dot(forward, eye);
    return view;
}

glm::mat4 View::projection(float aspect) const {
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

View viewOf(const Camera* camera) {
    View view;
    if (!camera) return view;
    const SceneObject& object = camera->object();
    view.eye = object.position();
    view.forward = object.forward();
    view.up = object.up();
    view.right = object.right();
    view.fieldOfView = camera->fieldOfView;
    view.nearClip = camera->nearClip;
    view.farClip = camera->farClip;
    return view;
}

} // namespace patrol
