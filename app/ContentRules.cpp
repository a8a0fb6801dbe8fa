/*
 * Judges a built scene as a whole, where each component may be sound by itself but the scene
 * around it lacks something it relies on. A caller builds the scene, hands it to checkScene with
 * the file's name, and gets fault texts appended to its own list; the component types' declared
 * uses, read through ComponentType, say what to look for. The current value of a field is read by
 * writing it back to JSON, so the checks need no knowledge of the concrete component classes. One
 * ContentRules object should serve a whole run, because the shared lists of the first scene are
 * the yardstick for the later ones. lookFaults stands apart and keeps no state: it holds renderers
 * against the look table.
 */
#include "app/ContentRules.h"

#include "engine/Looks.h"
#include "platform/components/Renderer.h"
#include "platform/object/Component.h"
#include "platform/object/ComponentType.h"
#include "platform/object/NameSuggestion.h"
#include "platform/object/SceneObject.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

namespace patrol {

namespace {

using Contact = ComponentType::Contact;

std::string inQuotes(const std::string& text) {
    return "\"" + text + "\"";
}

// The place of a field's value, else of its component's entry, else the file.
std::string placeOf(const SceneLoader::Result& scene, const Component& component, const std::string& field,
                    const std::string& file) {
    // Goes from the most exact place to the least. Callers whose fault concerns the component as a
    // whole pass an empty field name and so normally get the place of its entry.
    if (auto set = scene.fieldPlaces.find({&component, field}); set != scene.fieldPlaces.end())
        return set->second;
    if (auto entry = scene.componentPlaces.find(&component); entry != scene.componentPlaces.end())
        return entry->second;
    return file;
}

// For faults about the object itself rather than one of its components; without a recorded place
// the file name alone must do.
std::string placeOf(const SceneLoader::Result& scene, const SceneObject& object, const std::string& file) {
    auto found = scene.objectPlaces.find(&object);
    return found == scene.objectPlaces.end() ? file : found->second;
}

// Gives the faults here one shape: place, object path, message. The message must hold no line
// break, because checkContent counts each string as one fault and checkFaults reads back that many
// lines.
std::string line(const std::string& place, const SceneObject& object, const std::string& message) {
    return place + ": object " + inQuotes(object.path()) + ": " + message;
}

// The texts a field holds: one text, or an array of them.
std::vector<std::string> textsOf(const nlohmann::json& value) {
    // Other values give an empty list, and items of an array that are not text are dropped, so
    // positions in the result need not match positions in the array.
    std::vector<std::string> texts;
    if (value.is_string()) texts.push_back(value.get<std::string>());
    if (value.is_array())
        for (const nlohmann::json& item : value)
            if (item.is_string()) texts.push_back(item.get<std::string>());
    return texts;
}

// The texts each use of `component`'s type listens for.
std::vector<std::pair<Contact, std::vector<std::string>>> tagsListenedFor(const Component& component) {
    // Pairs are kept apart by contact because a tag awaited from a trigger volume is no answer for
    // a solid collider.
    std::vector<std::pair<Contact, std::vector<std::string>>> uses;
    const ComponentType& type = component.type();
    for (const ComponentType::TagUse& use : type.tagUses()) {
        if (use.field.empty()) {
            uses.emplace_back(use.contact, use.tags);
        } else if (const ComponentType::Field* field = type.field(use.field)) {
            // The tags come from this component's present value, so two components of one type may
            // listen for different tags. A use naming a field the type lacks adds nothing.
            uses.emplace_back(use.contact, textsOf(field->write(component)));
        }
    }
    return uses;
}

// What an entry of a shared list looks like: the first material of the first renderer on the
// object or below it, nearest first. A vehicle is known by its livery in every scene.
std::string looksOf(const SceneObject* object) {
    // Covers an entry that is empty as well as one whose path matches no object, since sharedLists
    // passes null for both.
    if (!object) return "(empty)";
    // Breadth first: children join the end of the queue, so an object's direct children are all
    // looked at before any grandchild. A material on the body therefore wins over one on a part
    // deeper down.
    std::deque<const SceneObject*> queue{object};
    while (!queue.empty()) {
        const SceneObject* at = queue.front();
        queue.pop_front();
        // Takes any component with a field called materials, whatever its type. One whose list is
        // empty does not end the search, which goes on to the next component and then further
        // down.
        for (const auto& component : at->components())
            if (const ComponentType::Field* materials = component->type().field("materials")) {
                const nlohmann::json written = materials->write(*component);
                // A material may be written as a bare name or as an object with a name; both
                // spellings give the same text, so scenes that differ only in spelling still
                // compare equal. An object without a name gives an empty text.
                if (written.is_array() && !written.empty())
                    return written[0].is_object() ? written[0].value("name", "")
                                                  : written[0].get<std::string>();
            }
        queue.insert(queue.end(), at->children().begin(), at->children().end());
    }
    return "(nothing shown)";
}

} // namespace

// Adds to faults without clearing it, so the faults of the build can already be in the list. Only
// sharedLists leaves something behind for the next scene; the other checks depend on this scene
// and the content folder alone.
void ContentRules::checkScene(const SceneLoader::Result& scene, const std::string& file,
                              std::vector<std::string>& faults) {
    sceneNames(scene, file, faults);
    tags(scene, file, faults);
    sharedLists(scene, file, faults);
    objectsFound(scene, file, faults);
    prefabNames(scene, file, faults);
}

void ContentRules::objectsFound(const SceneLoader::Result& scene, const std::string& file,
                                std::vector<std::string>& faults) {
    // Compares the type's exact name and ignores whether the component is switched on.
    const auto carries = [](const SceneObject& object, const std::string& component) {
        for (const auto& each : object.components())
            if (each->type().name() == component) return true;
        return false;
    };
    // What a type looks up is the same for all its components, so one look per type is enough.
    // With ten components of a type, a missing object gives one fault, placed at the first of
    // them.
    std::set<const ComponentType*> typesSeen;
    for (const auto& object : scene.objects)
        for (const auto& component : object->components()) {
            const ComponentType& type = component->type();
            if (!typesSeen.insert(&type).second) continue;
            for (const ComponentType::ObjectUse& use : type.objectUses()) {
                const bool found =
                    std::any_of(scene.objects.begin(), scene.objects.end(), [&](const auto& each) {
                        // Name and component must be met by the same object: if one object has the
                        // right name and another the right component, the need is still unmet. A
                        // use without a name accepts any object with the component.
                        return (use.name.empty() || each->name() == use.name) &&
                               carries(*each, use.component);
                    });
                if (found) continue;
                // Chosen by the first letter alone, which must be there: front() needs a component
                // name that is not empty.
                const std::string article =
                    std::string("AEIOU").find(use.component.front()) == std::string::npos ? "a " : "an ";
                const std::string wanted = use.name.empty() ? article + use.component
                                                            : "the object named " + inQuotes(use.name) +
                                                                  " with " + article + use.component;
                faults.push_back(
                    line(placeOf(scene, *component, "", file), *object,
                         type.name() + " looks for " + wanted + " in its scene, but the scene has none"));
            }
        }
}

void ContentRules::prefabNames(const SceneLoader::Result& scene, const std::string& file,
                               std::vector<std::string>& faults) {
    // Unlike the checks made once per type, this one visits every component, because the name is a
    // value that each may set differently.
    for (const auto& object : scene.objects)
        for (const auto& component : object->components())
            for (const ComponentType::Field& field : component->type().fields()) {
                if (!field.namesPrefab) continue;
                for (const std::string& name : textsOf(field.write(*component))) {
                    std::error_code error;
                    // An empty name is a fault too, though an empty array passes because it holds
                    // no names. A slash is refused before the disk is asked, so a prefab in a
                    // subfolder does not count. With the error code, a path that cannot be
                    // examined counts as missing instead of throwing.
                    if (!name.empty() && name.find('/') == std::string::npos &&
                        std::filesystem::is_regular_file(m_list.contentDir() / "prefabs" / (name + ".json"),
                                                         error))
                        continue;
                    faults.push_back(line(placeOf(scene, *component, field.name, file), *object,
                                          component->type().name() + "." + field.name + ": " +
                                              inQuotes(name) +
                                              " names no prefab of the content's prefabs/ folder"));
                }
            }
}

void ContentRules::sceneNames(const SceneLoader::Result& scene, const std::string& file,
                              std::vector<std::string>& faults) {
    // Used only to suggest a near name in the message; whether a scene exists is decided by the
    // list's own find.
    std::vector<std::string> known;
    for (const SceneList::Entry& entry : m_list.entries()) {
        known.push_back(entry.name);
        known.insert(known.end(), entry.aliases.begin(), entry.aliases.end());
    }
    auto missing = [&](const std::string& name) { return !m_list.find(name); };
    std::set<const ComponentType*> typesSeen;
    for (const auto& object : scene.objects)
        for (const auto& component : object->components()) {
            const ComponentType& type = component->type();
            // The names loaded by code belong to the type and are checked once per scene. The
            // guard covers only this loop: the fields below hold values of their own and are
            // checked for every component.
            if (typesSeen.insert(&type).second)
                for (const std::string& name : type.scenesLoaded())
                    if (missing(name))
                        faults.push_back(line(placeOf(scene, *component, "", file), *object,
                                              type.name() + " loads the scene " + inQuotes(name) +
                                                  " by name, but the scene list has no scene of that name" +
                                                  didYouMean(name, known)));
            for (const ComponentType::Field& field : type.fields()) {
                // Bindings are recognised by the wording of the field's type name, the same text
                // that describe prints. Rewording it would switch this check off without any sign.
                if (field.typeName.find("control binding") == std::string::npos) continue;
                nlohmann::json bindings = field.write(*component);
                // A single binding is wrapped into an array of one so that one loop serves both
                // forms. Bindings that are not objects or have no loadScene pass unchecked; where
                // loadScene is present it must be text, or get throws.
                if (!bindings.is_array()) bindings = nlohmann::json::array({bindings});
                for (const nlohmann::json& binding : bindings)
                    if (binding.is_object() && binding.contains("loadScene") &&
                        missing(binding["loadScene"].get<std::string>())) {
                        const std::string name = binding["loadScene"].get<std::string>();
                        faults.push_back(line(placeOf(scene, *component, field.name, file), *object,
                                              type.name() + "." + field.name + ": loads the scene " +
                                                  inQuotes(name) + ", which is not in the scene list" +
                                                  didYouMean(name, known)));
                    }
            }
        }
}

// Works in three passes: gather what is carried and what is listened for, then check each
// direction. The gathering must be finished first, because an object may be answered by a
// component that comes later in the scene.
void ContentRules::tags(const SceneLoader::Result& scene, const std::string& file,
                        std::vector<std::string>& faults) {
    std::set<std::string> carried;
    std::map<Contact, std::set<std::string>> listened;
    for (const auto& object : scene.objects) {
        // Untagged stands for having no tag, so it neither satisfies a waiting component nor needs
        // an answer.
        if (object->tag() != "Untagged") carried.insert(object->tag());
        for (const auto& component : object->components())
            for (const auto& [contact, tags] : tagsListenedFor(*component))
                listened[contact].insert(tags.begin(), tags.end());
    }

    // A tagged trigger volume or collider that no component in the scene answers to does nothing.
    // An object that answers to contacts itself carries its tag as its own name ("Player").
    for (const auto& object : scene.objects) {
        if (object->tag() == "Untagged") continue;
        bool listens = false, collider = false, trigger = false;
        for (const auto& component : object->components()) {
            listens = listens || !component->type().tagUses().empty();
            // A collider is known by having an isTrigger field, not by its type. If an object has
            // several, one set to true makes the whole object count as a trigger volume: a solid
            // box plus a trigger sphere is checked as a trigger.
            if (const ComponentType::Field* isTrigger = component->type().field("isTrigger")) {
                collider = true;
                trigger = trigger || isTrigger->write(*component) == true;
            }
        }
        if (listens || !collider) continue;
        const std::string& tag = object->tag();
        // A copy, because the solid case adds to it. A trigger volume is answered only through
        // Trigger, while a solid collider may be answered through Collision, Entrant or Cast.
        // Indexing a contact nobody uses gives an empty set, so such a tag is reported.
        std::set<std::string> answering = listened[trigger ? Contact::Trigger : Contact::Collision];
        if (!trigger) {
            answering.insert(listened[Contact::Entrant].begin(), listened[Contact::Entrant].end());
            answering.insert(listened[Contact::Cast].begin(), listened[Contact::Cast].end());
        }
        if (answering.contains(tag)) continue;
        // The tag's own place is best; without one the fault falls back to the object's place and
        // then to the file.
        auto tagPlace = scene.tagPlaces.find(object);
        faults.push_back(line(
            tagPlace != scene.tagPlaces.end() ? tagPlace->second : placeOf(scene, *object, file), *object,
            "tag " + inQuotes(tag) + ": no component in the scene answers to " +
                (trigger ? "a trigger volume" : "a collider") + " with this tag" +
                didYouMean(tag, {answering.begin(), answering.end()})));
    }

    // A tag a component waits for that nothing carries: that sequence can never run. What casts
    // pass over or take up is a choice of the scene's props, not awaited; a component the scene
    // switches off waits for nothing (the officer's get-in steps on a scene with no car).
    std::set<std::pair<const ComponentType*, std::string>> reported;
    for (const auto& object : scene.objects)
        for (const auto& component : object->components())
            for (const ComponentType::TagUse& use : component->type().tagUses()) {
                if (use.contact == Contact::Cast) continue;
                if (!component->enabled()) continue;
                const std::vector<std::string> tags =
                    use.field.empty() ? use.tags
                                      : textsOf(component->type().field(use.field)->write(*component));
                for (const std::string& tag : tags) {
                    // Reported once per component type and tag: five components of one type
                    // waiting for the same missing tag give one line, and another type waiting for
                    // it gives its own. The pair is recorded only when the tag is really missing.
                    if (carried.contains(tag) || !reported.insert({&component->type(), tag}).second) continue;
                    faults.push_back(line(
                        placeOf(scene, *component, use.field, file), *object,
                        component->type().name() + " waits for " + ComponentType::contactNoun(use.contact) +
                            " tagged " + inQuotes(tag) + ", but no object in the scene carries that tag" +
                            didYouMean(tag, {carried.begin(), carried.end()})));
                }
            }
}

// Compares entries by look rather than by path, because the same vehicle may sit at different
// paths in different scenes.
void ContentRules::sharedLists(const SceneLoader::Result& scene, const std::string& file,
                               std::vector<std::string>& faults) {
    for (const auto& object : scene.objects)
        for (const auto& component : object->components())
            for (const ComponentType::Field& field : component->type().fields()) {
                if (field.sharedList.empty()) continue;
                const std::string site = component->type().name() + "." + field.name;
                std::vector<std::string> looks;
                std::vector<std::string> paths;
                for (const nlohmann::json& entry : field.write(*component)) {
                    // Stays null for an entry that is not text or whose path is not in the scene.
                    // Such an entry still adds one look and one path, which keeps both lists in
                    // step with the positions in the field.
                    const SceneObject* element = nullptr;
                    if (entry.is_string())
                        for (const auto& candidate : scene.objects)
                            if (candidate->path() == entry.get<std::string>()) element = candidate;
                    looks.push_back(looksOf(element));
                    paths.push_back(entry.is_string() ? entry.get<std::string>() : "(empty)");
                }
                // Inserts only if no list of this name was seen yet. Later lists, even a second
                // one in the same scene, are held against that first one and never replace it, so
                // the order in which scenes are checked decides which list is reported.
                auto [first, isFirst] =
                    m_lists.try_emplace(field.sharedList, ListSeen{site + " in " + file, looks});
                if (isFirst) continue;
                const ListSeen& seen = first->second;
                const std::string place = placeOf(scene, *component, field.name, file);
                const std::string rule = " (every scene lists the " + field.sharedList + " in one order)";
                // Lengths must match before the entries are compared, since the loop below indexes
                // both lists with one counter. Stopping here also gives one fault instead of one
                // for each shifted entry.
                if (looks.size() != seen.looks.size()) {
                    faults.push_back(line(place, *object,
                                          site + ": lists " + std::to_string(looks.size()) + " " +
                                              field.sharedList + ", but " + seen.where + " lists " +
                                              std::to_string(seen.looks.size()) + rule));
                    continue;
                }
                // Each differing position is a fault of its own: Red, Blue, Green against Red,
                // Green, Blue gives two, at [1] and [2].
                for (std::size_t i = 0; i < looks.size(); ++i)
                    if (looks[i] != seen.looks[i])
                        faults.push_back(line(place, *object,
                                              site + "[" + std::to_string(i) + "]: " + inQuotes(paths[i]) +
                                                  " shows " + inQuotes(looks[i]) + ", but " + seen.where +
                                                  " shows " + inQuotes(seen.looks[i]) + " there" + rule));
            }
}

// Expects objects that were built without faults; checkContent calls it only then.
std::vector<std::string> lookFaults(const SceneLoader::Result& built, const std::string& file,
                                    const Looks& looks) {
    std::vector<std::string> faults;
    for (const auto& object : built.objects) {
        const Renderer* renderer = object->getComponent<Renderer>();
        if (!renderer) continue;
        auto noColour = [&](const std::string& field, const std::string& material) {
            // An unnamed material is passed over, as there is no name to look up. The same holds
            // for an empty model below.
            if (material.empty() || looks.hasColour(material)) return;
            faults.push_back(line(placeOf(built, *renderer, field, file), *object,
                                  "Renderer." + field + ": the material " + inQuotes(material) +
                                      " has no colour in looks.json"));
        };
        for (const Material& material : renderer->materials)
            noColour("materials", material.name);
        for (const VisualShape& shape : renderer->shapes)
            noColour("shapes", shape.material);
        if (!renderer->model.empty() && !looks.hasModel(renderer->model))
            faults.push_back(line(placeOf(built, *renderer, "model", file), *object,
                                  "Renderer.model: " + inQuotes(renderer->model) +
                                      " is no model of looks.json nor a file of models/"));
    }
    return faults;
}

} // namespace patrol
