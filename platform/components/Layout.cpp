/*
 * Works out where widgets lie on the screen. `screenRect` finds the canvas above an object, sizes
 * it in canvas units for the given screen, places each laid-out ancestor in the one above it from
 * the canvas downwards, and scales the result back to the screen. Nothing is cached, so a changed
 * layout shows in the next call.
 */
#include "platform/components/Layout.h"

#include <algorithm>

#include "platform/components/Canvas.h"
#include "platform/object/SceneObject.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>

namespace patrol {

const ComponentType& Layout::componentType() {
    static const ComponentType type =
        TypeBuilder<Layout>("Layout")
            .summary("Where a widget sits on its canvas: anchors, pivot, offset "
                     "and size, with its colour, font size, text alignment and opacity.")
            .field("anchorMin", &Layout::anchorMin)
            .field("anchorMax", &Layout::anchorMax)
            .field("pivot", &Layout::pivot)
            .field("offset", &Layout::offset)
            .field("size", &Layout::size)
            .field("color", &Layout::color)
            .field("fontSize", &Layout::fontSize)
            .field("textAlign", &Layout::textAlign)
            .field("opacity", &Layout::opacity)
            .within(0, 1)
            .build();
    return type;
}

// The anchors mark a span of the parent, and `size` is added to it. Across a parent 1280 wide,
// both anchors at 1, pivot 1, offset -20 and size 200 give 1060 to 1260. Anchors 0 and 1 with
// pivot 0.5, offset 0 and size -40 stretch it from 20 to 1260.
ScreenRect Layout::placeIn(const ScreenRect& parent) const {
    const glm::vec2 span = parent.size();
    const glm::vec2 low = parent.min + span * anchorMin;
    const glm::vec2 high = parent.min + span * anchorMax;
    const glm::vec2 extent = high - low + size;
    const glm::vec2 pivotAt = low + (high - low) * pivot + offset;
    const glm::vec2 min = pivotAt - extent * pivot;
    return {min, min + extent};
}

// Makes a bar growing from the parent's left edge over its full height: 0.25 covers the left
// quarter. With `size` zero the anchors alone set the extent, so earlier placement is overwritten.
void Layout::fillTo(float share) {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {share > 0.0f ? std::min(share, 1.0f) : 0.0f, 1.0f}; // NaN is an empty bar
    pivot = {0.0f, 0.5f};
    offset = size = {0.0f, 0.0f};
}

// Sets the same value on the whole subtree, replacing each widget's own opacity. Objects without a
// layout are passed through to reach their children.
void setOpacity(SceneObject& object, float opacity) {
    if (Layout* layout = object.getComponent<Layout>()) layout->opacity = opacity;
    for (SceneObject* child : object.children())
        setOpacity(*child, opacity);
}

Canvas* canvasOf(const SceneObject& object) {
    return object.enclosing<Canvas>();
}

float screenUnit(glm::vec2 screenSize, glm::vec2 referenceSize) {
    // Held at the screen's height, unless the screen is narrower than the reference's shape: then
    // held at its width, so that nothing laid out on it falls off the sides.
    if (!(referenceSize.x > 0.0f && referenceSize.y > 0.0f)) return 1.0f;
    // The smaller ratio fits both sides. For a 1280 by 720 reference, a 1920 by 1080 screen gives
    // 1.5 and a 960 by 720 screen gives 0.75.
    return std::min(screenSize.x / referenceSize.x, screenSize.y / referenceSize.y);
}

float canvasScale(const Canvas& canvas, glm::vec2 screenSize) {
    return screenUnit(screenSize, canvas.referenceSize);
}

namespace {

// The rectangle of `object` in canvas units, given the canvas's own rectangle.
std::optional<ScreenRect> rectUnder(const SceneObject& object, const Canvas& canvas,
                                    const ScreenRect& whole) {
    const Layout* layout = object.getComponent<Layout>();
    if (!layout) return std::nullopt;
    ScreenRect parent = whole;
    // Placed in the nearest laid-out object above it, up to the canvas.
    const SceneObject* above = &object == &canvas.object() || !object.parent()
                                   ? nullptr
                                   : object.parent()->enclosingWhere([&canvas](const SceneObject& at) {
                                         // Stops at the canvas's object even if it has no layout,
                                         // so that nothing above the canvas takes part.
                                         return at.getComponent<Layout>() || &at == &canvas.object();
                                     });
    // Without a rectangle for the canvas's object, `parent` stays the whole canvas.
    if (above)
        if (std::optional<ScreenRect> rect = rectUnder(*above, canvas, whole)) parent = *rect;
    return layout->placeIn(parent);
}

} // namespace

std::optional<ScreenRect> screenRect(const SceneObject& object, glm::vec2 screenSize) {
    const Canvas* canvas = canvasOf(object);
    if (!canvas) return std::nullopt;
    const float scale = canvasScale(*canvas, screenSize);
    // The canvas in its own units, at least as large as the reference: a 960 by 720 screen at
    // scale 0.75 becomes 1280 by 960.
    const ScreenRect whole{{0.0f, 0.0f}, screenSize / scale};
    std::optional<ScreenRect> rect = rectUnder(object, *canvas, whole);
    if (rect) *rect = {rect->min * scale, rect->max * scale};
    return rect;
}

} // namespace patrol
