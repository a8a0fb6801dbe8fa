/*
 * Keeps the JSON text of a scene file and the objects in play in step, so that an edit changes
 * both and can be undone in both. m_sources ties an object's id to a Source: the path of its entry
 * in the text and, for what a prefab built, the name path inside that instance. An edit looks up
 * the Source, changes text and world, puts back what it did if a later part fails, and records a
 * text difference with two live actions. Those actions find objects by Source, not by pointer,
 * because undoing a deletion builds new objects. Whenever list entries shift, m_sources and
 * m_selectedSource have to be renumbered together.
 */
#include "editor/SceneEditor.h"

#include "engine/World.h"
#include "platform/object/Component.h"
#include "platform/object/ComponentType.h"
#include "platform/object/Excerpt.h"
#include "platform/object/NameSuggestion.h"
#include "platform/object/SceneObject.h"
#include "platform/object/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <sstream>

namespace patrol {

namespace {

using Path = JsonText::Path;

// The keys of an object's entry (and of an override of one) in the order the content writes them.
const std::vector<std::string_view> entryKeys = {"prefab",   "name",     "tag",        "layer",
                                                 "active",   "position", "rotation",   "scale",
                                                 "components", "children", "overrides"};
// What setProperty accepts; components, children and overrides are left out because other edits
// change those.
const std::vector<std::string_view> propertyKeys = {"name",     "tag",      "layer", "active",
                                                    "position", "rotation", "scale"};

std::optional<std::string> readText(const std::filesystem::path& file) {
    // Binary mode keeps line ends as they are stored, which matters because the result is compared
    // with the edited text character by character.
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A path counts as starting with itself. liveRemove needs that to drop the removed entry along
// with those below it, and reparent to refuse an object as its own parent.
bool startsWith(const Path& path, const Path& prefix) {
    return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// The path must not be empty.
Path parentOf(const Path& path) {
    return Path(path.begin(), path.end() - 1);
}

// The entry of the object a child entry sits under, or empty for a root: "objects/2/children/0"
// is under "objects/2".
Path ownerOf(const Path& entry) {
    return entry.size() > 2 ? Path(entry.begin(), entry.end() - 2) : Path();
}

// `step` must lie within the path. A step that is not a number reads as 0.
std::size_t indexAt(const Path& path, std::size_t step) {
    std::size_t index = 0;
    std::from_chars(path[step].data(), path[step].data() + path[step].size(), index);
    return index;
}

// Where `path` stands once the element at `removed` is gone (it must not be inside it).
Path afterRemoval(Path path, const Path& removed) {
    const Path list = parentOf(removed);
    if (startsWith(path, list) && path.size() > list.size()) {
        const std::size_t index = indexAt(path, list.size());
        // Only later elements of the same list close up. With "objects/1" gone,
        // "objects/3/children/0" becomes "objects/2/children/0", while "objects/0" stays.
        if (index > indexAt(removed, removed.size() - 1)) path[list.size()] = std::to_string(index - 1);
    }
    return path;
}

// Where `path` stands once an element is put in at `inserted`.
Path afterInsertion(Path path, const Path& inserted) {
    const Path list = parentOf(inserted);
    if (startsWith(path, list) && path.size() > list.size()) {
        const std::size_t index = indexAt(path, list.size());
        // Unlike a removal, the index itself counts: the element that stood there moves up.
        // Inserting at "objects/1" turns the old "objects/1" into "objects/2".
        if (index >= indexAt(inserted, inserted.size() - 1)) path[list.size()] = std::to_string(index + 1);
    }
    return path;
}

std::string pathText(const Path& path) {
    std::string text;
    for (const std::string& step : path)
        text += (text.empty() ? "" : "/") + step;
    return text;
}

glm::quat fromDegrees(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // The vector holds x, y, z but the rotation is composed in the order Y, X, Z. toDegrees has to
    // take it apart in the same order, or a rotation would change on its way through the text.
    return glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z));
}

// Several sets of angles can describe one rotation, so the result may differ from the numbers that
// were typed in.
glm::vec3 toDegrees(glm::quat rotation) {
    float y = 0, x = 0, z = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(rotation), y, x, z);
    return glm::degrees(glm::vec3(x, y, z));
}

// Computed values are written to a ten-thousandth, so a re-parented object reads 90, not 89.99999.
float tidy(float value) {
    const float rounded = std::round(value * 10000.0f) / 10000.0f;
    // Rounding -0.00001 gives negative zero, which equals 0 and is replaced here, so that no
    // "-0.0" reaches the file.
    return rounded == 0.0f ? 0.0f : rounded;
}

nlohmann::json vectorJson(glm::vec3 v, bool tidied = false) {
    if (tidied) v = {tidy(v.x), tidy(v.y), tidy(v.z)};
    return {v.x, v.y, v.z};
}

std::optional<glm::vec3> vectorOf(const nlohmann::json& value) {
    if (!value.is_array() || value.size() != 3) return std::nullopt;
    glm::vec3 v;
    for (int i = 0; i < 3; ++i) {
        if (!value[static_cast<std::size_t>(i)].is_number()) return std::nullopt;
        const double number = value[static_cast<std::size_t>(i)].get<double>();
        // The bound is far below the largest float, about 3.4e38, so the narrowing below cannot
        // turn a finite number into infinity.
        if (!std::isfinite(number) || std::abs(number) > 1e30) return std::nullopt;
        v[i] = static_cast<float>(number);
    }
    return v;
}

// References typed into an edit name objects from the scene's roots, as the file's own do.
class LiveScope : public ReferenceResolver {
public:
    explicit LiveScope(World& world) : m_world(world) {}
    SceneObject* resolve(std::string_view path, std::string& error) const override {
        // "Yard/Gate/Lamp" looks for a root named "Yard" and then for "Gate/Lamp" below it; a path
        // without a slash is the root's name itself.
        const std::size_t slash = path.find('/');
        const std::string_view root = path.substr(0, slash);
        SceneObject* found = nullptr;
        m_world.forEachObject([&](SceneObject& object) {
            // While nothing is found the walk goes on, so a later root of the same name gets its
            // turn if the first lacks the rest of the path.
            if (found || object.parent() || object.destroyed() || object.name() != root) return;
            found = slash == std::string_view::npos ? &object : object.find(path.substr(slash + 1));
        });
        if (!found) error = "no object at " + quotedPath(path);
        return found;
    }

private:
    World& m_world;
};

} // namespace

