/*
 * Turns a recorded shape into one line of text, with every number going through `shortestText`, so
 * points and colours are written alike.
 */
#include "engine/DebugShapes.h"

#include "platform/object/Text.h"

namespace patrol {

namespace {

std::string vector(glm::vec3 v) {
    return "(" + shortestText(v.x) + ", " + shortestText(v.y) + ", " + shortestText(v.z) + ")";
}

std::string colour(glm::vec4 c) {
    return "(" + shortestText(c.r) + ", " + shortestText(c.g) + ", " + shortestText(c.b) + ", " +
           shortestText(c.a) + ")";
}

} // namespace

std::string DebugShapes::describe(const Shape& shape) {
    // A sphere leaves out `to`, which only repeats its centre, and a line leaves out its radius of
    // 0.
    if (shape.kind == Shape::Kind::Sphere)
        return "sphere " + vector(shape.from) + " r " + shortestText(shape.radius) + " colour " +
               colour(shape.colour);
    return "line " + vector(shape.from) + " to " + vector(shape.to) + " colour " + colour(shape.colour);
}

} // namespace patrol
