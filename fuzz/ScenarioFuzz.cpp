// A scenario made of any bytes: the parser refuses it with error lines or reads it, and a script it
// reads runs on the test content for at most a second of frames, never with a memory fault or
// undefined behaviour.
#include "fuzz/FuzzWorld.h"
#include "scenario/Scenario.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> errors;
    const std::optional<patrol::Scenario> scenario =
        patrol::Scenario::parse(std::string_view(reinterpret_cast<const char*>(data), size), "input", errors);
    if (!scenario) return 0;
    patrol::fuzz::FuzzWorld fuzz(PATROL_SOURCE_DIR "/tests/scenarios/content");
    if (!fuzz.world.readSceneList() || !fuzz.world.loadSceneNow("Menu")) return 0;
    std::ostringstream out;
    patrol::Scenario::Settings settings;
    settings.lastFrame = 60;
    scenario->run(fuzz.world, fuzz.headless, out, settings);
    return 0;
}
