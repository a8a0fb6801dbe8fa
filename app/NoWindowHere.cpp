/*
 * Answers every request for the window module with null and a fixed message, which playGame prints
 * before it returns 1.
 */
#include "app/DesktopLoader.h"

namespace patrol {

const DesktopModule* loadDesktopModule(std::string& error) {
    error = "this build of patrol has no window (the browser build's page has it: scripts/web serves it)";
    return nullptr;
}

} // namespace patrol
