/*
 * Checks how the table of colours and models in looks.json is read. A test writes the table into a
 * temporary folder and hands that folder to Looks::read, which gives either the finished table or
 * nothing and a message. One test looks up values that are present and absent, the other goes
 * through tables that must be refused.
 */
#include "engine/Looks.h"

#include "support/TestWorld.h"

#include <fstream>
#include <gmock/gmock.h>

namespace patrol::test {
namespace {

std::optional<Looks> readLooks(const TempDir& dir, const std::string& text, std::string& error) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the read below opens the file.
    std::ofstream(dir.path() / "looks.json") << text;
    return Looks::read(dir.path(), error);
}

TEST(Looks, ReadsColoursUnlitColoursAndModels) {
    TempDir dir;
    std::string error;
    const std::optional<Looks> looks = readLooks(dir, R"({
      "colors": {"Asphalt": "#3b3f45", "Glow": {"color": "#ff000080", "unlit": true}},
      "models": {"Cone": [{"shape": "cylinder", "size": [0.3, 0.6, 0.3], "material": "Glow"}]}})",
                                                 error);
    ASSERT_TRUE(looks) << error;
    EXPECT_FLOAT_EQ(looks->colour("Asphalt").rgba.r, 0x3b / 255.0f);
    EXPECT_FLOAT_EQ(looks->colour("Asphalt").rgba.a, 1.0f);
    EXPECT_FALSE(looks->colour("Asphalt").unlit);
    EXPECT_TRUE(looks->colour("Glow").unlit);
    // The last pair of digits is the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(looks->colour("Glow").rgba.a, 0.5f, 0.01f);
    EXPECT_FALSE(looks->hasColour("Nowhere"));
    EXPECT_EQ(looks->colour("Nowhere").rgba, glm::vec4(1, 0, 1, 1)) << "a missing colour is magenta";
    ASSERT_NE(looks->model("Cone"), nullptr);
    EXPECT_EQ(looks->model("Cone")->front().shape, VisualShape::Kind::Cylinder);
    EXPECT_EQ(looks->model("Cone")->front().material, "Glow");
    EXPECT_EQ(looks->model("Barrel"), nullptr);

    TempDir empty;
    EXPECT_TRUE(Looks::read(empty.path(), error)) << "a folder without the table has an empty one";
}

TEST(Looks, NamesWhatIsWrongInTheTable) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"colors": {"Asphalt": "grey"}})", "colors.Asphalt: expected \"#rrggbb\""},
        {R"({"colors": {"Asphalt": "#12345"}})", "colors.Asphalt: expected"},
        {R"({"colors": {"Glow": {"color": "#ffffff", "unlit": "yes"}}})", "colors.Glow: expected"},
        {R"({"colours": {}})", "unknown key \"colours\" (expected colors, models)"},
        {R"({"models": {"Cone": [{"shape": "cone"}]}})",
         "models.Cone: element 0: shape: expected box, sphere"},
        {R"({"models": {"Cone": {"shape": "box"}}})", "models.Cone: expected an array"},
        {R"([1, 2])", "expected an object with \"colors\" and \"models\""},
    };
    for (const auto& [text, expected] : cases) {
        // A fresh folder and message for each row keep an earlier row's text from satisfying this
        // one.
        TempDir dir;
        std::string error;
        EXPECT_FALSE(readLooks(dir, text, error)) << text;
        EXPECT_THAT(error, ::testing::HasSubstr(expected)) << text;
        EXPECT_THAT(error, ::testing::HasSubstr("looks.json: ")) << "names the file";
    }
}

} // namespace
} // namespace patrol::test
