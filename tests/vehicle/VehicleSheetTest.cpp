// The vehicle screen's data sheets against how the cars drive: each car of the Gameplay and the
// course-mode scene is driven on flat ground with its own body and handling, and what it does is
// what its sheet says. A dearer car is better than every cheaper one at something a player feels.
#include "DrivingScene.h"
#include "engine/JsonFile.h"
#include "engine/SceneLoader.h"
#include "frontend/VehicleSelectionN.h"
#include "kits/vehicle/VehicleController.h"
#include "platform/components/Label.h"
#include "platform/components/Rigidbody.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <regex>

namespace patrol::test {
namespace {

const std::filesystem::path content = std::filesystem::path(PATROL_SOURCE_DIR) / "content";

// What a player feels of a car, as the sheets state it.
struct Handling {
    double topSpeedKmh = 0; // after 10 s of full throttle on the flat
    double to60Seconds = 0; // from standing to 60 km/h at full throttle
    double corneringG = 0;  // sideways acceleration at full steer and full throttle, in g
};

// The objects a scene file builds, without running any hook.
World::Detached build(TestWorld& tw, const std::string& file) {
    nlohmann::json scene;
    std::string error;
    EXPECT_TRUE(readJsonFile(content / file, scene, error)) << error;
    return tw.world.buildDetached(scene, file);
}

SceneObject* named(const World::Detached& built, const std::string& path) {
    EXPECT_TRUE(built.result().faults.empty()) << built.result().faults.front();
    for (SceneObject* object : built.result().objects)
        if (object->path() == path) return object;
    ADD_FAILURE() << "no object at " << path;
    return nullptr;
}

// A component as scene data: its type and every registered field's value.
nlohmann::json described(const Component& component) {
    nlohmann::json json = {{"type", component.type().name()}};
    for (const ComponentType::Field& field : component.type().fields())
        json[field.name] = field.write(component);
    return json;
}

// Drives a car with the body, collider and controller of `vehicle` on a flat ground.
Handling measure(const SceneObject& vehicle) {
    nlohmann::json parts = nlohmann::json::array();
    for (const Component* component : vehicle.components()) {
        const std::string& type = component->type().name();
        if (type == "Rigidbody" || type == "BoxCollider" || type == "VehicleController")
            parts.push_back(described(*component));
        // The engine's sound plays on the scene's own object; the car on the test ground is silent.
        if (type == "VehicleController") parts.back().erase("engineSound");
    }
    TestWorld tw;
    // Far back on the 2 km ground, so that the longest run stays on it.
    parts.push_back({{"type", "DrivingControls"}});
    tw.load({{"objects", {ground(), thing("Car", {0, 0.45f, -900}, parts)}}});
    SceneObject& car = tw.object("Car");
    auto* controller = car.getComponent<VehicleController>();
    auto* body = car.getComponent<Rigidbody>();
    Handling handling;
    if (!controller || !body) {
        ADD_FAILURE() << vehicle.path() << " has no controller or no body";
        return handling;
    }
    tw.world.stepFrames(60); // settle on the wheels
    const double frame = 1.0 / 60.0;
    pedal(tw.headless, Input::Names::throttle, 1);
    for (int f = 1; f <= 60 * 10; ++f) {
        tw.world.step();
        const double kmh = controller->forwardSpeed() * 3.6;
        if (handling.to60Seconds == 0 && kmh >= 60) handling.to60Seconds = f * frame;
        handling.topSpeedKmh = std::max(handling.topSpeedKmh, kmh);
    }
    // Full steer at full throttle: the grip, not the wheels' angle, limits the turn at speed.
    pedal(tw.headless, Input::Names::steer, 1);
    tw.world.stepFrames(120);
    double lateral = 0;
    const int frames = 120;
    for (int f = 0; f < frames; ++f) {
        tw.world.step();
        const double yawRate = std::fabs(glm::radians(body->angularVelocity().y));
        lateral += controller->forwardSpeed() * yawRate / frames;
    }
    handling.corneringG = lateral / 9.81;
    return handling;
}

// "Interceptor: 108 km/h - 0-60 km/h in 2.4 s - grip 1.0 g"
std::optional<Handling> readSheet(const std::string& text) {
    static const std::regex sheet(R"(^[^:]+: (\d+) km/h - 0-60 km/h in (\d+\.\d) s - grip (\d+\.\d) g$)");
    std::smatch match;
    if (!std::regex_match(text, match, sheet)) return std::nullopt;
    return Handling{std::stod(match[1]), std::stod(match[2]), std::stod(match[3])};
}

TEST(VehicleSheets, EveryCarDoesWhatItsSheetSaysAndADearerCarIsBetterAtSomething) {
    WorldSettings settings;
    settings.contentDir = content;
    TestWorld tw(settings);
    const World::Detached menu = build(tw, "scenes/MainMenu.json");
    SceneObject* screenObject = named(menu, "Canvas/Vehicles");
    ASSERT_NE(screenObject, nullptr);
    const auto* screen = screenObject->getComponent<VehicleSelectionN>();
    ASSERT_NE(screen, nullptr);
    const std::size_t vehicles = screen->Vehicle.size();
    ASSERT_EQ(screen->Spec.size(), vehicles);
    ASSERT_EQ(screen->VehiclePrice.size(), vehicles);

    std::vector<Handling> sheets;
    for (std::size_t i = 0; i < vehicles; ++i) {
        const Label* label = screen->Spec[i] ? screen->Spec[i].get()->getComponent<Label>() : nullptr;
        ASSERT_NE(label, nullptr) << "spec sheet " << i;
        const std::optional<Handling> sheet = readSheet(label->text);
        ASSERT_TRUE(sheet) << "spec sheet " << i << " reads \"" << label->text
                           << "\", not \"Name: N km/h - 0-60 km/h in N.N s - grip N.N g\"";
        sheets.push_back(*sheet);
    }

    // The figures as the sheet rounds them.
    const struct {
        const char* file;
        std::string vehicle; // the path of vehicle n, n in place of '#'
    } scenes[] = {{"scenes/Gameplay.json", "Vehicle#"}, {"scenes/CourseMode.json", "Vehicles/Vehicle#"}};
    for (const auto& scene : scenes) {
        const World::Detached built = build(tw, scene.file);
        for (std::size_t i = 0; i < vehicles; ++i) {
            std::string path = scene.vehicle;
            path.replace(path.find('#'), 1, std::to_string(i));
            SCOPED_TRACE(std::string(scene.file) + " " + path);
            const SceneObject* vehicle = named(built, path);
            ASSERT_NE(vehicle, nullptr);
            const Handling measured = measure(*vehicle);
            EXPECT_NEAR(measured.topSpeedKmh, sheets[i].topSpeedKmh, 0.5);
            EXPECT_NEAR(measured.to60Seconds, sheets[i].to60Seconds, 0.05);
            EXPECT_NEAR(measured.corneringG, sheets[i].corneringG, 0.05);
        }
    }

    // By a margin a player notices: a tenth faster, quicker or grippier.
    for (std::size_t dear = 0; dear < vehicles; ++dear)
        for (std::size_t cheap = 0; cheap < vehicles; ++cheap) {
            if (screen->VehiclePrice[cheap] >= screen->VehiclePrice[dear]) continue;
            const Handling& a = sheets[dear];
            const Handling& b = sheets[cheap];
            EXPECT_TRUE(a.topSpeedKmh >= 1.1 * b.topSpeedKmh || a.to60Seconds <= b.to60Seconds / 1.1 ||
                        a.corneringG >= 1.1 * b.corneringG)
                << "vehicle " << dear << " costs more than vehicle " << cheap
                << " and is no better at anything";
        }
}

} // namespace
} // namespace patrol::test
