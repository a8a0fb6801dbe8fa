#include "app/DesktopLoader.h"
#include "desktop/DesktopModule.h"

namespace patrol {

// The browser's page has the window compiled in: there is no module to load, and no other build's
// to refuse.
const DesktopModule* loadDesktopModule(std::string&) {
    return patrolDesktopModule();
}

} // namespace patrol
