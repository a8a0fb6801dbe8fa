/*
 * Looks up a component type's fields and operations, checks numbers against a field's range and
 * builds components in memory the caller supplies. FreshComponent goes through the same construct
 * call as worlds do, but owns its memory. Lookups scan the entries in registration order and
 * answer null when nothing matches.
 */
#include "platform/object/ComponentType.h"

#include "platform/object/Component.h"
#include "platform/object/Text.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace patrol {

// Searches depth first and stops at the first offender: with a range of 0 to 1000, [5, [20000,
// -1]] reports 20000 and never reaches -1. Text, booleans and null count as inside, so a wrong
// kind of value is not reported here.
std::string ComponentType::NumberRange::outside(const nlohmann::json& value) const {
    if (value.is_number()) {
        const double number = value.get<double>();
        if (number >= lowest && number <= highest) return {};
        return shortestText(number) + " is outside the range " + shortestText(lowest) + " to " +
               shortestText(highest);
    }
    if (value.is_array() || value.is_object())
        for (const auto& item : value)
            if (std::string problem = outside(item); !problem.empty()) return problem;
    return {};
}

Component& ComponentType::construct(void* memory) const {
    // Registries hold no abstract entries, so nothing asks one to build.
    if (!m_construct) std::abort();
    // The type is recorded only after the constructor has returned, so a component's constructor
    // cannot rely on it.
    Component& component = *m_construct(memory);
    component.m_type = this;
    return component;
}

// m_memory must stay declared before m_component, because members are initialized in declaration
// order and the second is built inside the first.
FreshComponent::FreshComponent(const ComponentType& type)
    : m_memory(::operator new(type.size(), alignment)), m_component(&type.construct(m_memory)) {}

FreshComponent::~FreshComponent() {
    // Placement construction needs an explicit destructor call, and the memory goes back with the
    // alignment it was requested with.
    m_component->~Component();
    ::operator delete(m_memory, alignment);
}

// The pointer leads into m_fields, so a later addField may invalidate it.
const ComponentType::Field* ComponentType::field(std::string_view name) const {
    auto found =
        std::find_if(m_fields.begin(), m_fields.end(), [name](const Field& f) { return f.name == name; });
    return found == m_fields.end() ? nullptr : &*found;
}

std::vector<std::string> ComponentType::fieldNames() const {
    std::vector<std::string> names;
    for (const Field& field : m_fields)
        names.push_back(field.name);
    return names;
}

std::vector<std::string> ComponentType::operationNames() const {
    std::vector<std::string> names;
    for (const Operation& operation : m_operations)
        names.push_back(operation.name);
    return names;
}

const ComponentType::Operation* ComponentType::operation(std::string_view name) const {
    auto found = std::find_if(m_operations.begin(), m_operations.end(),
                              [name](const Operation& o) { return o.name == name; });
    return found == m_operations.end() ? nullptr : &*found;
}

const ComponentType::Field* ComponentType::fieldAt(const Component& component, const void* member) const {
    auto found = std::find_if(m_fields.begin(), m_fields.end(),
                              [&](const Field& f) { return f.address(component) == member; });
    return found == m_fields.end() ? nullptr : &*found;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> names;
    // The map is ordered, so names come out sorted, not in registration order.
    for (const auto& [name, type] : m_types)
        names.push_back(name);
    return names;
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto found = m_types.find(name);
    return found == m_types.end() ? nullptr : found->second;
}

const char* ComponentType::contactNoun(Contact contact) {
    switch (contact) {
    case Contact::Trigger:
        return "trigger volumes";
    case Contact::Collision:
        return "colliders";
    case Contact::Entrant:
        return "objects entering its trigger";
    case Contact::Cast:
        return "colliders its casts meet";
    }
    return "";
}

} // namespace patrol
