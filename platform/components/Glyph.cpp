/*
 * Describes the glyph component and converts its shape to and from a name in JSON. One table of
 * names serves reading and writing, so what is written can be read back.
 */
#include "platform/components/Glyph.h"

#include "platform/object/TypeBuilder.h"

#include <string_view>
#include <utility>

namespace patrol {

namespace {
// A new shape needs its entry here, or it is written as null and refused on reading; the message
// in `read` lists the names by itself.
constexpr std::pair<Glyph::Shape, std::string_view> shapeNames[] = {
    {Glyph::Shape::Arrow, "arrow"},
    {Glyph::Shape::Disc, "disc"},
    {Glyph::Shape::Ring, "ring"},
    {Glyph::Shape::Cross, "cross"},
};
} // namespace

// Returns an empty string on success; on failure it returns the message and leaves `value`
// untouched.
std::string FieldCodec<Glyph::Shape>::read(const nlohmann::json& json, Glyph::Shape& value,
                                           const ReferenceResolver&) {
    if (json.is_string())
        for (const auto& [shape, name] : shapeNames)
            if (json.get<std::string>() == name) {
                value = shape;
                return {};
            }
    return "expected arrow, disc, ring or cross, found " + json.dump();
}

nlohmann::json FieldCodec<Glyph::Shape>::write(const Glyph::Shape& value) {
    for (const auto& [shape, name] : shapeNames)
        if (shape == value) return std::string(name);
    return nullptr;
}

// The limit of 0 to 1 applies to `thickness` alone, as a share of the size; `angle` may be any
// number of degrees, so game code can keep turning it.
const ComponentType& Glyph::componentType() {
    static const ComponentType type = TypeBuilder<Glyph>("Glyph")
                                          .summary("A shape drawn in its widget's rectangle in its Layout's "
                                                   "colour: an arrow turned by `angle`, a disc, a ring or a "
                                                   "cross.")
                                          .field("shape", &Glyph::shape)
                                          .field("angle", &Glyph::angle)
                                          .field("thickness", &Glyph::thickness)
                                          .within(0, 1)
                                          .build();
    return type;
}

} // namespace patrol
