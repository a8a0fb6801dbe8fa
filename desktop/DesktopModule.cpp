/*
 * Fills the table of two openers that the loading program gets from patrolDesktopModule, each
 * forwarding to its class's own open.
 */
#include "desktop/DesktopModule.h"

#include "BuildId.h"
#include "desktop/GameWindow.h"
#include "desktop/Offscreen.h"

namespace patrol {
namespace {

std::unique_ptr<PictureTaker> openPictures(glm::ivec2 size, const Looks& looks, std::string& error) {
    return Offscreen::open(size, looks, error);
}

std::unique_ptr<PlayWindow> openWindow(const PlayWindow::Options& options, const Looks& looks,
                                       std::string& error) {
    return GameWindow::open(options, looks, error);
}

} // namespace
} // namespace patrol

extern "C" const patrol::DesktopModule* patrolDesktopModule() {
    // Built on the first call; later calls return the same address.
    static const patrol::DesktopModule module{&patrol::openPictures, &patrol::openWindow};
    return &module;
}

extern "C" const char* patrolDesktopBuildId() {
    return patrol::buildId;
}
