#pragma once

#include "engine/ModelFile.h"
#include "platform/components/Renderer.h"

#include <filesystem>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace patrol {

// How things look, from the content folder: `looks.json` gives the colour of every material and of
// the user interface, the texture a material is painted with and the models that renderers name,
// each a list of shapes; `models/` holds the mesh models (glTF 2.0, one per file, named after the
// file without its extension) and `textures/` the textures (PNG, all of one size: the table reads
// each one's size, the window its pixels).
//
//   {"colors": {"Asphalt": {"color": "#3a3d42", "texture": "Asphalt", "tile": 4},
//               "Glow": {"color": "#ffd34dcc", "unlit": true}},
//    "models": {"Car": [{"shape": "box", "center": [0, 0.4, 0], "size": [1.8, 0.6, 4.2]}, ...]}}
class Looks {
public:
    struct Colour {
        glm::vec4 rgba{1.0f};
        bool unlit = false; // lamps and glows ignore the light
        int texture = -1;   // into textures(), or -1 for a plain colour
        float tile = 1.0f;  // metres of the surface one copy of the texture covers
    };
    struct Texture {
        std::string name;
        std::filesystem::path file; // a PNG image; the window reads its pixels
        glm::ivec2 size{0};
    };

    // Reads the table; false with `error` naming the file and what is wrong in it. A folder without
    // the file has an empty table, which draws every material magenta.
    static std::optional<Looks> read(const std::filesystem::path& contentDir, std::string& error);

    // The colour of a material or of an interface colour name; magenta when the table lacks it.
    const Colour& colour(std::string_view name) const;
    bool hasColour(std::string_view name) const { return m_colours.find(name) != m_colours.end(); }
    // Every material and interface colour of the table, in the order of their names.
    std::vector<std::string> colourNames() const;
    // A model's shapes, or null if the table has no such model.
    const std::vector<VisualShape>* model(std::string_view name) const;
    // A mesh model of `models/`, or null if there is no such file.
    const MeshModel* meshModel(std::string_view name) const;
    bool hasModel(std::string_view name) const { return model(name) || meshModel(name); }
    const std::vector<Texture>& textures() const { return m_textures; }

private:
    bool readTexture(const std::filesystem::path& contentDir, const std::string& name, Colour& colour,
                     std::string& error);
    bool readMeshModels(const std::filesystem::path& contentDir, std::string& error);

    std::map<std::string, Colour, std::less<>> m_colours;
    std::map<std::string, std::vector<VisualShape>, std::less<>> m_models;
    std::map<std::string, MeshModel, std::less<>> m_meshModels;
    std::vector<Texture> m_textures;
};

// "#rrggbb" or "#rrggbbaa" as fractions of 1; nothing if the text is neither.
std::optional<glm::vec4> parseHexColour(std::string_view text);

} // namespace patrol
