#pragma once

#include "platform/object/Component.h"

#include <glm/vec2.hpp>
#include <optional>
#include <string>

namespace patrol {

class Canvas;

// A rectangle on the screen, in pixels (or canvas units) from the top-left corner, y downwards.
struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 centre() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 point) const {
        return point.x >= min.x && point.y >= min.y && point.x < max.x && point.y < max.y;
    }
};

// Where a widget (or a panel) sits in the rectangle of its parent: the nearest object above it
// with a Layout, or else its canvas. Units are the canvas's reference units.
//
// The anchors pick a part of the parent's rectangle, as fractions from its top-left corner: equal
// anchors pin the widget to one point of it (a corner, an edge's middle, the centre), different
// ones stretch it with the parent. `size` is added to the anchored span, so a pinned widget is
// `size` big and a stretched one grows (or, negative, shrinks) by it. The widget's `pivot`, a
// fraction of its own rectangle, lands `offset` away from the anchored point.
class Layout : public Component {
public:
    static const ComponentType& componentType();

    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 offset{0.0f};
    glm::vec2 size{200.0f, 60.0f};
    // The name of a colour of the content's colour table to fill the rectangle with; empty fills
    // nothing (a button then has the button colour).
    std::string color;
    float fontSize = 28.0f; // reference units of a text line's height
    // Where a text sits in the rectangle, as a fraction of it: the centre by default, so a panel's
    // title goes to its top with a y near 0.
    glm::vec2 textAlign{0.5f};
    // How much of the widget shows, 0 (none: it is not drawn and takes no press) to 1 (all): its
    // fill and its text are drawn this opaque. A fading overlay lowers it as it clears.
    float opacity = 1.0f;

    ScreenRect placeIn(const ScreenRect& parent) const;
    // Makes the widget a bar's fill: stretched over the left `share` (held within 0..1; NaN is 0) of
    // its parent's rectangle, whole height.
    void fillTo(float share);
};

// Sets the opacity of the object's widget and of every widget below it (a map with its marks, a
// gauge with its bar), shown or not.
void setOpacity(SceneObject& object, float opacity);

// The canvas an object belongs to: the nearest Canvas on it or above it, or null.
Canvas* canvasOf(const SceneObject& object);

// The object's rectangle in pixels on a screen of `screenSize`, or nothing if it has no Layout or
// no canvas. On a screen of its canvas's reference size, the rectangle is in canvas units.
std::optional<ScreenRect> screenRect(const SceneObject& object, glm::vec2 screenSize);

// Pixels per canvas unit on a screen of `screenSize`.
float canvasScale(const Canvas& canvas, glm::vec2 screenSize);
// Pixels per unit of a canvas of `referenceSize` on a screen of `screenSize`: the screen's height
// over the reference's, or its width over the reference's where the screen is the narrower shape.
float screenUnit(glm::vec2 screenSize, glm::vec2 referenceSize = {1280.0f, 720.0f});

} // namespace patrol
