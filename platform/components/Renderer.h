#pragma once

#include "platform/object/Component.h"
#include "platform/object/FieldCodec.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <vector>

namespace patrol {

// A material of a renderer: its name and the offsets of its texture properties ("_MainTex").
struct Material {
    std::string name;
    std::map<std::string, glm::vec2, std::less<>> textureOffsets;

    glm::vec2 textureOffset(std::string_view property) const;
    void setTextureOffset(std::string_view property, glm::vec2 offset);
};

// In scene data a material is its name, or {"name": "Road", "offsets": {"_MainTex": [0, 0.5]}}.
template <> struct FieldCodec<Material> {
    static std::string typeName() { return "material"; }
    static std::string read(const nlohmann::json& json, Material& value, const ReferenceResolver&);
    static nlohmann::json write(const Material& value);
    static std::size_t length(const Material&) { return 1; }
};

// One solid of an object's look, in the object's own axes.
struct VisualShape {
    enum class Kind { Box, Sphere, Capsule, Cylinder };

    static constexpr std::string_view recordName = "shape";
    static void describe(RecordBuilder<VisualShape>& record);

    Kind shape = Kind::Box;
    glm::vec3 center{0.0f};
    // Box: the edge lengths. Sphere: the diameter is x. Capsule and cylinder: x is the diameter and
    // y the whole length along the shape's own y axis (a capsule's caps included).
    glm::vec3 size{1.0f};
    glm::vec3 rotation{0.0f}; // degrees, as an object's rotation
    std::string material;     // empty: the renderer's first material
};

template <> struct FieldCodec<VisualShape::Kind> {
    static std::string typeName() { return "shape kind (box, sphere, capsule or cylinder)"; }
    static std::string read(const nlohmann::json& json, VisualShape::Kind& value, const ReferenceResolver&);
    static nlohmann::json write(const VisualShape::Kind& value);
    static std::size_t length(const VisualShape::Kind&) { return 1; }
};

// What draws an object. Its enabled flag is the component's; the window draws it: the solid
// colliders of its object in its first material (`drawColliders`), then the shapes of its
// `model` (a shared look of the content's look table, such as a car or a figure) and its own
// `shapes`, so that no art file is needed.
class Renderer : public Component {
public:
    static const ComponentType& componentType();
    std::vector<Material> materials;
    std::string model;
    std::vector<VisualShape> shapes;
    bool drawColliders = true;
};

} // namespace patrol
