/*
 * Tests points and upright capsules against a turned box and finds the height of its top, straight
 * from the BoxCollider's numbers. covers and touches share one conversion into the box's axes and
 * compare there, component by component. The collider is looked up at every call, so a changed box
 * counts at once.
 */
#include "kits/firstperson/WaterVolume.h"

#include "platform/components/BoxCollider.h"
#include "platform/object/TypeBuilder.h"

#include <cmath>
#include <glm/common.hpp>
#include <limits>

namespace patrol {

const ComponentType& WaterVolume::componentType() {
    static const ComponentType type =
        TypeBuilder<WaterVolume>("WaterVolume")
            .summary("Water filling its object's box: the walker wades in it and swims where it is deep.")
            .build();
    return type;
}

bool WaterVolume::local(glm::vec3 point, glm::vec3& offset, glm::vec3& halfSize) const {
    const BoxCollider* box = requireComponent<BoxCollider>();
    if (!box) return false;
    const SceneObject& self = object();
    const glm::vec3 scale = glm::abs(self.localScale());
    // Only the turn is undone here, not the scale: the offset stays a world distance, so the box's
    // centre and size are scaled to match it.
    offset = glm::inverse(self.rotation()) * (point - self.position()) - box->center * scale;
    halfSize = glm::abs(box->size) * scale * 0.5f;
    return true;
}

float WaterVolume::surfaceHeight() const {
    const BoxCollider* box = requireComponent<BoxCollider>();
    // Every ordered comparison with NaN is false, so a test such as "below the surface" fails by
    // itself when there is no box.
    if (!box) return std::numeric_limits<float>::quiet_NaN();
    const SceneObject& self = object();
    const glm::vec3 top =
        (box->center + glm::vec3(0.0f, std::fabs(box->size.y) * 0.5f, 0.0f)) * self.localScale();
    return (self.position() + self.rotation() * top).y;
}

bool WaterVolume::covers(glm::vec3 point) const {
    glm::vec3 offset, halfSize;
    if (!local(point, offset, halfSize)) return false;
    return glm::all(glm::lessThanEqual(glm::abs(offset), halfSize));
}

bool WaterVolume::touches(glm::vec3 middle, float halfHeight, float radius) const {
    glm::vec3 offset, halfSize;
    if (!local(middle, offset, halfSize)) return false;
    // Grows the box by the capsule's extents: with half size (2, 1, 2), radius 0.3 and half height
    // 0.9, the middle may be up to (2.3, 1.9, 2.3) from the centre.
    return glm::all(glm::lessThanEqual(glm::abs(offset), halfSize + glm::vec3(radius, halfHeight, radius)));
}

} // namespace patrol
