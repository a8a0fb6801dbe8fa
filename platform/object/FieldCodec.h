/*
 * Chooses at compile time how a value of each supported type travels between JSON and memory. The
 * codecs nest: an array hands its elements to the codec of the element type, a record hands each
 * key to the codec of that member's type, and a component reference first resolves its object
 * through the object codec. Errors come back up as texts, with arrays and records putting the
 * position or key in front. Arrays and records are built aside and stored only when everything in
 * them was read.
 */
#pragma once

#include "platform/object/ComponentType.h"
#include "platform/object/Excerpt.h"
#include "platform/object/Handle.h"
#include "platform/object/SceneObject.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace patrol {

// How an editor-set field's value is read from scene data and written back. Each specialisation
// gives: typeName(); read(json, value&, resolver) returning "" or what is wrong; write(value);
// length(value), the element count of an array or 0/1 for a reference.
template <class T> struct FieldCodec;

// These types need no template code, so their functions are only declared here and defined in a
// source file. Their length is fixed at 1, so even an empty text counts as one.
#define PATROL_PLAIN_CODEC(Type)                                                                             \
    template <> struct FieldCodec<Type> {                                                                    \
        static std::string typeName();                                                                       \
        static std::string read(const nlohmann::json& json, Type& value, const ReferenceResolver&);          \
        static nlohmann::json write(const Type& value);                                                      \
        static std::size_t length(const Type&) { return 1; }                                                 \
    };
PATROL_PLAIN_CODEC(bool)
PATROL_PLAIN_CODEC(std::int32_t)
PATROL_PLAIN_CODEC(float)
PATROL_PLAIN_CODEC(std::string)
PATROL_PLAIN_CODEC(glm::vec2)
PATROL_PLAIN_CODEC(glm::vec3)
#undef PATROL_PLAIN_CODEC

// A reference by object path; null or absent leaves it empty.
template <> struct FieldCodec<Handle<SceneObject>> {
    static std::string typeName() { return "object reference"; }
    static std::string read(const nlohmann::json& json, Handle<SceneObject>& value,
                            const ReferenceResolver& resolver);
    static nlohmann::json write(const Handle<SceneObject>& value);
    static std::size_t length(const Handle<SceneObject>& value) { return value ? 1 : 0; }
};

// A reference to the component of type T on the object at a path.
template <class T> struct FieldCodec<Handle<T>> {
    static std::string typeName() { return "reference to a " + T::componentType().name(); }
    static std::string read(const nlohmann::json& json, Handle<T>& value, const ReferenceResolver& resolver) {
        Handle<SceneObject> object;
        if (std::string error = FieldCodec<Handle<SceneObject>>::read(json, object, resolver); !error.empty())
            return error;
        // The old reference is dropped only once the path has been read: a bad path leaves `value`
        // alone, a missing component leaves it empty.
        value = {};
        if (!object) return {};
        T* component = object.get()->template getComponent<T>();
        if (!component)
            return "object " + quotedPath(object.get()->path()) + " has no " + T::componentType().name() +
                   " component";
        value = Handle<T>(component);
        return {};
    }
    static nlohmann::json write(const Handle<T>& value) {
        // The object's path is enough, because T supplies the component type again on reading.
        return value ? nlohmann::json(value.get()->object().path()) : nlohmann::json(nullptr);
    }
    static std::size_t length(const Handle<T>& value) { return value ? 1 : 0; }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static std::string typeName() { return "array of " + FieldCodec<T>::typeName(); }
    static std::string read(const nlohmann::json& json, std::vector<T>& value,
                            const ReferenceResolver& resolver) {
        if (!json.is_array()) return "expected an array, found " + std::string(json.type_name());
        // The elements are default-constructed and then filled in place through a `T&`. T
        // therefore cannot be bool, as `std::vector<bool>` hands out proxies instead of
        // references.
        std::vector<T> items(json.size());
        // Positions count from 0: a text as the third of several numbers gives "element 2:
        // expected a number, found string".
        for (std::size_t i = 0; i < json.size(); ++i)
            if (std::string error = FieldCodec<T>::read(json[i], items[i], resolver); !error.empty())
                return "element " + std::to_string(i) + ": " + error;
        value = std::move(items);
        return {};
    }
    static nlohmann::json write(const std::vector<T>& value) {
        // Made an array explicitly, so that an empty vector is written as [] and not as null.
        nlohmann::json items = nlohmann::json::array();
        for (const T& item : value)
            items.push_back(FieldCodec<T>::write(item));
        return items;
    }
    static std::size_t length(const std::vector<T>& value) { return value.size(); }
};

