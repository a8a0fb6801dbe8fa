/*
 * Reads the ordered list of scenes and looks them up by name, alias or index. read checks each
 * item against the entries accepted before it and stops at the first problem, so a returned list
 * has indexes equal to positions. Lookups return pointers into m_entries, which must not be used
 * after the list is gone.
 */
#include "engine/SceneList.h"

#include "engine/JsonFile.h"

#include <algorithm>
#include <cstdint>

namespace patrol {

std::optional<SceneList> SceneList::read(const std::filesystem::path& contentDir, std::string& error) {
    const std::filesystem::path path = contentDir / "scenes.json";
    nlohmann::json json;
    if (!readJsonFile(path, json, error)) return std::nullopt;
    const std::string where = path.string() + ": ";
    if (!json.is_object() || !json.contains("scenes") || !json["scenes"].is_array()) {
        error = where + "expected an object with a \"scenes\" array";
        return std::nullopt;
    }
    SceneList list;
    list.m_contentDir = contentDir;
    for (const nlohmann::json& item : json["scenes"]) {
        // The entries accepted so far give the item's position, as a refused item ends the read.
        const std::string at = where + "scene " + std::to_string(list.m_entries.size()) + ": ";
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
            !item.contains("file") || !item["file"].is_string()) {
            error = at + "expected {\"index\", \"name\", \"file\", \"aliases\"}";
            return std::nullopt;
        }
        Entry entry;
        entry.index = static_cast<int>(list.m_entries.size());
        entry.name = item["name"].get<std::string>();
        entry.file = item["file"].get<std::string>();
        // "index" may be left out, but a written one has to agree with the order: the third scene
        // accepts only 2.
        if (item.contains("index") &&
            (!item["index"].is_number_integer() || item["index"].get<std::int64_t>() != entry.index)) {
            error = at + "\"index\" must be " + std::to_string(entry.index) + ", its position in the list";
            return std::nullopt;
        }
        if (item.contains("aliases")) {
            if (!item["aliases"].is_array() || !std::all_of(item["aliases"].begin(), item["aliases"].end(),
                                                            [](auto& a) { return a.is_string(); })) {
                error = at + "\"aliases\" must be an array of names";
                return std::nullopt;
            }
            entry.aliases = item["aliases"].get<std::vector<std::string>>();
        }
        // The entry is not in the list yet, so find cannot see its own name; that is why the alias
        // is compared with it separately.
        for (const std::string& name : entry.aliases)
            if (list.find(name) || name == entry.name) {
                error = at + "the name \"" + name + "\" is already used";
                return std::nullopt;
            }
        // Names and aliases share one set: a scene cannot take a name that an earlier scene has as
        // an alias.
        if (list.find(entry.name)) {
            error = at + "the name \"" + entry.name + "\" is already used";
            return std::nullopt;
        }
        list.m_entries.push_back(std::move(entry));
    }
    return list;
}

const SceneList::Entry* SceneList::find(std::string_view nameOrAlias) const {
    for (const Entry& entry : m_entries)
        if (entry.name == nameOrAlias ||
            std::find(entry.aliases.begin(), entry.aliases.end(), nameOrAlias) != entry.aliases.end())
            return &entry;
    return nullptr;
}

const SceneList::Entry* SceneList::at(int index) const {
    // An index outside the list gives null, and the sign is tested before the cast to an unsigned
    // type.
    return index >= 0 && static_cast<std::size_t>(index) < m_entries.size()
               ? &m_entries[static_cast<std::size_t>(index)]
               : nullptr;
}

} // namespace patrol
