// Editing the level as lines, as the window's editor writes them (docs/editor.md): every edit a
// designer makes in the window is one of these, so an editing session records and replays headless.

#include "scenario/Scenario.h"
#include "editor/SceneEditor.h"
#include "platform/object/SceneObject.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace patrol {

namespace {

// The verbs below, which need the run to follow its scene with an editor.
constexpr std::array<std::string_view, 12> editVerbs = {"select",    "set",    "move",     "rotate",
                                                        "scale",     "spawn",  "duplicate", "delete",
                                                        "reparent",  "undo",   "redo",     "save"};

// A value as a line gives it: JSON, else the text itself.
nlohmann::json valueOf(const std::string& text) {
    const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    return parsed.is_discarded() ? nlohmann::json(text) : parsed;
}

// The run's editor and the object at `path`, or a failure saying which is missing.
struct Target {
    SceneEditor* editor = nullptr;
    SceneObject* object = nullptr;
    std::string found;
};

Target target(ScenarioContext& context, const std::string& path) {
    Target target{context.editor(), nullptr, {}};
    if (!target.editor) {
        target.found = "no editor: the run does not follow its scene with one";
        return target;
    }
    if (!path.empty()) target.object = context.require(path, target.found);
    return target;
}

ScenarioOutcome outcome(const std::string& expected, const std::string& refused) {
    return refused.empty() ? ScenarioOutcome::done() : ScenarioOutcome::failed(expected, refused);
}

// `select PATH`: the object the window's panels show.
struct Select {
    std::string path;

    static Select parse(ScenarioArguments& arguments) { return {arguments.text("an object path")}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        Target at = target(context, path);
        if (!at.object) return ScenarioOutcome::failed(inQuotes(path) + " selected", at.found);
        at.editor->select(at.object);
        return ScenarioOutcome::done();
    }
};

// `set PATH KEY VALUE`: one of the object's own values (name, tag, layer, active, position,
// rotation, scale); `set PATH Type.field[/part] VALUE`: a field of its first component of the type,
// or `Type.enabled`, its switch.
struct Set {
    std::string path;
    std::string site;
    std::string value;

    static Set parse(ScenarioArguments& arguments) {
        Set set{arguments.text("an object path"), arguments.word("KEY or Type.field"),
                arguments.text("the value")};
        const std::size_t dot = set.site.find('.');
        if (arguments.ok() && dot != std::string::npos && (dot == 0 || dot + 1 == set.site.size()))
            arguments.fail("expected Type.field, found " + inQuotes(set.site));
        return set;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = inQuotes(path) + " " + site + " set to " + value;
        Target at = target(context, path);
        if (!at.object) return ScenarioOutcome::failed(expected, at.found);
        const std::size_t dot = site.find('.');
        if (dot == std::string::npos) return outcome(expected, at.editor->setProperty(*at.object, site, valueOf(value)));
        const std::size_t slash = site.find('/', dot);
        const std::string type = site.substr(0, dot);
        const std::string field = site.substr(dot + 1, slash == std::string::npos ? std::string::npos : slash - dot - 1);
        const std::string part = slash == std::string::npos ? "" : site.substr(slash);
        return outcome(expected, at.editor->setField(*at.object, type, field, part, valueOf(value)));
    }
};

// `move PATH X Y Z`, `rotate PATH X Y Z` (degrees), `scale PATH X Y Z`: the object's own
// placement, relative to its parent, as a handle drag ends.
struct Place {
    std::string path;
    glm::vec3 value;
    std::string key;

    static Place parse(ScenarioArguments& arguments, const std::string& key) {
        Place place{arguments.text("an object path"), {}, key};
        for (int i = 0; i < 3; ++i)
            place.value[i] = static_cast<float>(arguments.number(i == 0 ? "x" : i == 1 ? "y" : "z"));
        return place;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = inQuotes(path) + " " + key + " set";
        Target at = target(context, path);
        if (!at.object) return ScenarioOutcome::failed(expected, at.found);
        return outcome(expected, at.editor->setProperty(*at.object, key, {value.x, value.y, value.z}));
    }
};

// The parent's path and the name of a new object at `path`.
std::pair<std::string, std::string> split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// `spawn PREFAB PATH X Y Z`: a new instance of the prefab at PATH (its parent's path and its name),
// placed relative to the parent.
struct Spawn {
    std::string prefab;
    std::string path;
    glm::vec3 position;

    static Spawn parse(ScenarioArguments& arguments) {
        Spawn spawn{arguments.text("a prefab"), arguments.text("the new object's path"), {}};
        for (int i = 0; i < 3; ++i)
            spawn.position[i] = static_cast<float>(arguments.number(i == 0 ? "x" : i == 1 ? "y" : "z"));
        return spawn;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = inQuotes(prefab) + " spawned at " + inQuotes(path);
        const auto [parentPath, name] = split(path);
        Target at = target(context, parentPath);
        if (!at.editor || (!parentPath.empty() && !at.object)) return ScenarioOutcome::failed(expected, at.found);
        return outcome(expected, at.editor->spawn(prefab, at.object, name, position));
    }
};

// `duplicate PATH NAME`: a copy beside it.
struct Duplicate {
    std::string path;
    std::string name;

