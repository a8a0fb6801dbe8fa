#include "app/CheckCommand.h"
#include "app/GameContent.h"
#include "game/GameComponents.h"
#include "platform/components/BuiltinComponents.h"
#include "platform/object/ComponentType.h"
#include "support/TestWorld.h"

#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace patrol::test {
namespace {

nlohmann::json readJson(const std::filesystem::path& file) {
    return nlohmann::json::parse(std::ifstream(file));
}

// Each component of a scene file's objects, depth first.
void forEachComponent(nlohmann::json& objects, const std::function<void(nlohmann::json&)>& visit) {
    for (nlohmann::json& object : objects) {
        if (object.contains("components"))
            for (nlohmann::json& component : object["components"])
                visit(component);
        if (object.contains("children")) forEachComponent(object["children"], visit);
    }
}

// The first component of `type` in a scene file, searched depth first through the objects.
nlohmann::json* componentIn(nlohmann::json& objects, const std::string& type) {
    nlohmann::json* found = nullptr;
    forEachComponent(objects, [&](nlohmann::json& component) {
        if (!found && component["type"] == type) found = &component;
    });
    return found;
}

// Every array of the Gameplay scene whose component declares how many positions it uses, as the
// registry gives it (on the first component of each type): each is tried one element short in a copy
// of the shipped content, and the check names the file, the object, the field and what was expected.
TEST(ShippedGameplayScene, EachArrayCutBelowWhatItsComponentUsesIsAFaultThatTheCheckNames) {
    ComponentRegistry registry;
    registerBuiltinComponents(registry);
    registerGameComponents(registry);
    TempDir content;
    std::filesystem::copy(defaultContentDir(), content.path(), std::filesystem::copy_options::recursive);
    const std::filesystem::path file = content.path() / "scenes" / "Gameplay.json";
    nlohmann::json shipped = readJson(file);

    std::vector<std::pair<const ComponentType*, const ComponentType::Field*>> used;
    std::set<std::string> types;
    forEachComponent(shipped["objects"], [&](nlohmann::json& component) {
        const ComponentType* type = registry.find(component.value("type", ""));
        if (!type || !types.insert(type->name()).second) return;
        for (const ComponentType::Field& field : type->fields())
            if (field.minLength > 0 && component.contains(field.name)) used.emplace_back(type, &field);
    });
    ASSERT_GE(used.size(), 2u) << "the level manager's arrays and the officer's at least";

    for (const auto& [type, field] : used) {
        const std::string name = type->name() + "." + field->name;
        SCOPED_TRACE(name);
        nlohmann::json scene = shipped;
        nlohmann::json& array = (*componentIn(scene["objects"], type->name()))[field->name];
        ASSERT_GE(array.size(), field->minLength) << "the shipped scene already falls short";
        array.erase(array.begin() + static_cast<std::ptrdiff_t>(field->minLength) - 1, array.end());
        std::ofstream(file, std::ios::trunc) << scene;

        // An array that goes with another (one skip button per level) also differs from it now.
        std::ostringstream out;
        EXPECT_GE(checkContent(content.path(), out), 1) << out.str();
        const std::string uses = std::to_string(field->minLength - 1);
        const std::string expected = name + ": has " + uses + " elements, but " + type->name() +
                                     " uses positions up to " + uses + " (expected at least " +
                                     std::to_string(field->minLength) + ")";
        // The scene was written back on one line.
        EXPECT_THAT(out.str(), ::testing::HasSubstr("scenes/Gameplay.json:1:"));
        EXPECT_THAT(out.str(), ::testing::HasSubstr(expected));
    }
}

// A vehicle index chosen on the vehicle screen places the same vehicle in the Gameplay scene.
TEST(ShippedGameplayScene, HasAVehicleForEveryVehicleOfTheVehicleScreen) {
    nlohmann::json menu = readJson(defaultContentDir() / "scenes" / "MainMenu.json");
    nlohmann::json gameplay = readJson(defaultContentDir() / "scenes" / "Gameplay.json");
    const nlohmann::json* screen = componentIn(menu["objects"], "VehicleSelectionN");
    const nlohmann::json* game = componentIn(gameplay["objects"], "GamePlay");
    ASSERT_TRUE(screen && game);
    const nlohmann::json& offered = (*screen)["Vehicle"];
    const nlohmann::json& players = (*game)["players"];
    ASSERT_GE(offered.size(), 4u);
    ASSERT_EQ(players.size(), offered.size());
    for (std::size_t i = 0; i < players.size(); ++i)
        EXPECT_EQ(players[i], "Vehicle" + std::to_string(i));
}

} // namespace
} // namespace patrol::test
