#include "app/CheckCommand.h"
#include "app/GameContent.h"
#include "support/TestWorld.h"

#include <fstream>
#include <gmock/gmock.h>
#include <sstream>

namespace patrol::test {
namespace {

nlohmann::json readJson(const std::filesystem::path& file) {
    return nlohmann::json::parse(std::ifstream(file));
}

// The first component of `type` in a scene file, searched depth first through the objects.
nlohmann::json* componentIn(nlohmann::json& objects, const std::string& type) {
    for (nlohmann::json& object : objects) {
        if (object.contains("components"))
            for (nlohmann::json& component : object["components"])
                if (component["type"] == type) return &component;
        if (object.contains("children"))
            if (nlohmann::json* found = componentIn(object["children"], type)) return found;
    }
    return nullptr;
}

struct ShortCase {
    const char* type;
    const char* field;
    std::size_t required; // the positions the component's operations use
};

// The shipped content with one array of the Gameplay scene cut to one element fewer than its
// component uses: the check names the file, the object, the field and what was expected.
class ShortenedArray : public ::testing::TestWithParam<ShortCase> {};

TEST_P(ShortenedArray, IsAFaultThatTheCheckNames) {
    const ShortCase& c = GetParam();
    TempDir content;
    std::filesystem::copy(defaultContentDir(), content.path(), std::filesystem::copy_options::recursive);
    const std::filesystem::path file = content.path() / "scenes" / "Gameplay.json";
    nlohmann::json scene = readJson(file);
    nlohmann::json* component = componentIn(scene["objects"], c.type);
    ASSERT_NE(component, nullptr);
    nlohmann::json& array = (*component)[c.field];
    ASSERT_GE(array.size(), c.required) << "the shipped scene already falls short";
    array.erase(array.begin() + static_cast<std::ptrdiff_t>(c.required) - 1, array.end());
    std::ofstream(file) << scene;

    // An array that goes with another (one skip button per level) also differs from it now.
    std::ostringstream out;
    EXPECT_GE(checkContent(content.path(), out), 1) << out.str();
    const std::string expected = std::string(c.type) + "." + c.field + ": has " +
                                 std::to_string(c.required - 1) + " elements, but " + c.type +
                                 " uses positions up to " + std::to_string(c.required - 1) +
                                 " (expected at least " + std::to_string(c.required) + ")";
    // The scene was written back on one line.
    EXPECT_THAT(out.str(), ::testing::HasSubstr("scenes/Gameplay.json:1:"));
    EXPECT_THAT(out.str(), ::testing::HasSubstr(expected));
}

INSTANTIATE_TEST_SUITE_P(
    GameplayScene, ShortenedArray,
    ::testing::Values(ShortCase{"GamePlay", "Car_in", 1}, ShortCase{"GamePlay", "Car_out", 1},
                      ShortCase{"GamePlay", "Cam_in_out", 1}, ShortCase{"GamePlay", "cutSceen", 16},
                      ShortCase{"GamePlay", "mengo", 2}, ShortCase{"GamePlay", "playerEndpos", 10},
                      ShortCase{"GamePlay", "Navcanvas", 3}, ShortCase{"GamePlay", "Navcar", 3},
                      ShortCase{"GamePlay", "SkipButton", 10}, ShortCase{"GamePlay", "players", 1},
                      ShortCase{"GamePlay", "Levels", 10}, ShortCase{"GamePlay", "policemenstartpostion", 10},
                      ShortCase{"GamePlay", "PlayerStartPostion", 10},
                      ShortCase{"GamePlay", "policemen_EndPostion", 9},
                      ShortCase{"GamePlay", "particals", 15}, ShortCase{"GamePlay", "lvlthings", 10},
                      ShortCase{"GamePlay", "cp", 22}, ShortCase{"ThirdPPerson", "PlayerChacter", 2}),
    [](const ::testing::TestParamInfo<ShortCase>& info) { return std::string(info.param.field); });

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