    static Duplicate parse(ScenarioArguments& arguments) {
        return {arguments.text("an object path"), arguments.text("the copy's name")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = inQuotes(path) + " duplicated as " + inQuotes(name);
        Target at = target(context, path);
        if (!at.object) return ScenarioOutcome::failed(expected, at.found);
        return outcome(expected, at.editor->duplicate(*at.object, name));
    }
};

// `delete PATH`: the object and what is under it.
struct Delete {
    std::string path;

    static Delete parse(ScenarioArguments& arguments) { return {arguments.text("an object path")}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = inQuotes(path) + " deleted";
        Target at = target(context, path);
        if (!at.object) return ScenarioOutcome::failed(expected, at.found);
        return outcome(expected, at.editor->remove(*at.object));
    }
};

// `reparent PATH PARENT`: under another object, `/` for the top of the scene, keeping its place in
// the world.
struct Reparent {
    std::string path;
    std::string parent;

    static Reparent parse(ScenarioArguments& arguments) {
        return {arguments.text("an object path"), arguments.text("the new parent's path, or / for none")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = inQuotes(path) + " under " + inQuotes(parent);
        Target at = target(context, path);
        if (!at.object) return ScenarioOutcome::failed(expected, at.found);
        SceneObject* under = nullptr;
        if (parent != "/") {
            std::string found;
            under = context.require(parent, found);
            if (!under) return ScenarioOutcome::failed(expected, found);
        }
        return outcome(expected, at.editor->reparent(*at.object, under));
    }
};

// `undo`, `redo`, `save`.
struct Session {
    enum class Kind { Undo, Redo, Save } kind;

    static Session parse(ScenarioArguments&, Kind kind) { return {kind}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        Target at = target(context, "");
        if (!at.editor) return ScenarioOutcome::failed("an editor", at.found);
        SceneEditor& editor = *at.editor;
        switch (kind) {
        case Kind::Undo:
            return editor.undo() ? ScenarioOutcome::done() : ScenarioOutcome::failed("an edit to undo", "none");
        case Kind::Redo:
            return editor.redo() ? ScenarioOutcome::done() : ScenarioOutcome::failed("an edit to redo", "none");
        case Kind::Save:
            return outcome(editor.file().string() + " saved", editor.save());
        }
        return ScenarioOutcome::done();
    }
};

// `expect unsaved true|false`: whether the editor's text has edits the file has not.
struct UnsavedCheck {
    bool unsaved;

    static UnsavedCheck parse(ScenarioArguments& arguments) { return {arguments.boolean("true or false")}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        Target at = target(context, "");
        if (!at.editor) return ScenarioOutcome::failed("an editor", at.found);
        if (at.editor->unsaved() == unsaved) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(unsaved ? "unsaved edits" : "nothing unsaved",
                                       at.editor->unsaved() ? "unsaved edits" : "nothing unsaved");
    }
};

} // namespace

bool editsTheLevel(const Scenario& scenario) {
    return std::any_of(scenario.lines().begin(), scenario.lines().end(), [](const Scenario::Line& line) {
        const std::string_view verb = std::string_view(line.source).substr(0, line.source.find(' '));
        return std::find(editVerbs.begin(), editVerbs.end(), verb) != editVerbs.end();
    });
}

void addEditVerbs(ScenarioVerbs& verbs) {
    verbs.addCommand<Select>(std::string(editVerbs[0]), "select PATH");
    verbs.addCommand<Set>(std::string(editVerbs[1]), "set PATH KEY|Type.field[/part] VALUE");
    verbs.addCommand<Place>(std::string(editVerbs[2]), "move PATH X Y Z", std::string("position"));
    verbs.addCommand<Place>(std::string(editVerbs[3]), "rotate PATH X Y Z", std::string("rotation"));
    verbs.addCommand<Place>(std::string(editVerbs[4]), "scale PATH X Y Z", std::string("scale"));
    verbs.addCommand<Spawn>(std::string(editVerbs[5]), "spawn PREFAB PATH X Y Z");
    verbs.addCommand<Duplicate>(std::string(editVerbs[6]), "duplicate PATH NAME");
    verbs.addCommand<Delete>(std::string(editVerbs[7]), "delete PATH");
    verbs.addCommand<Reparent>(std::string(editVerbs[8]), "reparent PATH PARENT|/");
    verbs.addCommand<Session>(std::string(editVerbs[9]), "undo", Session::Kind::Undo);
    verbs.addCommand<Session>(std::string(editVerbs[10]), "redo", Session::Kind::Redo);
    verbs.addCommand<Session>(std::string(editVerbs[11]), "save", Session::Kind::Save);
    verbs.addCheck<UnsavedCheck>("unsaved", "unsaved true|false");
}

} // namespace patrol
