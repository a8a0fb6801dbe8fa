#pragma once

#include "platform/object/Component.h"
#include "platform/object/FieldCodec.h"

namespace patrol {

// A shape drawn in its widget's rectangle in place of the plain fill, in the colour of the widget's
// Layout (and its opacity), as large as the rectangle's shorter side allows: an arrow pointing
// `angle` degrees clockwise from straight up, a disc, a ring or a cross of four strokes round an
// open centre (a crosshair). Ring and cross strokes are `thickness` times the glyph's size wide.
// Game code turns the arrow and moves the widget; the window draws it.
class Glyph : public Component {
public:
    static const ComponentType& componentType();

    enum class Shape { Arrow, Disc, Ring, Cross };

    Shape shape = Shape::Arrow;
    float angle = 0.0f;      // degrees clockwise from up
    float thickness = 0.12f; // a share of the glyph's size
};

template <> struct FieldCodec<Glyph::Shape> {
    static std::string typeName() { return "glyph shape (arrow, disc, ring or cross)"; }
    static std::string read(const nlohmann::json& json, Glyph::Shape& value, const ReferenceResolver&);
    static nlohmann::json write(const Glyph::Shape& value);
    static std::size_t length(const Glyph::Shape&) { return 1; }
};

} // namespace patrol
