#pragma once

#include "editor/JsonText.h"
#include "platform/object/Handle.h"
#include "platform/object/Identity.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace patrol {

class Component;
class SceneObject;
class World;

// Edits the loaded scene while it runs: each edit changes the live objects and the scene file's
// text at once, and saving writes the text, so the file changes only where it was edited. An object
// the file declares (an object, its children, a prefab instance) is edited in its own entry; an
// object a prefab instance built is edited through that instance's overrides; objects made in play
// are not in the file and cannot be edited. Every edit is one step of undo and redo.
//
// The editor follows the world's scene loads: each load maps the objects built to the entries of
// the file they came from, and the world reads the edited scene from the editor's text while it
// has unsaved edits, so that a level restarted in play keeps them.
class SceneEditor {
public:
    // Where an object comes from in the scene file: the entry that declares it, and, for an object
    // a prefab instance built, its path below the instance's root ("" for the entry's own object).
    struct Source {
        JsonText::Path entry;
        std::string inside;
        friend bool operator==(const Source&, const Source&) = default;
    };

    explicit SceneEditor(World& world);
    ~SceneEditor();
    SceneEditor(const SceneEditor&) = delete;
    SceneEditor& operator=(const SceneEditor&) = delete;

    // The scene file of the loaded scene and its text as edited; none when the scene is not from
    // the scene list or its file cannot be read now (`unavailable` says why).
    const std::filesystem::path& file() const { return m_file; }
    const JsonText* text() const { return m_text ? &*m_text : nullptr; }
    const std::string& unavailable() const { return m_unavailable; }
    // Whether the text differs from the file as last read or saved.
    bool unsaved() const;

    // Where an object comes from, or null if the file does not declare it.
    const Source* sourceOf(const SceneObject& object) const;
    SceneObject* objectAt(const Source& source) const;
    // The path in the file's text of an object's `key`, or of its component's field when `type` is
    // given, as an edit would write it; empty with `error` when it has none.
    JsonText::Path placeOf(const SceneObject& object, std::string_view type, std::string_view key,
                           std::string& error) const;

    // What a click on `hit` in the view picks: the prefab instance that built it, unless something
    // of that instance is picked already, when it is `hit` itself (a second click goes inside).
    SceneObject* pickFor(SceneObject& hit) const;
    // The object picked for editing; it stays picked when the scene loads again.
    SceneObject* selected() const { return m_selected.get(); }
    void select(SceneObject* object);

    // The edits; each returns an empty text or why it was refused, when nothing changed.
    // One of the object's own values: "name", "tag", "layer", "active", "position", "scale" (3
    // numbers) or "rotation" (3 angles in degrees about x, y and z, applied z, then x, then y).
    std::string setProperty(SceneObject& object, std::string_view key, const nlohmann::json& value);
    // A registered field of the object's first component of `type`, or the part of its value at
    // the JSON pointer `part`; "enabled" is the component's own switch.
    std::string setField(SceneObject& object, std::string_view type, std::string_view field,
                         std::string_view part, const nlohmann::json& value);
    // A new instance of the prefab named `name` under `parent` (a root when null), at `position`
    // relative to it.
    std::string spawn(const std::string& prefab, SceneObject* parent, const std::string& name,
                      glm::vec3 position);
    // A copy of the object's entry beside it, named `name`.
    std::string duplicate(SceneObject& object, const std::string& name);
    std::string remove(SceneObject& object);
    // Moves the object under `parent` (a root when null), keeping where it is in the world.
    std::string reparent(SceneObject& object, SceneObject* parent);

    // What undo and redo would do next ("move Level3/Content/Briefing"), empty when nothing.
    std::string nextUndo() const;
    std::string nextRedo() const;
    bool undo();
    bool redo();
    std::size_t steps() const { return m_done.size(); }

    // Writes the text to the scene file if it has unsaved edits, through a file beside it that
    // replaces it whole, so a watcher never reads half of it. Empty, or why it could not be written.
    std::string save();
    // Takes up the file as it is on disk at the next load, dropping unsaved edits and the steps.
    void forgetEdits();

    // The prefabs a spawn may name: the files of the content's prefabs/ folder, by name.
    std::vector<std::string> prefabNames() const;
    // A free name for a new child of `parent` (a root when null) like `wanted`: itself, or with a
    // number after it ("Cone 2", "Checkpoint5").
    std::string freeName(SceneObject* parent, const std::string& wanted) const;

private:
    struct Step {
        std::string what;
        JsonText::Splice splice;
        std::function<void()> undoLive, redoLive;
    };

    void sceneLoaded(const nlohmann::json& data, const std::vector<SceneObject*>& objects,
                     const std::map<const SceneObject*, const nlohmann::json*>& descriptions,
                     const JsonText::Path& at);
    void mapEntries(const nlohmann::json& list, const JsonText::Path& listPath,
                    const std::map<const nlohmann::json*, SceneObject*>& declared);
    std::string refusal(const SceneObject& object) const;
    std::string origin() const { return m_file.string(); }
    int memberRank(const JsonText::Path& object, std::string_view key) const;
    std::string applyProperty(SceneObject& object, std::string_view key, const nlohmann::json& value);
    std::string applyField(Component& component, std::string_view field, const nlohmann::json& value);
    Component* componentOf(const SceneObject& object, std::string_view type, std::size_t* rank = nullptr) const;
    // Keeps the change of the text since `before` as one step, with the live side of undoing and
    // redoing it (which runs after the text's change).
    void record(const std::string& what, const std::string& before, std::function<void()> undoLive,
                std::function<void()> redoLive);
    // The live side of the structural edits: the objects of the entry at a path built, destroyed
    // or moved, and the map from objects to entries kept in step with the text.
    void liveInsert(const JsonText::Path& entry);
    void liveRemove(const JsonText::Path& entry);
    void liveMove(const JsonText::Path& from, const JsonText::Path& to, glm::vec3 position, glm::quat rotation,
                  glm::vec3 scale);

    World& m_world;
    std::uint64_t m_listener = 0;
    std::filesystem::path m_file;
    std::optional<JsonText> m_text;
    std::string m_savedText;
    std::string m_unavailable;
    std::map<Id, Source> m_sources;
    Handle<SceneObject> m_selected;
    std::optional<Source> m_selectedSource; // kept in step with the entries, for the next load
    std::vector<Step> m_done, m_undone;
};

} // namespace patrol
