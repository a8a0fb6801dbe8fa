/*
 * Keeps scheduled calls in a pending list; `runDue` moves those that are due into a second list,
 * sorts it and runs it. A call that schedules another adds to the pending list only, so the list
 * being run keeps its size and the new call waits for a later pass.
 */
#include "platform/object/DelayedCalls.h"

#include "platform/object/Component.h"

#include <algorithm>

namespace patrol {

void DelayedCalls::schedule(Component& component, const ComponentType::Operation& operation,
                            double delaySeconds) {
    m_pending.push_back({m_clock.now + delaySeconds, m_clock.frameCount, m_scheduled++,
                         Handle<Component>(&component), &operation});
}

void DelayedCalls::cancel(const Component& component, std::string_view operation) {
    std::erase_if(m_pending, [&](const Call& call) {
        return call.target.get() == &component && call.operation->name == operation;
    });
    // An operation run by `runDue` may cancel one later in the same pass; emptying the target
    // skips that call without shifting the elements being looped over.
    for (Call& call : m_due)
        if (call.target.get() == &component && call.operation->name == operation) call.target = {};
}

void DelayedCalls::runDue() {
    constexpr double deadlineMargin = 1e-6; // as for timed waits
    m_due.clear();
    std::erase_if(m_pending, [this](const Call& call) {
        if (!call.target) return true;
        // With the margin, a call due at 2.0 already runs at 1.9999995.
        if (m_clock.frameCount <= call.sinceFrame || m_clock.now + deadlineMargin < call.due) return false;
        m_due.push_back(call);
        return true;
    });
    std::sort(m_due.begin(), m_due.end(), [](const Call& a, const Call& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (std::size_t i = 0; i < m_due.size(); ++i)
        if (Component* target = m_due[i].target.get()) m_due[i].operation->call(*target, 0);
    m_due.clear();
}

} // namespace patrol
