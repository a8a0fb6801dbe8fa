/*
 * Loads the content folder's table of colours, textures and models and answers lookups in it by
 * name. Looks::read fills a local table from looks.json in a fixed order, colours with their
 * textures first, then shape models, then the mesh files of models/, and gives up with an error
 * text at the first fault, so a caller never gets a half-filled table. Colours refer to textures
 * by index into a list that grows as new names turn up. The lookups then find entries by
 * string_view and hand out pointers or references into the maps.
 */
#include "engine/Looks.h"

#include "engine/JsonFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>

namespace patrol {

namespace {

// colour() returns a reference, so the fallback has to outlive the call. It is unlit, so lighting
// does not alter the magenta.
const Looks::Colour missingColour{{1.0f, 0.0f, 1.0f, 1.0f}, true};

// Models name no objects, so a reference in one is always a fault.
class NoReferences : public ReferenceResolver {
public:
    SceneObject* resolve(std::string_view, std::string& error) const override {
        error = "a model cannot refer to objects";
        return nullptr;
    }
};

} // namespace

// Each pair of digits after the # becomes one channel divided by 255. With six digits the loop
// runs three times and alpha keeps its initial 1: "#ff8000" gives 1, 128/255 (about 0.502), 0 and
// 1.
std::optional<glm::vec4> parseHexColour(std::string_view text) {
    if (!text.starts_with('#') || (text.size() != 7 && text.size() != 9)) return std::nullopt;
    glm::vec4 rgba{1.0f};
    for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
        unsigned value = 0;
        const char* first = text.data() + 1 + 2 * i;
        const auto [end, error] = std::from_chars(first, first + 2, value, 16);
        // from_chars stops quietly at the first character that is no hex digit. For "1g" it reads
        // 1 without an error, so the end position must be checked too.
        if (error != std::errc() || end != first + 2) return std::nullopt;
        rgba[static_cast<int>(i)] = static_cast<float>(value) / 255.0f;
    }
    return rgba;
}

std::optional<Looks> Looks::read(const std::filesystem::path& contentDir, std::string& error) {
    const std::filesystem::path file = contentDir / "looks.json";
    Looks looks;
    std::error_code ignored;
    // A failed check counts as no file. The empty table is returned at once, before models/ is
    // looked at.
    if (!std::filesystem::exists(file, ignored)) return looks;
    nlohmann::json json;
    if (!readJsonFile(file, json, error)) return std::nullopt;
    const std::string where = file.string() + ": ";
    if (!json.is_object()) {
        error = where + "expected an object with \"colors\" and \"models\"";
        return std::nullopt;
    }
    // Unknown keys are refused, so a misspelt "colours" gives an error instead of a table without
    // colours.
    for (const auto& [key, value] : json.items())
        if (key != "colors" && key != "models") {
            error = where + "unknown key \"" + key + "\" (expected colors, models)";
            return std::nullopt;
        }
    if (json.contains("colors")) {
        if (!json["colors"].is_object()) {
            error = where + "colors: expected an object of colour names";
            return std::nullopt;
        }
        for (const auto& [name, entry] : json["colors"].items()) {
            const nlohmann::json& value = entry;  // clang 14 cannot capture a structured binding in a lambda
            Colour colour;
            // An entry is either the hex text itself or an object holding it under "color". An
            // object without that key yields null, which is no string and so fails the check
            // below.
            const nlohmann::json& hex = value.is_object() ? value.value("color", nlohmann::json()) : value;
            std::optional<glm::vec4> rgba = hex.is_string() ? parseHexColour(hex.get<std::string>()) : std::nullopt;
            // An optional key passes when the entry is plain text or lacks the key; a key that is
            // present must pass its test. The typed reads further down rely on this, since the
            // library throws on a wrong type.
            const auto keyIs = [&](const char* key, auto test) {
                return !value.is_object() || !value.contains(key) || test(value[key]);
            };
            const bool wellFormed =
                rgba && keyIs("unlit", [](const nlohmann::json& v) { return v.is_boolean(); }) &&
                keyIs("texture", [](const nlohmann::json& v) { return v.is_string(); }) &&
                keyIs("tile", [](const nlohmann::json& v) {
                    return v.is_number() && v.get<double>() > 0.0 && v.get<double>() <= 1000.0;
                });
            if (!wellFormed) {
                error = where + "colors." + name +
                        ": expected \"#rrggbb\", \"#rrggbbaa\" or {\"color\": \"#rrggbb\", \"unlit\": true, "
                        "\"texture\": \"Brick\", \"tile\": 3 (metres, above 0 up to 1000)}";
                return std::nullopt;
            }
            colour.rgba = *rgba;
            colour.unlit = value.is_object() && value.value("unlit", false);
            if (value.is_object() && value.contains("tile")) colour.tile = value["tile"].get<float>();
            if (value.is_object() && value.contains("texture") &&
                !looks.readTexture(contentDir, value["texture"].get<std::string>(), colour, error)) {
                // The message on the right is the one readTexture has just written; it gains the
                // file and the colour's name.
                error = where + "colors." + name + ": " + error;
                return std::nullopt;
            }
            looks.m_colours.emplace(name, colour);
        }
    }
    if (json.contains("models")) {
        if (!json["models"].is_object()) {
            error = where + "models: expected an object of model names";
            return std::nullopt;
        }
        const NoReferences noReferences;
        for (const auto& [name, value] : json["models"].items()) {
            std::vector<VisualShape> shapes;
            // The codec reports a fault as text, and an empty text means the shapes were read.
            if (std::string fault = FieldCodec<std::vector<VisualShape>>::read(value, shapes, noReferences);
                !fault.empty()) {
                error = where + "models." + name + ": " + fault;
                return std::nullopt;
            }
            looks.m_models.emplace(name, std::move(shapes));
        }
    }
    // This comes after the shape models because it checks its file names against them.
    if (!looks.readMeshModels(contentDir, error)) return std::nullopt;
    return looks;
}

