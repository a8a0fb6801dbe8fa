// Loading a large scene: building its objects and components from scene data, resolving the
// references between them, checking them against the registry, and bringing them into the world.

#include "bench/BenchWorld.h"
#include "platform/components/Label.h"
#include "platform/object/Component.h"
#include "platform/object/TypeBuilder.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace patrol::bench {

// Points at another object and at a label, as game components point at what they drive.
class Beacon : public Component {
public:
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<Beacon>("BenchBeacon")
                                              .field("target", &Beacon::target)
                                              .required()
                                              .field("caption", &Beacon::caption)
                                              .field("pattern", &Beacon::pattern)
                                              .atLeast(2)
                                              .build();
        return type;
    }

    Handle<SceneObject> target;
    Handle<Label> caption;
    std::vector<float> pattern;
};

namespace {

constexpr int blockCount = 1'000;
constexpr int lightsPerBlock = 4;
constexpr int objectCount = blockCount * (1 + lightsPerBlock);

std::string blockName(int block) {
    return "Block" + std::to_string(block);
}

// Blocks of one root and four children. Each root has a renderer and a beacon pointing at a light
// of the next block and at the caption of its own first light; each light has a label, a
// renderer, and every other one a rotation and a texture animation.
nlohmann::json largeScene() {
    nlohmann::json objects = nlohmann::json::array();
    for (int block = 0; block < blockCount; ++block) {
        nlohmann::json lights = nlohmann::json::array();
        for (int light = 0; light < lightsPerBlock; ++light) {
            nlohmann::json components = nlohmann::json::array({
                {{"type", "Label"}, {"text", "Light " + std::to_string(light)}},
                {{"type", "Renderer"}, {"materials", {"LightRed", "Glass"}}},
            });
            if (light % 2 == 1) {
                components.push_back({{"type", "ObjectRotation"}});
                components.push_back({{"type", "Animationtexture"}, {"Animationspeed", {0.5, 0.0}}});
            }
            lights.push_back({{"name", "Light" + std::to_string(light)},
                              {"position", {light * 0.5, 1.0, 0.0}},
                              {"components", std::move(components)}});
        }
        const std::string next = blockName((block + 1) % blockCount);
        objects.push_back({{"name", blockName(block)},
                           {"position", {block * 3.0, 0.0, 0.0}},
                           {"rotation", {0.0, block % 360, 0.0}},
                           {"components",
                            {{{"type", "Renderer"}, {"materials", {"Asphalt"}}},
                             {{"type", "BenchBeacon"},
                              {"target", next + "/Light2"},
                              {"caption", blockName(block) + "/Light0"},
                              {"pattern", {0.25, 0.5, 0.25}}}}},
                           {"children", std::move(lights)}});
    }
    return {{"objects", std::move(objects)}};
}

void loadSceneOf5000Objects(benchmark::State& state) {
    BenchWorld bench;
    bench.world.components().add<Beacon>();
    const nlohmann::json scene = largeScene();
    const nlohmann::json empty = {{"objects", nlohmann::json::array()}};
    for (auto _ : state) {
        state.PauseTiming();
        // Unloading the previous copy, and the frame that starts the new one, are not the load.
        bench.world.loadSceneData(empty, "Empty");
        state.ResumeTiming();
        if (!bench.load(state, scene)) break;
        state.PauseTiming();
        bench.world.step();
        state.ResumeTiming();
    }
    if (!bench.healthy(state)) return;
    if (bench.world.objectCount() != static_cast<std::size_t>(objectCount)) {
        state.SkipWithError("the scene did not create every object");
        return;
    }
    SceneObject* first = bench.world.findObject("Block0");
    const Beacon* beacon = first ? first->getComponent<Beacon>() : nullptr;
    if (!beacon || beacon->target.get() != bench.world.findObject("Block1/Light2") ||
        !beacon->caption.get() || beacon->caption.get()->text != "Light 0") {
        state.SkipWithError("the references were not resolved");
        return;
    }
    state.counters["objects_per_second"] =
        benchmark::Counter(objectCount, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(loadSceneOf5000Objects)->Unit(benchmark::kMillisecond);

} // namespace patrol::bench
