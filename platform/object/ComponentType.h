#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace patrol {

class Component;
class SceneObject;

// What reading a field's value needs from the scene being loaded.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // The object at `path`, or null with `error` saying why.
    virtual SceneObject* resolve(std::string_view path, std::string& error) const = 0;
};

// A component type's registry entry: its editor-set fields with their defaults, the array lengths
// and references its operations rely on, and the operations that controls and delayed calls may
// call. The scene loader, `patrol check` and the widget bindings all read it.
class ComponentType {
public:
    struct NumberRange {
        double lowest;
        double highest;
        // The first number of `value` outside the range (each coordinate of a vector, each element
        // of an array), in words: "20000 is outside the range 0 to 1000"; empty when all lie in it.
        std::string outside(const nlohmann::json& value) const;
    };
    struct Field {
        std::string name;
        std::string typeName;      // as messages name it: "float", "array of object references", ...
        std::size_t minLength = 0; // arrays: the positions the component's operations use
        bool required = false;     // references that the component's operations follow
        bool isArray = false;
        std::string sameLengthAs; // arrays: another field with one element for each of this one's
        std::string sharedList;   // arrays of objects: the list all scenes give in one order ("vehicles")
        bool namesPrefab = false; // texts: the name of a prefab of the content's prefabs/ folder
        bool countsCopies = false; // numbers: how many copies of that prefab the component brings into play
        // Every number of the value (each coordinate of a vector, each element of an array) lies
        // within this range, ends included; the loader refuses others. Unset: any number.
        std::optional<NumberRange> range;
        // Sets the field from scene data; returns an empty text or what is wrong.
        std::function<std::string(Component&, const nlohmann::json&, const ReferenceResolver&)> read;
        std::function<nlohmann::json(const Component&)> write;
        std::function<std::size_t(const Component&)> length; // arrays: elements; references: 0 or 1
        std::function<const void*(const Component&)> address;
    };
    struct Operation {
        std::string name;
        bool takesInt = false;
        std::function<void(Component&, int)> call;
    };

    // Which contacts a tag is listened for on: the trigger volumes the component's object enters,
    // the colliders it hits, the objects entering the component's own trigger, or the colliders its
    // physics casts meet (a camera's obstacle test, a use ray).
    enum class Contact { Trigger, Collision, Entrant, Cast };
    // What a contact is with, for messages: "trigger volumes", "colliders", ...
    static const char* contactNoun(Contact contact);
    struct TagUse {
        Contact contact;
        std::vector<std::string> tags; // listened for by every component of the type
        std::string field;             // or the tags held in this field (a text or texts)
    };

    // An object the type's components look up in their scene: the object named `name` (any object,
    // when empty) carrying a `component`.
    struct ObjectUse {
        std::string name;
        std::string component;
    };

    // `construct` builds a component of the type in `size` bytes of suitably aligned memory.
    using Construct = Component* (*)(void* memory);
    ComponentType(std::string name, std::size_t size, Construct construct)
        : m_name(std::move(name)), m_size(size), m_construct(construct) {}
    // The entry of an abstract base: it names the type in messages and is never registered, so no
    // scene can build one.
    explicit ComponentType(std::string name) : m_name(std::move(name)), m_size(0), m_construct(nullptr) {}

    const std::string& name() const { return m_name; }
    // The bytes a component of the type takes; worlds hold their components in pools by size.
    std::size_t size() const { return m_size; }
    // A new component of the type in `memory`, of at least `size()` bytes. Worlds create components
    // with SceneObject::addComponent; this is what they call.
    Component& construct(void* memory) const;
    const std::vector<Field>& fields() const { return m_fields; }
    const std::vector<Operation>& operations() const { return m_operations; }
    // Whether the type overrides the frame update or the late frame update hook: the frame loop
    // visits only the components that do.
    bool hasFrameUpdate() const { return m_hasFrameUpdate; }
    bool hasLateFrameUpdate() const { return m_hasLateFrameUpdate; }
    void setFrameHooks(bool frameUpdate, bool lateFrameUpdate) {
        m_hasFrameUpdate = frameUpdate;
        m_hasLateFrameUpdate = lateFrameUpdate;
    }
    const Field* field(std::string_view name) const;
    std::vector<std::string> fieldNames() const;
    std::vector<std::string> operationNames() const;
    const Operation* operation(std::string_view name) const;
    // The registered field whose storage is at `member` within `component`, or null.
    const Field* fieldAt(const Component& component, const void* member) const;

    // What the type is for, in a sentence or two, for `patrol describe`.
    const std::string& summary() const { return m_summary; }
    // The scenes the type's operations load by name.
    const std::vector<std::string>& scenesLoaded() const { return m_scenesLoaded; }
    const std::vector<TagUse>& tagUses() const { return m_tagUses; }
    const std::vector<ObjectUse>& objectUses() const { return m_objectUses; }

    void addField(Field field) { m_fields.push_back(std::move(field)); }
    void setSummary(std::string summary) { m_summary = std::move(summary); }
    void addSceneLoaded(std::string scene) { m_scenesLoaded.push_back(std::move(scene)); }
    void addTagUse(TagUse use) { m_tagUses.push_back(std::move(use)); }
    void addObjectUse(ObjectUse use) { m_objectUses.push_back(std::move(use)); }
    void addOperation(Operation operation) { m_operations.push_back(std::move(operation)); }
    Field& lastField() { return m_fields.back(); }

private:
    std::string m_name;
    std::size_t m_size;
    Construct m_construct;
    std::vector<Field> m_fields;
    std::vector<Operation> m_operations;
    std::string m_summary;
    std::vector<std::string> m_scenesLoaded;
    std::vector<TagUse> m_tagUses;
    std::vector<ObjectUse> m_objectUses;
    bool m_hasFrameUpdate = true;
    bool m_hasLateFrameUpdate = true;
};

// A component of a type as its class makes it, for the defaults of its fields: it lives in memory of
// its own, outside any world, and runs no hook.
class FreshComponent {
public:
    explicit FreshComponent(const ComponentType& type);
    ~FreshComponent();
    FreshComponent(const FreshComponent&) = delete;
    FreshComponent& operator=(const FreshComponent&) = delete;
    const Component& operator*() const { return *m_component; }

private:
    static constexpr std::align_val_t alignment{16}; // as the component pools align their slots
    void* m_memory;
    Component* m_component;
};

// Every component type the scene files may name.
class ComponentRegistry {
public:
    // `type` must not be an abstract base's entry.
    void add(const ComponentType& type) { m_types[type.name()] = &type; }
    template <class T> void add() { add(T::componentType()); }
    const ComponentType* find(std::string_view name) const;
    std::vector<std::string> names() const;
    const std::map<std::string, const ComponentType*, std::less<>>& types() const { return m_types; }

private:
    std::map<std::string, const ComponentType*, std::less<>> m_types;
};

} // namespace patrol
