#pragma once

#include <filesystem>

namespace patrol {

// The content folder shipped with this build (scene list, scenes, prefabs).
std::filesystem::path defaultContentDir();

} // namespace patrol
