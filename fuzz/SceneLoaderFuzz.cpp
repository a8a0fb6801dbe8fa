// Scene data made of any bytes: the loader refuses it with fault lines or builds it, and a scene it
// builds loads and runs its first frames, never with a memory fault or undefined behaviour. Prefabs
// come from the shipped content, so fuzzed scenes may instance them.
#include "engine/JsonFile.h"
#include "fuzz/FuzzWorld.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nlohmann::json scene;
    std::string error;
    if (!patrol::parseJsonText(std::string(reinterpret_cast<const char*>(data), size), "input", scene, error))
        return 0;
    patrol::fuzz::FuzzWorld fuzz(PATROL_SOURCE_DIR "/content");
    if (fuzz.world.loadSceneData(scene)) fuzz.world.stepFrames(3);
    return 0;
}
