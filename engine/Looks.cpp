#include "engine/Looks.h"

#include "engine/JsonFile.h"

#include <charconv>

namespace patrol {

namespace {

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

std::optional<glm::vec4> parseHexColour(std::string_view text) {
    if (!text.starts_with('#') || (text.size() != 7 && text.size() != 9)) return std::nullopt;
    glm::vec4 rgba{1.0f};
    for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
        unsigned value = 0;
        const char* first = text.data() + 1 + 2 * i;
        const auto [end, error] = std::from_chars(first, first + 2, value, 16);
        if (error != std::errc() || end != first + 2) return std::nullopt;
        rgba[static_cast<int>(i)] = static_cast<float>(value) / 255.0f;
    }
    return rgba;
}

std::optional<Looks> Looks::read(const std::filesystem::path& contentDir, std::string& error) {
    const std::filesystem::path file = contentDir / "looks.json";
    Looks looks;
    std::error_code ignored;
    if (!std::filesystem::exists(file, ignored)) return looks;
    nlohmann::json json;
    if (!readJsonFile(file, json, error)) return std::nullopt;
    const std::string where = file.string() + ": ";
    if (!json.is_object()) {
        error = where + "expected an object with \"colors\" and \"models\"";
        return std::nullopt;
    }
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
        for (const auto& [name, value] : json["colors"].items()) {
            Colour colour;
            const nlohmann::json& hex = value.is_object() ? value.value("color", nlohmann::json()) : value;
            std::optional<glm::vec4> rgba = hex.is_string() ? parseHexColour(hex.get<std::string>()) : std::nullopt;
            if (!rgba || (value.is_object() && !value.value("unlit", nlohmann::json(false)).is_boolean())) {
                error = where + "colors." + name +
                        ": expected \"#rrggbb\", \"#rrggbbaa\" or {\"color\": \"#rrggbb\", \"unlit\": true}";
                return std::nullopt;
            }
            colour.rgba = *rgba;
            colour.unlit = value.is_object() && value.value("unlit", false);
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
            if (std::string fault = FieldCodec<std::vector<VisualShape>>::read(value, shapes, noReferences);
                !fault.empty()) {
                error = where + "models." + name + ": " + fault;
                return std::nullopt;
            }
            looks.m_models.emplace(name, std::move(shapes));
        }
    }
    return looks;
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
