/*
 * Keeps one process-wide list of value addresses with their reset functions, guarded by a mutex,
 * and runs the functions in the order of enrolment.
 */
#include "platform/object/ProcessState.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace patrol {

namespace {
struct Enrolled {
    void* value;
    ProcessState::Reset reset;
};
struct Registry {
    std::mutex mutex;
    std::vector<Enrolled> values;
};
// Never destroyed: values enrolled by statics withdraw during the process's exit in any order.
Registry& registry() {
    static auto* enrolled = new Registry;
    return *enrolled;
}
} // namespace

void ProcessState::reset() {
    Registry& all = registry();
    // Held while the reset functions run, and not recursive: a reset function must not enrol or
    // withdraw a value.
    std::lock_guard lock(all.mutex);
    for (const Enrolled& entry : all.values)
        entry.reset(entry.value);
}

void ProcessState::enrol(void* value, Reset reset) {
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    all.values.push_back({value, reset});
}

void ProcessState::withdraw(void* value) {
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    // Drops every entry with this address; an address that was never enrolled changes nothing.
    std::erase_if(all.values, [value](const Enrolled& entry) { return entry.value == value; });
}

} // namespace patrol