// Sets the colour's texture index, adding the texture to the list on first use. Colours naming the
// same texture share one entry, and the file is opened once. On failure neither the colour nor the
// list changes.
bool Looks::readTexture(const std::filesystem::path& contentDir, const std::string& name, Colour& colour,
                        std::string& error) {
    const auto known = std::find_if(m_textures.begin(), m_textures.end(),
                                    [&](const Texture& texture) { return texture.name == name; });
    if (known != m_textures.end()) {
        colour.texture = static_cast<int>(known - m_textures.begin());
        return true;
    }
    const std::filesystem::path file = contentDir / "textures" / (name + ".png");
    Texture texture;
    texture.name = name;
    texture.file = file;
    // A PNG file opens with its signature and its header chunk, which gives the width and height.
    std::array<unsigned char, 24> head{};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    const std::array<unsigned char, 16> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // A missing file and one shorter than 24 bytes both leave the stream failed, so one test
    // covers them.
    if (!in || !std::equal(signature.begin(), signature.end(), head.begin())) {
        error = "the texture " + file.string() + " cannot be read as PNG";
        return false;
    }
    // The bytes 0, 0, 2, 0 give 2 * 256 = 512. A first byte of 128 or more makes the result
    // negative, which the check for sizes below 1 refuses.
    const auto bigEndian = [&](std::size_t at) {
        return static_cast<int>(head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]);
    };
    texture.size = {bigEndian(16), bigEndian(20)};
    if (texture.size.x < 1 || texture.size.y < 1 || texture.size.x > 4096 || texture.size.y > 4096) {
        error = "the texture " + file.string() + " is " + std::to_string(texture.size.x) + " x " +
                std::to_string(texture.size.y) + " pixels (from 1 x 1 to 4096 x 4096)";
        return false;
    }
    // Comparing with the first texture is enough, as each later one had to match it to be added.
    if (!m_textures.empty() && texture.size != m_textures.front().size) {
        error = "the texture " + file.string() + " is " + std::to_string(texture.size.x) + " x " +
                std::to_string(texture.size.y) + " pixels, but " + m_textures.front().name + " is " +
                std::to_string(m_textures.front().size.x) + " x " + std::to_string(m_textures.front().size.y) +
                " (all textures are of one size)";
        return false;
    }
    colour.texture = static_cast<int>(m_textures.size());
    m_textures.push_back(std::move(texture));
    return true;
}

bool Looks::readMeshModels(const std::filesystem::path& contentDir, std::string& error) {
    const std::filesystem::path folder = contentDir / "models";
    std::error_code failed;
    // The folder is optional; without it there are simply no mesh models.
    if (!std::filesystem::is_directory(folder, failed)) return true;
    std::vector<std::filesystem::path> files;
    // If the folder cannot be opened the loop runs zero times, and the error code tells that from
    // an empty folder. Extensions are matched by case, so "Car.GLB" is skipped.
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed))
        if (entry.path().extension() == ".glb" || entry.path().extension() == ".gltf") files.push_back(entry.path());
    if (failed) {
        error = folder.string() + ": cannot be listed (" + failed.message() + ")";
        return false;
    }
    // Directory order is unspecified; sorting makes the same file get the blame on every run.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        std::optional<MeshModel> model = readModelFile(file, error);
        if (!model) return false;
        const std::string name = file.stem().string();
        // Shape models and mesh models share one set of names. Car.glb and Car.gltf both have the
        // stem "Car", so the second, Car.gltf, is refused.
        if (m_models.count(name) || !m_meshModels.emplace(name, std::move(*model)).second) {
            error = file.string() + ": a model named \"" + name + "\" is already in looks.json or models/";
            return false;
        }
    }
    return true;
}

// The pointer leads into this table's map and must not outlive it.
const MeshModel* Looks::meshModel(std::string_view name) const {
    auto found = m_meshModels.find(name);
    return found == m_meshModels.end() ? nullptr : &found->second;
}

const Looks::Colour& Looks::colour(std::string_view name) const {
    auto found = m_colours.find(name);
    return found == m_colours.end() ? missingColour : found->second;
}

std::vector<std::string> Looks::colourNames() const {
    std::vector<std::string> names;
    for (const auto& [name, colour] : m_colours)
        names.push_back(name);
    return names;
}

const std::vector<VisualShape>* Looks::model(std::string_view name) const {
    auto found = m_models.find(name);
    return found == m_models.end() ? nullptr : &found->second;
}

} // namespace patrol
