#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace patrol {

// content/scenes.json: the scenes in build order, each with the file that holds it and the other
// names that open it.
class SceneList {
public:
    struct Entry {
        int index = 0;
        std::string name;
        std::filesystem::path file; // relative to the content folder
        std::vector<std::string> aliases;
    };

    // Reads the list; on failure returns nothing and sets `error`.
    static std::optional<SceneList> read(const std::filesystem::path& contentDir, std::string& error);

    const std::vector<Entry>& entries() const { return m_entries; }
    const Entry* find(std::string_view nameOrAlias) const;
    const Entry* at(int index) const;
    const std::filesystem::path& contentDir() const { return m_contentDir; }

private:
    std::filesystem::path m_contentDir;
    std::vector<Entry> m_entries;
};

} // namespace patrol