// A plain record of editor-set values (an element of an array field, say), read from a JSON object.
// The record type lists its fields in `static void describe(RecordBuilder<T>&)`; keys left out keep
// the record's defaults.
template <class T> class RecordBuilder {
public:
    // One member of the record with its type hidden behind functions, so that members of different
    // types fit in one list.
    struct Entry {
        std::string name;
        std::function<std::string(T&, const nlohmann::json&, const ReferenceResolver&)> read;
        std::function<nlohmann::json(const T&)> write;
    };
    // `member` is a pointer to member, not an address, so one entry works for every record of type
    // T. Its type M picks the codec, and returning the builder lets calls be chained.
    template <class M> RecordBuilder& field(std::string name, M T::*member) {
        m_entries.push_back(
            {std::move(name),
             [member](T& record, const nlohmann::json& json, const ReferenceResolver& resolver) {
                 return FieldCodec<M>::read(json, record.*member, resolver);
             },
             [member](const T& record) { return FieldCodec<M>::write(record.*member); }});
        return *this;
    }
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

// A type qualifies by having both a static `describe` and a `recordName` that converts to a string
// view.
template <class T>
concept DescribedRecord = requires(RecordBuilder<T>& builder) {
    T::describe(builder);
    { T::recordName } -> std::convertible_to<std::string_view>;
};

// The constraint is what makes this more specialised than the primary template; without it the
// specialisation would not compile.
template <class T>
requires DescribedRecord<T>
struct FieldCodec<T> {
    // Built on first use and then kept, so that reading a long array of records does not describe
    // the type again for each element.
    static const RecordBuilder<T>& layout() {
        static const RecordBuilder<T> builder = [] {
            RecordBuilder<T> b;
            T::describe(b);
            return b;
        }();
        return builder;
    }
    static std::string typeName() { return std::string(T::recordName); }
    static std::string read(const nlohmann::json& json, T& value, const ReferenceResolver& resolver) {
        if (!json.is_object()) return "expected an object (" + typeName() + "), found " + json.type_name();
        // Starts from the defaults of T, not from what `value` held: reading {} resets the whole
        // record.
        T record{};
        for (const auto& item : json.items()) {
            const std::string& key = item.key();
            const auto& entries = layout().entries();
            auto entry =
                std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.name == key; });
            // A misspelt key is reported here; ignoring it would silently leave the member at its
            // default.
            if (entry == entries.end()) return typeName() + " has no field " + quotedExcerpt(key);
            if (std::string error = entry->read(record, item.value(), resolver); !error.empty())
                return key + ": " + error;
        }
        value = std::move(record);
        return {};
    }
    static nlohmann::json write(const T& value) {
        nlohmann::json object = nlohmann::json::object();
        // Each described member is written, including those that still hold their defaults.
        for (const auto& entry : layout().entries())
            object[entry.name] = entry.write(value);
        return object;
    }
    static std::size_t length(const T&) { return 1; }
};

// Tells arrays from other fields at compile time: true for a `std::vector` of any element type,
// false for the rest, texts included.
template <class T> struct IsArrayField : std::false_type {};
template <class T> struct IsArrayField<std::vector<T>> : std::true_type {};

} // namespace patrol
