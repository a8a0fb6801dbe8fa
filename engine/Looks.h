#pragma once

#include "platform/components/Renderer.h"

#include <filesystem>
#include <glm/vec4.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace patrol {

// How things look, from `looks.json` of the content folder: the colour of every material and of
// the user interface, and the models that renderers name, each a list of shapes.
//
//   {"colors": {"Asphalt": "#3a3d42", "Glow": {"color": "#ffd34dcc", "unlit": true}},
//    "models": {"Car": [{"shape": "box", "center": [0, 0.4, 0], "size": [1.8, 0.6, 4.2]}, ...]}}
class Looks {
public:
    struct Colour {
        glm::vec4 rgba{1.0f};
        bool unlit = false; // lamps and glows ignore the light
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

private:
    std::map<std::string, Colour, std::less<>> m_colours;
    std::map<std::string, std::vector<VisualShape>, std::less<>> m_models;
};

// "#rrggbb" or "#rrggbbaa" as fractions of 1; nothing if the text is neither.
std::optional<glm::vec4> parseHexColour(std::string_view text);

} // namespace patrol