SceneEditor::SceneEditor(World& world) : m_world(world) {
    m_listener = world.listenToSceneLoads([this](const nlohmann::json& data, const SceneLoader::Result& built) {
        sceneLoaded(data, built.objects, built.descriptions, {});
    });
    // Hands the world the edited text in place of the file while there are unsaved edits, so
    // reloading the scene builds what is being edited and not the older state on disk.
    world.readScenesThrough([this](const std::filesystem::path& file) -> std::optional<std::string> {
        if (m_text && unsaved() && file == m_file) return m_text->text();
        return std::nullopt;
    });
}

SceneEditor::~SceneEditor() {
    // Both callbacks hold `this`, so they must be withdrawn before the editor is gone.
    m_world.stopListening(m_listener);
    m_world.readScenesThrough({});
}

bool SceneEditor::unsaved() const {
    // Compares the texts instead of keeping a flag, so undoing back to the saved text counts as
    // saved again.
    return m_text && m_text->text() != m_savedText;
}

// Serves two callers: an empty `at` means a whole scene was loaded, otherwise one entry was just
// built at that path by liveInsert. Both then share the last loop, which maps what the prefabs
// built.
void SceneEditor::sceneLoaded(const nlohmann::json& data, const std::vector<SceneObject*>& objects,
                              const std::map<const SceneObject*, const nlohmann::json*>& descriptions,
                              const Path& at) {
    // Turns the map round, from description to object. The keys are addresses of nodes inside
    // `data`, so lookups work with references into that very document and not with copies of its
    // values.
    std::map<const nlohmann::json*, SceneObject*> declared;
    for (const auto& [object, description] : descriptions)
        declared[description] = const_cast<SceneObject*>(object);
    if (at.empty()) {
        // A scene load: the file is taken up again unless the world built what the text holds.
        const std::optional<Source> wasSelected = m_selectedSource;
        // The old ids belong to the previous load. m_selectedSource is not cleared, since it is
        // what lets the selection be found again among the new objects.
        m_sources.clear();
        m_selected = {};
        const ActiveScene scene = m_world.activeScene();
        const SceneList::Entry* entry = m_world.sceneList() ? m_world.sceneList()->at(scene.index) : nullptr;
        if (!entry) {
            m_file.clear();
            m_text.reset();
            m_done.clear();
            m_undone.clear();
            m_unavailable = "the scene " + inQuotes(scene.name) + " is not from a file of the scene list";
            return;
        }
        const std::filesystem::path file = m_world.settings().contentDir / entry->file;
        const std::optional<std::string> disk = readText(file);
        // The text and its undo history are kept if the disk holds exactly this text, or if there
        // are unsaved edits and the world built their document. In any other case the recorded
        // splices would not fit the text read anew, so the history is dropped.
        const bool same = m_text && file == m_file &&
                          ((disk && *disk == m_text->text()) || (unsaved() && m_text->document() == data));
        if (!same) {
            m_file = file;
            m_done.clear();
            m_undone.clear();
            m_text.reset();
            std::string error;
            if (!disk) {
                m_unavailable = file.string() + ": cannot be read";
                return;
            }
            m_text = JsonText::parse(*disk, file.string(), error);
            m_savedText = *disk;
            if (!m_text) {
                m_unavailable = error;
                return;
            }
        }
        // The paths in m_sources are taken from `data` but used on m_text, so the two documents
        // must be equal or an edit would land in the wrong entry.
        if (m_text->document() != data) {
            // Changed again between the world's reading and ours: the watch loads it once more.
            m_text.reset();
            m_unavailable = file.string() + ": changed on disk while the scene loaded";
            return;
        }
        m_unavailable.clear();
        if (data.contains("objects")) mapEntries(data["objects"], {"objects"}, declared);
        // The old pointer cannot be used after a load. If the entry no longer exists, objectAt
        // gives null and the selection is cleared.
        if (wasSelected) select(objectAt(*wasSelected));
    } else {
        // An entry put into the scene in play.
        if (SceneObject* root = declared.count(&data) ? declared[&data] : nullptr) {
            m_sources[root->id()] = {at, ""};
            // An entry with a prefab gets its children from the prefab; they are mapped by the
            // loop at the end instead.
            if (!data.contains("prefab") && data.contains("children") && data["children"].is_array()) {
                Path children = at;
                children.push_back("children");
                mapEntries(data["children"], children, declared);
            }
        }
    }
    // What prefab instances built hangs below the entry of its instance; parents come first.
    for (const SceneObject* object : objects) {
        // One pass is enough because a parent has its Source before its children are reached.
        // Under an instance at "objects/2", the child Gate gets the inside path "Gate" and its
        // child Lamp gets "Gate/Lamp", both with the entry "objects/2".
        if (m_sources.contains(object->id()) || !object->parent()) continue;
        auto parent = m_sources.find(object->parent()->id());
        if (parent == m_sources.end()) continue;
        const Source& above = parent->second;
        m_sources[object->id()] = {above.entry,
                                   above.inside.empty() ? object->name() : above.inside + "/" + object->name()};
    }
}

