// A window module from another build of patrol, of the same version: its build id differs. The
// command must refuse it before its table is used, since the table's types are another build's.
#include "desktop/DesktopModule.h"

namespace {

std::unique_ptr<patrol::PictureTaker> openPictures(glm::ivec2, const patrol::Looks&, std::string& error) {
    error = "the table of a module of another build was used";
    return nullptr;
}

std::unique_ptr<patrol::PlayWindow> openWindow(const patrol::PlayWindow::Options&, const patrol::Looks&,
                                               std::string& error) {
    error = "the table of a module of another build was used";
    return nullptr;
}

} // namespace

extern "C" const patrol::DesktopModule* patrolDesktopModule() {
    static const patrol::DesktopModule module{&openPictures, &openWindow};
    return &module;
}

extern "C" const char* patrolDesktopBuildId() {
    return "0123456789abcdef";
}
