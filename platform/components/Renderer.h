#pragma once

#include "platform/object/Component.h"
#include "platform/object/FieldCodec.h"

#include <glm/vec2.hpp>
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

// What draws an object. Its enabled flag is the component's; the window draws it.
class Renderer : public Component {
public:
    static const ComponentType& componentType();
    std::vector<Material> materials;
};

} // namespace patrol