void SceneEditor::mapEntries(const nlohmann::json& list, const Path& listPath,
                             const std::map<const nlohmann::json*, SceneObject*>& declared) {
    if (!list.is_array()) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto object = declared.find(&list[i]);
        // An entry that no object was built from is skipped with what is below it, but it still
        // takes up its index, so the later paths match the file.
        if (object == declared.end()) continue;
        Path entry = listPath;
        entry.push_back(std::to_string(i));
        m_sources[object->second->id()] = {entry, ""};
        const nlohmann::json& description = list[i];
        if (!description.contains("prefab") && description.contains("children")) {
            entry.push_back("children");
            mapEntries(description["children"], entry, declared);
        }
    }
}

// Clicking part of a prefab instance picks the whole instance first. Once something of that
// instance is selected, the next click reaches the part itself.
SceneObject* SceneEditor::pickFor(SceneObject& hit) const {
    const Source* source = sourceOf(hit);
    if (!source || source->inside.empty()) return &hit;
    const Source* picked = selected() ? sourceOf(*selected()) : nullptr;
    // Equal entries mean the same instance, whether its root or an inner part is selected.
    if (picked && picked->entry == source->entry) return &hit;
    SceneObject* instance = objectAt({source->entry, ""});
    return instance ? instance : &hit;
}

// The pointer serves the present scene and the Source finds the object again after a reload. An
// object made in play has no Source, so its selection does not survive one.
void SceneEditor::select(SceneObject* object) {
    m_selected = object;
    const Source* source = object ? sourceOf(*object) : nullptr;
    m_selectedSource = source ? std::optional<Source>(*source) : std::nullopt;
}

// The result points into m_sources and goes stale when liveRemove erases that element, so copy
// what is needed before a live change.
const SceneEditor::Source* SceneEditor::sourceOf(const SceneObject& object) const {
    auto found = m_sources.find(object.id());
    return found == m_sources.end() || object.destroyed() ? nullptr : &found->second;
}

// Walks the whole world for each call. A destroyed object may still be met on the way and is
// passed over, so that its replacement with the same Source is found.
SceneObject* SceneEditor::objectAt(const Source& source) const {
    SceneObject* found = nullptr;
    m_world.forEachObject([&](SceneObject& object) {
        if (found || object.destroyed()) return;
        auto mapped = m_sources.find(object.id());
        if (mapped != m_sources.end() && mapped->second == source) found = &object;
    });
    return found;
}

// Meant for an object without a Source or for a time without text; the first case tested is the
// missing text, because then no object can be edited.
std::string SceneEditor::refusal(const SceneObject& object) const {
    if (!m_text) return m_unavailable.empty() ? "no scene file is being edited" : m_unavailable;
    return "object " + quotedPath(object.path()) + " was made in play, so the scene file does not hold it";
}

// The first component with this type name is taken. placeOf likewise takes the first matching
// entry in the file.
Component* SceneEditor::componentOf(const SceneObject& object, std::string_view type, std::size_t* rank) const {
    for (Component* component : object.components())
        if (component->type().name() == type) {
            if (rank) *rank = 0;
            return component;
        }
    return nullptr;
}

// Gives the path in the text where a property (empty `type`) or a component's field belongs, or an
// empty path with `error` filled in. The last step may name a member that the text does not hold
// yet.
Path SceneEditor::placeOf(const SceneObject& object, std::string_view type, std::string_view key,
                          std::string& error) const {
    const Source* source = sourceOf(object);
    if (!source || !m_text) {
        error = refusal(object);
        return {};
    }
    const nlohmann::json* entry = m_text->find(source->entry);
    if (!entry || !entry->is_object()) {
        error = m_file.string() + ": no entry at " + inQuotes(pathText(source->entry));
        return {};
    }
    Path place = source->entry;
    const bool instance = entry->contains("prefab");
    if (!instance) {
        if (type.empty()) {
            place.emplace_back(key);
            return place;
        }
        const nlohmann::json* components = entry->contains("components") ? &(*entry)["components"] : nullptr;
        // In a plain entry, components are a list, so the path needs the index: the field "range"
        // of a Lamp listed second in "objects/2" is at "objects/2/components/1/range".
        for (std::size_t i = 0; components && components->is_array() && i < components->size(); ++i)
            if ((*components)[i].is_object() && (*components)[i].value("type", "") == type) {
                place.insert(place.end(), {"components", std::to_string(i), std::string(key)});
                return place;
            }
        error = "object " + quotedPath(object.path()) + ": its " + std::string(type) +
                " was not added by the scene file";
        return {};
    }
    // An instance's own properties stand beside its "prefab" key; its components and inner objects
    // are reached through "overrides".
    if (source->inside.empty() && type.empty()) {
        place.emplace_back(key);
        return place;
    }
    // Overrides address an inner object by its names, so a changed name would no longer match the
    // key that carries the change.
    if (!source->inside.empty() && type.empty() && key == "name") {
        error = "object " + quotedPath(object.path()) + " is named by its prefab; rename the instance instead";
        return {};
    }
    // The root's override is keyed "" or ".": the one the file already uses.
    std::string target = source->inside;
    if (target.empty() && entry->contains("overrides") && (*entry)["overrides"].is_object() &&
        (*entry)["overrides"].contains(".") && !(*entry)["overrides"].contains(""))
        target = ".";
    place.insert(place.end(), {"overrides", target});
    // Overrides key components by type name instead of by index: "range" of a Lamp on the inner
    // object Gate is at "objects/2/overrides/Gate/components/Lamp/range".
    if (!type.empty()) place.insert(place.end(), {"components", std::string(type)});
    place.emplace_back(key);
    return place;
}

