#pragma once

#include "platform/object/Clock.h"
#include "platform/object/ComponentType.h"
#include "platform/object/Handle.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace patrol {

class Component;

// Calls of a component's own operations after a delay in scaled seconds. A call whose component has
// been destroyed is dropped; deactivation does not stop one.
class DelayedCalls {
public:
    explicit DelayedCalls(const Clock& clock) : m_clock(clock) {}

    void schedule(Component& component, const ComponentType::Operation& operation, double delaySeconds);
    // Cancels every pending call of `operation` on `component`.
    void cancel(const Component& component, std::string_view operation);
    // Runs the calls that were due when the step began, earliest first, ties in scheduling order.
    // A call is never run in the frame it was scheduled in.
    void runDue();
    std::size_t pendingCount() const { return m_pending.size(); }

private:
    struct Call {
        double due;
        std::uint64_t sinceFrame;
        std::uint64_t order;
        Handle<Component> target;
        const ComponentType::Operation* operation;
    };

    const Clock& m_clock;
    std::vector<Call> m_pending;
    std::vector<Call> m_due;
    std::uint64_t m_scheduled = 0;
};

} // namespace patrol
