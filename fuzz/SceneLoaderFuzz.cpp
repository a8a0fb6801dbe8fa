// Scene data made of any bytes: the loader refuses it with fault lines or builds it, as `patrol
// check` does (with the places of its values) and as a load does, and a scene it builds loads and
// runs its first frames, never with a memory fault or undefined behaviour. Prefabs come from the
// shipped content, so fuzzed scenes may instance them, beside a chain nested past the limit.
#include "engine/JsonFile.h"
#include "fuzz/FuzzWorld.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    nlohmann::json scene;
    std::string error;
    if (!patrol::parseJsonText(text, "input", scene, error)) return 0;
    patrol::fuzz::FuzzWorld fuzz(PATROL_FUZZ_CONTENT);
    patrol::JsonSourceMap positions;
    positions.record(text, scene);
    // A load refuses what the check finds fault with, and builds the same objects.
    if (!fuzz.world.buildDetached(scene, "input", &positions).result().faults.empty()) return 0;
    if (fuzz.world.loadSceneData(scene)) fuzz.world.stepFrames(3);
    return 0;
}