// The order of keys handed to JsonText, a lower rank coming first. `object` is the path of the
// JSON object that holds the key.
int SceneEditor::memberRank(const Path& object, std::string_view key) const {
    constexpr int unranked = 1000;
    if (object.size() >= 2 && object[object.size() - 2] == "components") {
        const nlohmann::json* holder = m_text->find(parentOf(object));
        const nlohmann::json* entry = m_text->find(object);
        std::string typeName = object.back();
        // In a list the last step is an index, so the type name is read from the entry; under
        // overrides the last step is the type name already.
        if (holder && holder->is_array()) typeName = entry && entry->is_object() ? entry->value("type", "") : "";
        if (key == "type") return 0;
        if (key == "enabled") return 1;
        const ComponentType* type = m_world.registry().find(typeName);
        if (!type) return unranked;
        const auto& fields = type->fields();
        // "type" and "enabled" hold ranks 0 and 1, so the fields follow from 2 in the order they
        // are declared: the third field ranks 4.
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == key) return static_cast<int>(i) + 2;
        return unranked;
    }
    const bool entry = object.size() >= 2 && (object[object.size() - 2] == "objects" ||
                                              object[object.size() - 2] == "children" ||
                                              object[object.size() - 2] == "overrides");
    if (!entry) return unranked;
    auto found = std::find(entryKeys.begin(), entryKeys.end(), key);
    // An unknown key gets the list's length, 11, and so ranks after the known ones.
    return static_cast<int>(found - entryKeys.begin());
}

