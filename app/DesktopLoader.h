#pragma once

#include <string>

namespace patrol {

struct DesktopModule;

// The window module (desktop/DesktopModule.h), loaded the first time a command draws and kept for
// the rest of the process: beside the command (a build), else in lib/patrol beside its bin folder
// (an installed command). Null, with `error` saying where it was looked for and what failed, when
// it is not there or does not fit this program.
const DesktopModule* loadDesktopModule(std::string& error);

} // namespace patrol
