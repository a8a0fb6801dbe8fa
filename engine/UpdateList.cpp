/*
 * Keeps two parallel arrays, the components and what to call for each, and stores each component's
 * index in the component itself so that refresh needs no search.
 */
#include "engine/UpdateList.h"

namespace patrol {

void UpdateList::add(Component& component) {
    LifecycleDriver::updateSlot(component, m_hook) = static_cast<std::int32_t>(m_components.size());
    m_components.push_back(&component);
    m_called.push_back(calledFor(component));
}

void UpdateList::refresh(Component& component) {
    const std::int32_t slot = LifecycleDriver::updateSlot(component, m_hook);
    if (slot >= 0) m_called[static_cast<std::size_t>(slot)] = calledFor(component);
}

void UpdateList::removeDestroyed() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_components.size(); ++i) {
        Component& component = *m_components[i];
        const bool destroyed = component.destroyed();
        // Survivors close up in order: with A, a destroyed B, and C, B's slot becomes -1 and C's
        // goes from 2 to 1, matching the moves below.
        LifecycleDriver::updateSlot(component, m_hook) = destroyed ? -1 : static_cast<std::int32_t>(kept);
        if (destroyed) continue;
        m_components[kept] = m_components[i];
        m_called[kept++] = m_called[i];
    }
    m_components.resize(kept);
    m_called.resize(kept);
}

void UpdateList::clear() {
    for (Component* component : m_components)
        LifecycleDriver::updateSlot(*component, m_hook) = -1;
    m_components.clear();
    m_called.clear();
}

} // namespace patrol
