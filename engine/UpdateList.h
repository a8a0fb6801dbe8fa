#pragma once

#include "platform/object/Component.h"
#include "platform/object/LifecycleDriver.h"

#include <cstddef>
#include <vector>

namespace patrol {

// The created components whose type has one per-frame hook, in creation order. The frame loop
// walks one dense array of what to call: each live component (started, enabled, active in the
// hierarchy, not destroyed), and in the place of each other one a stand-in whose hooks do nothing.
// So the loop has no test of its own and touches only the components it calls. Each component
// keeps its position in the list, so that its place is switched as soon as it turns live or stops.
class UpdateList {
public:
    explicit UpdateList(FrameHook hook) : m_hook(hook) {}
    UpdateList(const UpdateList&) = delete;
    UpdateList& operator=(const UpdateList&) = delete;

    void add(Component& component);
    // Follows the component's live flag; nothing for a component that is not in the list.
    void refresh(Component& component);
    // Calls `hook` on each live component. Components added meanwhile wait for the next frame; one
    // that stops being live before its turn is skipped, one that turns live before it is called.
    template <class Hook> void callLive(Hook hook) {
        for (std::size_t i = 0, count = m_called.size(); i < count; ++i)
            hook(*m_called[i]);
    }
    // Drops the destroyed components and renumbers the rest.
    void removeDestroyed();
    void clear();

private:
    Component* calledFor(Component& component) {
        return LifecycleDriver::isLive(component) ? &component : &m_standIn;
    }

    FrameHook m_hook;
    Component m_standIn; // has only the hooks that do nothing
    std::vector<Component*> m_components;
    std::vector<Component*> m_called; // m_components[i] while it is live, else the stand-in
};

} // namespace patrol