// Changes the live object only and returns an empty text on success. A value is checked before it
// is set, so a refused one changes nothing; setProperty relies on that and reverts only when the
// text fails.
std::string SceneEditor::applyProperty(SceneObject& object, std::string_view key, const nlohmann::json& value) {
    if (key == "name" || key == "tag") {
        if (!value.is_string()) return inQuotes(key) + ": expected a text";
        const std::string text = value.get<std::string>();
        // The slash separates the names in object paths, so a name containing one could not be
        // looked up.
        if (key == "name" && (text.empty() || text.find('/') != std::string::npos))
            return "\"name\": expected a non-empty text without \"/\"";
        key == "name" ? object.setName(text) : object.setTag(text);
    } else if (key == "layer") {
        if (!value.is_number_integer() || value.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
            value.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
            return "\"layer\": expected a 32-bit integer";
        object.setLayer(value.get<int>());
    } else if (key == "active") {
        if (!value.is_boolean()) return "\"active\": expected true or false";
        object.setActive(value.get<bool>());
    } else if (key == "position" || key == "rotation" || key == "scale") {
        const std::optional<glm::vec3> v = vectorOf(value);
        if (!v) return inQuotes(key) + ": expected an array of 3 numbers";
        if (key == "position") object.setLocalPosition(*v);
        if (key == "rotation") object.setLocalRotation(fromDegrees(*v));
        if (key == "scale") object.setLocalScale(*v);
    } else {
        return "unknown key " + inQuotes(key) + " (expected name, tag, layer, active, position, rotation or scale)";
    }
    return {};
}

std::string SceneEditor::applyField(Component& component, std::string_view field, const nlohmann::json& value) {
    const ComponentType& type = component.type();
    if (field == "enabled") {
        if (!value.is_boolean()) return type.name() + ".enabled: expected true or false";
        component.setEnabled(value.get<bool>());
        return {};
    }
    const ComponentType::Field* entry = type.field(field);
    if (!entry) return type.name() + " has no field " + inQuotes(field) + didYouMean(std::string(field), type.fieldNames());
    // Kept because the value is judged after it has been read in: reading may fail part way, and
    // the range is tested on what the component then holds, not on the input.
    const nlohmann::json before = entry->write(component);
    std::string error = entry->read(component, value, LiveScope(m_world));
    if (error.empty() && entry->range) error = entry->range->outside(entry->write(component));
    if (!error.empty()) {
        // Puts the earlier value back, so a refused edit leaves the component as it was.
        entry->read(component, before, LiveScope(m_world));
        return type.name() + "." + entry->name + ": " + error;
    }
    return {};
}

// Call this after the text has changed, with the text from before, since the splice is the
// difference between the two. Redo steps are dropped because their splices were made for a text
// that no longer follows.
void SceneEditor::record(const std::string& what, const std::string& before, std::function<void()> undoLive,
                         std::function<void()> redoLive) {
    m_done.push_back({what, JsonText::difference(before, m_text->text()), std::move(undoLive), std::move(redoLive)});
    m_undone.clear();
}

std::string SceneEditor::setProperty(SceneObject& object, std::string_view key, const nlohmann::json& value) {
    if (std::find(propertyKeys.begin(), propertyKeys.end(), key) == propertyKeys.end())
        return "unknown key " + inQuotes(key) + " (expected name, tag, layer, active, position, rotation or scale)";
    std::string error;
    const Path place = placeOf(object, "", key, error);
    if (place.empty()) return error;
    // The live value is remembered, not the one in the file, since the file may not mention the
    // key at all.
    nlohmann::json before;
    if (key == "name") before = object.name();
    if (key == "tag") before = object.tag();
    if (key == "layer") before = object.layer();
    if (key == "active") before = object.activeSelf();
    if (key == "position") before = vectorJson(object.localPosition());
    // The degrees are computed from a quaternion, so they are rounded; position and scale are
    // given back as they are held.
    if (key == "rotation") before = vectorJson(toDegrees(object.localRotation()), true);
    if (key == "scale") before = vectorJson(object.localScale());
    // The world goes first because applyProperty checks the value. If the text then refuses it,
    // the live change is reverted and nothing is recorded.
    if (error = applyProperty(object, key, value); !error.empty()) return error;
    const std::string text = m_text->text();
    if (error = m_text->set(place, value, [this](const Path& p, std::string_view k) { return memberRank(p, k); });
        !error.empty()) {
        applyProperty(object, key, before);
        return error;
    }
    // A Source is found by list index and not by the object's own name, so it still leads here
    // after a rename. The index is right again when the step is undone, because later steps are
    // taken back first.
    const Source source = *sourceOf(object);
    const std::string name(key);
    record("set " + object.path() + " " + name, text,
           [this, source, name, before] {
               if (SceneObject* target = objectAt(source)) applyProperty(*target, name, before);
           },
           [this, source, name, value] {
               if (SceneObject* target = objectAt(source)) applyProperty(*target, name, value);
           });
    return {};
}

// `part` is a JSON pointer into the field's value, or empty for the whole value. The live
// component gets a whole value in either case; the text may get just the part.
std::string SceneEditor::setField(SceneObject& object, std::string_view type, std::string_view field,
                                  std::string_view part, const nlohmann::json& value) {
    Component* component = componentOf(object, type);
    if (!component) return "object " + quotedPath(object.path()) + " has no " + std::string(type);
    std::string error;
    const Path place = placeOf(object, type, field, error);
    if (place.empty()) return error;
    const ComponentType::Field* entry = field == "enabled" ? nullptr : component->type().field(field);
    if (field != "enabled" && !entry)
        return component->type().name() + " has no field " + inQuotes(field) +
               didYouMean(std::string(field), component->type().fieldNames());
    if (field == "enabled" && !part.empty()) return std::string(type) + ".enabled has no parts";
    const nlohmann::json before = entry ? entry->write(*component) : nlohmann::json(component->enabled());
    nlohmann::json whole = value;
    Path docPlace = place;
    nlohmann::json docValue = value;
    if (!part.empty()) {
        nlohmann::json::json_pointer pointer;
        // Text that is no valid pointer, such as "0" without its slash, makes the constructor
        // throw.
        try {
            pointer = nlohmann::json::json_pointer(std::string(part));
        } catch (const nlohmann::json::exception&) {
            return inQuotes(part) + " is not a part of a value (\"/0\", \"/offsets/_MainTex\")";
        }
        whole = before;
        // The part must exist, or be a new key of an existing object. In [1, 2, 3] the part "/3"
        // is refused, while "/offsets/_MainTex" may be added to an existing "offsets" object.
        if (!whole.contains(pointer.parent_pointer()) || (!whole.contains(pointer) && !whole[pointer.parent_pointer()].is_object()))
            return std::string(type) + "." + std::string(field) + " has no " + inQuotes(part);
        whole[pointer] = value;
        // The file's value changes at that part when it has the part; else the whole value is written.
        const nlohmann::json* written = m_text->find(place);
        // If the file holds [1, 2, 3] and the part is "/0", only the step "0" is appended to the
        // path. If it lacks the field, writing one part would leave the others unsaid.
        if (written && written->contains(pointer.parent_pointer())) {
            Path steps;
            // The pointer gives up its steps from the back, so inserting each at the front
            // restores their order.
            for (nlohmann::json::json_pointer rest = pointer; !rest.empty(); rest.pop_back())
                steps.insert(steps.begin(), rest.back());
            docPlace.insert(docPlace.end(), steps.begin(), steps.end());
        } else {
            docValue = whole;
        }
    }
    // Reading the whole value into the component also checks it, before the text is touched.
    if (error = applyField(*component, field, whole); !error.empty()) return error;
    if (entry && part.empty()) docValue = value;
    const std::string text = m_text->text();
    if (error = m_text->set(docPlace, docValue, [this](const Path& p, std::string_view k) { return memberRank(p, k); });
        !error.empty()) {
        applyField(*component, field, before);
        return error;
    }
    const Source source = *sourceOf(object);
    const std::string typeName(type), fieldName(field);
    // Looks up object and component afresh on each run, because a deletion undone in between has
    // built new ones. If either is missing, nothing happens.
    auto applyTo = [this, source, typeName, fieldName](const nlohmann::json& held) {
        if (SceneObject* target = objectAt(source))
            if (Component* c = componentOf(*target, typeName)) applyField(*c, fieldName, held);
    };
    record("set " + object.path() + " " + typeName + "." + fieldName + std::string(part), text,
           [applyTo, before] { applyTo(before); }, [applyTo, whole] { applyTo(whole); });
    return {};
}

// The text must already hold the entry, as the object is built from it. Existing paths are shifted
// first, so that the new entry's path is free when sceneLoaded maps it.
void SceneEditor::liveInsert(const Path& entry) {
    for (auto& [id, source] : m_sources)
        source.entry = afterInsertion(source.entry, entry);
    if (m_selectedSource) m_selectedSource->entry = afterInsertion(m_selectedSource->entry, entry);
    const Path owner = ownerOf(entry);
    // The new entry goes under the object of the entry two steps up; a root entry has none and
    // gets a null parent.
    SceneObject* parent = owner.empty() ? nullptr : objectAt({owner, ""});
    const nlohmann::json* description = m_text->find(entry);
    if (!description) return;
    m_world.instantiateData(*description, parent, origin(),
                            [this, entry](const nlohmann::json& data, const SceneLoader::Result& built) {
                                sceneLoaded(data, built.objects, built.descriptions, entry);
                            });
}

void SceneEditor::liveRemove(const Path& entry) {
    // The object is destroyed while m_sources can still find it. Then the paths at or below the
    // entry go, and only then do the rest close up: with "objects/1" removed, "objects/2" becomes
    // "objects/1" without meeting the old one.
    if (SceneObject* object = objectAt({entry, ""})) m_world.destroyNow(*object);
    std::erase_if(m_sources, [&](const auto& item) { return startsWith(item.second.entry, entry); });
    for (auto& [id, source] : m_sources)
        source.entry = afterRemoval(source.entry, entry);
    if (m_selectedSource && startsWith(m_selectedSource->entry, entry)) m_selectedSource.reset();
    if (m_selectedSource) m_selectedSource->entry = afterRemoval(m_selectedSource->entry, entry);
}

// `to` is counted with `from` already taken out. Moving "objects/0" to "objects/1/children/0"
// turns "objects/0/children/3" into "objects/1/children/0/children/3" and the old "objects/3" into
// "objects/2".
void SceneEditor::liveMove(const Path& from, const Path& to, glm::vec3 position, glm::quat rotation,
                           glm::vec3 scale) {
    // Found before the paths change, since `from` may name another object afterwards.
    SceneObject* object = objectAt({from, ""});
    auto moved = [&](Path& entry) {
        if (startsWith(entry, from)) {
            Path below(entry.begin() + static_cast<std::ptrdiff_t>(from.size()), entry.end());
            entry = to;
            entry.insert(entry.end(), below.begin(), below.end());
        } else {
            entry = afterInsertion(afterRemoval(entry, from), to);
        }
    };
    for (auto& [id, source] : m_sources)
        moved(source.entry);
    if (m_selectedSource) moved(m_selectedSource->entry);
    if (!object) return;
    // `to` uses the new numbering, so the new parent can be looked up only after the renumbering
    // above.
    const Path owner = ownerOf(to);
    object->setParent(owner.empty() ? nullptr : objectAt({owner, ""}));
    // Set after the parent, because these values are in the new parent's axes.
    object->setLocalPosition(position);
    object->setLocalRotation(rotation);
    object->setLocalScale(scale);
}

std::vector<std::string> SceneEditor::prefabNames() const {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code a missing folder gives an empty list instead of an exception, and a
    // failure midway ends the listing with the names read so far.
    for (auto it = std::filesystem::directory_iterator(m_world.settings().contentDir / "prefabs", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
    // A directory is listed in no particular order.
    std::sort(names.begin(), names.end());
    return names;
}

// Returns `wanted` itself if no sibling has it, so callers also use it to test a name. With a null
// parent the siblings are the scene's roots.
std::string SceneEditor::freeName(SceneObject* parent, const std::string& wanted) const {
    std::vector<std::string> taken;
    if (parent) {
        for (const SceneObject* child : parent->children())
            if (!child->destroyed()) taken.push_back(child->name());
    } else {
        m_world.forEachObject([&](SceneObject& object) {
            if (!object.parent() && !object.destroyed()) taken.push_back(object.name());
        });
    }
    auto free = [&](const std::string& name) { return std::find(taken.begin(), taken.end(), name) == taken.end(); };
    if (free(wanted)) return wanted;
    // Splits off a trailing number to count on from: "Lamp 3" tries "Lamp 4", "Crate07" tries
    // "Crate8", and a plain "Lamp" tries "Lamp 2".
    std::size_t digits = wanted.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(wanted[digits - 1])))
        --digits;
    // Fewer than nine digits fit a long even where it has 32 bits. A longer number is treated as
    // part of the name and gets " 2" added.
    const bool numbered = digits < wanted.size() && wanted.size() - digits < 9;
    const std::string base = numbered ? wanted.substr(0, digits) : wanted + " ";
    for (long number = numbered ? std::stol(wanted.substr(digits)) + 1 : 2;; ++number)
        if (free(base + std::to_string(number))) return base + std::to_string(number);
}

namespace {

std::string nameProblem(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return "a name is a non-empty text without \"/\"";
    return {};
}

} // namespace

std::string SceneEditor::spawn(const std::string& prefab, SceneObject* parent, const std::string& name,
                               glm::vec3 position) {
    if (!m_text) return m_unavailable.empty() ? "no scene file is being edited" : m_unavailable;
    // The name becomes a single file name in the prefabs folder, so separators and a leading dot
    // are refused.
    if (prefab.empty() || prefab.find_first_of("/\\") != std::string::npos || prefab.starts_with("."))
        return "prefab " + inQuotes(prefab) + ": expected a prefab name without folders";
    std::error_code absent;
    const std::filesystem::path prefabFile = m_world.settings().contentDir / "prefabs" / (prefab + ".json");
    if (!std::filesystem::exists(prefabFile, absent)) return "prefab " + inQuotes(prefab) + ": there is no " + prefabFile.string();
    if (std::string problem = nameProblem(name); !problem.empty()) return problem;
    if (freeName(parent, name) != name)
        return "a sibling is named " + inQuotes(name) + " already; give the new object a name of its own";
    Path list{"objects"};
    if (parent) {
        const Source* source = sourceOf(*parent);
        if (!source) return refusal(*parent);
        const nlohmann::json* entry = m_text->find(source->entry);
        // Only a plain entry has a "children" list of its own in the file; an instance's children
        // come from its prefab.
        if (!source->inside.empty() || !entry || entry->contains("prefab"))
            return "object " + quotedPath(parent->path()) + " is a prefab's, which takes no children";
        list = source->entry;
        list.push_back("children");
    }
    const std::string text = m_text->text();
    const auto order = [this](const Path& p, std::string_view k) { return memberRank(p, k); };
    std::string error;
    // The missing list is made as part of the same edit, so a failure or an undo takes it away
    // again together with the new entry.
    if (!m_text->find(list)) error = m_text->set(list, nlohmann::json::array(), order);
    // Appending at the end leaves the siblings' indices as they are.
    const std::size_t index = error.empty() ? m_text->find(list)->size() : 0;
    if (error.empty())
        error = m_text->insert(list, index, {{"prefab", prefab}, {"name", name}, {"position", vectorJson(position)}},
                               order);
    if (!error.empty()) {
        // Applies the difference back to the earlier text, which undoes the new list and the
        // insertion in one go.
        m_text->apply(JsonText::difference(m_text->text(), text));
        return error;
    }
    Path entry = list;
    entry.push_back(std::to_string(index));
    liveInsert(entry);
    // The world may build nothing from the entry. liveRemove then finds no object to destroy but
    // still clears the paths, after which the text is put back too.
    if (!objectAt({entry, ""})) {
        liveRemove(entry);
        m_text->apply(JsonText::difference(m_text->text(), text));
        return "prefab " + inQuotes(prefab) + " could not be built (its faults are on the log)";
    }
    record("spawn " + prefab + " " + objectAt({entry, ""})->path(), text, [this, entry] { liveRemove(entry); },
           [this, entry] { liveInsert(entry); });
    return {};
}

std::string SceneEditor::duplicate(SceneObject& object, const std::string& name) {
    const Source* source = sourceOf(object);
    if (!source) return refusal(object);
    if (!source->inside.empty())
        return "object " + quotedPath(object.path()) + " is a prefab's; duplicate its instance instead";
    if (std::string problem = nameProblem(name); !problem.empty()) return problem;
    if (freeName(object.parent(), name) != name)
        return "a sibling is named " + inQuotes(name) + " already; give the copy a name of its own";
    const Path from = source->entry;
    Path entry = from;
    // The copy goes right behind the original: a copy of "objects/2" lands at "objects/3", and the
    // old "objects/3" moves to "objects/4".
    entry.back() = std::to_string(indexAt(from, from.size() - 1) + 1);
    const std::string text = m_text->text();
    std::string error = m_text->insertCopy(from, parentOf(from), indexAt(entry, entry.size() - 1));
    if (error.empty()) {
        // The copied entry still carries the original's name, so it is renamed in the text before
        // liveInsert builds the object from it.
        Path named = entry;
        named.push_back("name");
        error = m_text->set(named, name, [this](const Path& p, std::string_view k) { return memberRank(p, k); });
    }
    if (!error.empty()) {
        m_text->apply(JsonText::difference(m_text->text(), text));
        return error;
    }
    liveInsert(entry);
    record("duplicate " + object.path() + " " + name, text, [this, entry] { liveRemove(entry); },
           [this, entry] { liveInsert(entry); });
    return {};
}

std::string SceneEditor::remove(SceneObject& object) {
    const Source* source = sourceOf(object);
    if (!source) return refusal(object);
    if (!source->inside.empty())
        return "object " + quotedPath(object.path()) +
               " is a prefab's: hide it (set active false) or delete its instance";
    // Entry and path are copied because liveRemove erases the Source and destroys the object they
    // come from.
    const Path entry = source->entry;
    const std::string path = object.path();
    const std::string text = m_text->text();
    // The text goes first: if it refuses, the world has not been touched.
    if (std::string error = m_text->remove(entry); !error.empty()) return error;
    liveRemove(entry);
    // Undoing brings back the text and then builds the object anew from its entry, so it returns
    // as the file describes it, not as it stood in play.
    record("delete " + path, text, [this, entry] { liveInsert(entry); }, [this, entry] { liveRemove(entry); });
    return {};
}

std::string SceneEditor::reparent(SceneObject& object, SceneObject* parent) {
    const Source* source = sourceOf(object);
    if (!source) return refusal(object);
    if (!source->inside.empty())
        return "object " + quotedPath(object.path()) + " is a prefab's; move its instance instead";
    const Path from = source->entry;
    Path list{"objects"};
    if (parent) {
        const Source* above = sourceOf(*parent);
        if (!above) return refusal(*parent);
        const nlohmann::json* entry = m_text->find(above->entry);
        if (!above->inside.empty() || !entry || entry->contains("prefab"))
            return "object " + quotedPath(parent->path()) + " is a prefab's, which takes no children";
        // Moving an object below itself would cut the branch off from the scene.
        if (startsWith(above->entry, from))
            return "object " + quotedPath(parent->path()) + " is " + quotedPath(object.path()) +
                   " or below it";
        list = above->entry;
        list.push_back("children");
    }
    if (parentOf(from) == list) return "object " + quotedPath(object.path()) + " is there already";
    // Where it stays in the world, in the new parent's axes.
    const glm::mat4 local =
        parent ? glm::inverse(parent->worldMatrix()) * object.worldMatrix() : object.worldMatrix();
    const glm::vec3 position(local[3]);
    // The lengths of the matrix columns are the scale; dividing them out below leaves the columns
    // of a pure rotation.
    const glm::vec3 scale(glm::length(glm::vec3(local[0])), glm::length(glm::vec3(local[1])),
                          glm::length(glm::vec3(local[2])));
    const glm::quat rotation = glm::quat_cast(
        glm::mat3(glm::vec3(local[0]) / scale.x, glm::vec3(local[1]) / scale.y, glm::vec3(local[2]) / scale.z));
    const glm::vec3 oldPosition = object.localPosition(), oldScale = object.localScale();
    const glm::quat oldRotation = object.localRotation();

    const std::string text = m_text->text();
    const auto order = [this](const Path& p, std::string_view k) { return memberRank(p, k); };
    std::string error;
    if (!m_text->find(list)) error = m_text->set(list, nlohmann::json::array(), order);
    // Taking out `from` can shift the target list itself: moving "objects/0" under "objects/2"
    // makes the list "objects/1/children".
    const Path listAfter = afterRemoval(list, from);
    Path to = listAfter;
    // The size is read at the path from before the move. The object comes from another list, so
    // its removal does not change this count.
    if (error.empty()) to.push_back(std::to_string(m_text->find(list)->size()));
    if (error.empty()) error = m_text->move(from, to);
    const glm::vec3 degrees = toDegrees(rotation);
    const nlohmann::json* moved = error.empty() ? m_text->find(to) : nullptr;
    // A default rotation or scale is left out if the entry lacks the key, but must be written over
    // one that is there. `moved` is looked up again because setting a value may change the
    // document it points into.
    auto place = [&](const char* key, const nlohmann::json& value, bool unlessPlain) {
        if (!error.empty() || (unlessPlain && !moved->contains(key))) return;
        Path at = to;
        at.push_back(key);
        error = m_text->set(at, value, order);
        moved = m_text->find(to);
    };
    place("position", vectorJson(position, true), false);
    const bool turned = glm::length(glm::vec3(tidy(degrees.x), tidy(degrees.y), tidy(degrees.z))) > 0.0f;
    place("rotation", vectorJson(degrees, true), !turned);
    const bool scaled = glm::vec3(tidy(scale.x), tidy(scale.y), tidy(scale.z)) != glm::vec3(1.0f);
    place("scale", vectorJson(scale, true), !scaled);
    if (!error.empty()) {
        m_text->apply(JsonText::difference(m_text->text(), text));
        return error;
    }
    // Uses the rounded numbers written to the text, so the live object stands where a reload of
    // the file would put it.
    const glm::vec3 newPosition = *vectorOf(vectorJson(position, true));
    const glm::quat newRotation = fromDegrees(*vectorOf(vectorJson(degrees, true)));
    const glm::vec3 newScale = *vectorOf(vectorJson(scale, true));
    // Built before liveMove, which changes the object's path.
    const std::string what = "reparent " + object.path() + " " + (parent ? parent->path() : "/");
    liveMove(from, to, newPosition, newRotation, newScale);
    // Undo runs the same move backwards with the old local values. The entry went to the end of
    // its list, so taking it out again shifts no other one.
    record(what, text, [=, this] { liveMove(to, from, oldPosition, oldRotation, oldScale); },
           [=, this] { liveMove(from, to, newPosition, newRotation, newScale); });
    return {};
}

std::string SceneEditor::nextUndo() const {
    return m_done.empty() ? std::string() : m_done.back().what;
}

std::string SceneEditor::nextRedo() const {
    return m_undone.empty() ? std::string() : m_undone.back().what;
}

bool SceneEditor::undo() {
    if (m_done.empty() || !m_text) return false;
    Step step = std::move(m_done.back());
    m_done.pop_back();
    // If the splice does not fit, text and history have parted. Older steps build on this one, so
    // they are dropped as well.
    if (std::string error = m_text->apply(step.splice.inverse()); !error.empty()) {
        m_world.log().error(error);
        m_done.clear();
        return false;
    }
    // Runs after the text is restored, because liveInsert reads the entry from it.
    step.undoLive();
    m_undone.push_back(std::move(step));
    return true;
}

bool SceneEditor::redo() {
    if (m_undone.empty() || !m_text) return false;
    Step step = std::move(m_undone.back());
    m_undone.pop_back();
    // Mirrors undo with the splice forwards; a failure here drops the redo steps and keeps those
    // that can still be undone.
    if (std::string error = m_text->apply(step.splice); !error.empty()) {
        m_world.log().error(error);
        m_undone.clear();
        return false;
    }
    step.redoLive();
    m_done.push_back(std::move(step));
    return true;
}

std::string SceneEditor::save() {
    if (!m_text) return m_unavailable.empty() ? "no scene file is being edited" : m_unavailable;
    if (!unsaved()) return {};
    // Writes a neighbouring file and renames it over the scene, so a failed write leaves the old
    // scene file whole.
    const std::filesystem::path saving = m_file.string() + ".saving";
    {
        // The inner block closes the stream before the rename, which some platforms refuse for an
        // open file.
        std::ofstream out(saving, std::ios::binary | std::ios::trunc);
        out << m_text->text();
        // Flushing first brings write errors, such as a full disk, to light in the test below.
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(saving, ignored);
            return saving.string() + ": cannot be written";
        }
    }
    std::error_code error;
    std::filesystem::rename(saving, m_file, error);
    if (error) {
        std::filesystem::remove(saving, error);
        return m_file.string() + ": cannot be replaced: " + error.message();
    }
    // Updated only after the rename has succeeded; until then the edits still count as unsaved.
    m_savedText = m_text->text();
    return {};
}

// Without a text, edits are refused and unsaved() is false, so the next scene load reads the file
// from disk and starts a new history.
void SceneEditor::forgetEdits() {
    m_text.reset();
    m_savedText.clear();
    m_done.clear();
    m_undone.clear();
}

} // namespace patrol
