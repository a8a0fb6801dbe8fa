#pragma once

#include "platform/object/Component.h"
#include "platform/object/ComponentType.h"
#include "platform/object/FieldCodec.h"
#include "platform/object/SlotPool.h"

#include <concepts>
#include <new>
#include <string>
#include <type_traits>

namespace patrol {

// Builds a component type's registry entry beside the class:
//
//   const ComponentType& AutoTypeText::componentType() {
//       static const ComponentType type = TypeBuilder<AutoTypeText>("AutoTypeText")
//           .summary("Types its object's label text back one character at a time.")
//           .field("letterPause", &AutoTypeText::letterPause)
//           .build();
//       return type;
//   }
//
// A field's default is the value the class gives it.
template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(std::string name)
        : m_type(std::move(name), sizeof(T), [](void* memory) -> Component* { return new (memory) T(); }) {
        static_assert(alignof(T) <= SlotPool::maxAlignment,
                      "a world's pool aligns its slots to 16 bytes at most");
        // A hook that T leaves alone is still the base class's, which this friend of Component may
        // name; an override is T's own and so not nameable here, or of another member type.
        using Hook = void (Component::*)();
        constexpr bool inheritsFrameUpdate = requires {
            { &T::onFrameUpdate } -> std::same_as<Hook>;
        };
        constexpr bool inheritsLateFrameUpdate = requires {
            { &T::onLateFrameUpdate } -> std::same_as<Hook>;
        };
        m_type.setFrameHooks(!inheritsFrameUpdate, !inheritsLateFrameUpdate);
    }

    template <class M> TypeBuilder& field(std::string name, M T::*member) {
        using Codec = FieldCodec<M>;
        ComponentType::Field field;
        field.name = std::move(name);
        field.typeName = Codec::typeName();
        field.isArray = IsArrayField<M>::value;
        field.read = [member](Component& c, const nlohmann::json& json, const ReferenceResolver& resolver) {
            return Codec::read(json, static_cast<T&>(c).*member, resolver);
        };
        field.write = [member](const Component& c) { return Codec::write(static_cast<const T&>(c).*member); };
        field.length = [member](const Component& c) {
            return Codec::length(static_cast<const T&>(c).*member);
        };
        field.address = [member](const Component& c) -> const void* {
            return &(static_cast<const T&>(c).*member);
        };
        m_type.addField(std::move(field));
        return *this;
    }
    // A field declared in one of the classes T is made of (the parts of an NPC).
    template <class M, class Part>
    requires(std::is_base_of_v<Part, T> && !std::is_same_v<Part, T>) TypeBuilder& field(std::string name,
                                                                                        M Part::*member) {
        return field(std::move(name), static_cast<M T::*>(member));
    }
    // The last field is an array whose positions up to `length` - 1 the operations use.
    TypeBuilder& atLeast(std::size_t length) {
        m_type.lastField().minLength = length;
        return *this;
    }
    // The last field is an array with one element for each element of the array `field` (one skip
    // button for each level): the two must be as long as each other.
    TypeBuilder& sameLengthAs(std::string field) {
        m_type.lastField().sameLengthAs = std::move(field);
        return *this;
    }
    // The last field's numbers lie within [lowest, highest]: each coordinate of a vector, each
    // element of an array.
    TypeBuilder& within(double lowest, double highest) {
        m_type.lastField().range = ComponentType::NumberRange{lowest, highest};
        return *this;
    }
    // The last field is a reference the operations follow.
    TypeBuilder& required() {
        m_type.lastField().required = true;
        return *this;
    }
    // The last field lists one object for each entry of a list the whole game shares, in its order
    // (`name` "vehicles": one vehicle per vehicle index): every scene gives the same entries.
    TypeBuilder& sharedList(std::string name) {
        m_type.lastField().sharedList = std::move(name);
        return *this;
    }
    // The type reacts to contacts with objects carrying these tags; with no tags, to those held in
    // the last field.
    TypeBuilder& listensFor(ComponentType::Contact contact, std::vector<std::string> tags = {}) {
        const bool fromField = tags.empty();
        m_type.addTagUse({contact, std::move(tags), fromField ? m_type.lastField().name : std::string()});
        return *this;
    }
    // The last field is a text naming a prefab, which the type builds.
    TypeBuilder& namesPrefab() {
        m_type.lastField().namesPrefab = true;
        return *this;
    }
    // The last field is how many copies of the prefab its field that names one the type brings into
    // play, one after another.
    TypeBuilder& countsCopies() {
        m_type.lastField().countsCopies = true;
        return *this;
    }
    // The type looks up the object of this name carrying a `component` in its scene.
    TypeBuilder& findsObject(std::string name, std::string component) {
        m_type.addObjectUse({std::move(name), std::move(component)});
        return *this;
    }
    // The type looks up the first `component` of its scene.
    TypeBuilder& findsComponent(std::string component) {
        m_type.addObjectUse({{}, std::move(component)});
        return *this;
    }
    // The type's operations load this scene by name.
    TypeBuilder& loadsScene(std::string scene) {
        m_type.addSceneLoaded(std::move(scene));
        return *this;
    }
    TypeBuilder& summary(std::string text) {
        m_type.setSummary(std::move(text));
        return *this;
    }
    TypeBuilder& operation(std::string name, void (T::*call)()) {
        m_type.addOperation(
            {std::move(name), false, [call](Component& c, int) { (static_cast<T&>(c).*call)(); }});
        return *this;
    }
    TypeBuilder& operation(std::string name, void (T::*call)(int)) {
        m_type.addOperation({std::move(name), true,
                             [call](Component& c, int argument) { (static_cast<T&>(c).*call)(argument); }});
        return *this;
    }

    ComponentType build() { return std::move(m_type); }

private:
    ComponentType m_type;
};

} // namespace patrol
