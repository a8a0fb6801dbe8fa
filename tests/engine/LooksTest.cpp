/*
 * Writes small look tables and textures into temporary folders and reads them back through
 * Looks::read. A good table is checked by what it answers for known and unknown names. A bad one
 * has to give no table at all and an error text that says where the fault lies. The texture test
 * builds up one folder step by step, so its order matters: the good table comes first, then the
 * faulty ones, and the broken model file last.
 */
#include "engine/Looks.h"

#include "support/TestWorld.h"

#include <fstream>
#include <stb/stb_image_write.h>
#include <gmock/gmock.h>

namespace patrol::test {
namespace {

// The stream is a temporary, so it is flushed and closed at the end of its statement, before the
// read starts. A second call in the same folder replaces the earlier table.
std::optional<Looks> readLooks(const TempDir& dir, const std::string& text, std::string& error) {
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
    // The last two digits are alpha: 0x80 is 128, and 128 / 255 is 0.502, not exactly a half,
    // hence the tolerance.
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

// Writes a square RGBA image with every byte 200: size 4 gives 64 bytes in rows of 16. The helper
// returns void because ASSERT_TRUE needs that; a failed assertion leaves only the helper, not the
// test that called it.
void writeTexture(const TempDir& dir, const std::string& name, int size) {
    std::filesystem::create_directories(dir.path() / "textures");
    const std::vector<unsigned char> pixels(static_cast<std::size_t>(size * size * 4), 200);
    ASSERT_TRUE(stbi_write_png((dir.path() / "textures" / (name + ".png")).string().c_str(), size, size, 4,
                               pixels.data(), size * 4));
}

TEST(Looks, PaintsMaterialsWithTexturesOfOneSize) {
    TempDir dir;
    writeTexture(dir, "Brick", 4);
    writeTexture(dir, "Asphalt", 4);
    writeTexture(dir, "Large", 8);
    std::string error;
    const std::optional<Looks> looks = readLooks(dir, R"({"colors": {
      "Wall": {"color": "#8c4a3a", "texture": "Brick", "tile": 3}, "Chimney": {"color": "#6c3a2a", "texture": "Brick"},
      "Road": {"color": "#3b3f45", "texture": "Asphalt"}, "Glass": "#27323d"}})",
                                                 error);
    ASSERT_TRUE(looks) << error;
    ASSERT_EQ(looks->textures().size(), 2u) << "one texture read once for the materials that share it";
    EXPECT_EQ(looks->textures()[looks->colour("Wall").texture].name, "Brick");
    EXPECT_EQ(looks->colour("Chimney").texture, looks->colour("Wall").texture);
    EXPECT_FLOAT_EQ(looks->colour("Wall").tile, 3.0f);
    EXPECT_FLOAT_EQ(looks->colour("Road").tile, 1.0f);
    EXPECT_EQ(looks->colour("Glass").texture, -1);
    // Brick has index 0 whether the materials are taken as written, with Wall first, or by name,
    // with Chimney first, since both use it.
    EXPECT_EQ(looks->textures()[0].size, glm::ivec2(4, 4));
    EXPECT_EQ(looks->textures()[0].file, dir.path() / "textures" / "Brick.png");

    // These tables share the folder with the good one above, so Brick and Large can be read and
    // the fault is in the table's use of them. Large fails only beside Brick, because all textures
    // of a table need one size.
    const std::pair<std::string, std::string> faults[] = {
        {R"({"colors": {"A": {"color": "#ffffff", "texture": "Brick"}, "B": {"color": "#ffffff", "texture": "Large"}}})",
         "Large.png is 8 x 8 pixels, but Brick is 4 x 4"},
        {R"({"colors": {"A": {"color": "#ffffff", "texture": "Nowhere"}}})", "Nowhere.png cannot be read as PNG"},
        {R"({"colors": {"A": {"color": "#ffffff", "texture": "Brick", "tile": 0}}})", "colors.A: expected"},
    };
    for (const auto& [text, expected] : faults) {
        EXPECT_FALSE(readLooks(dir, text, error)) << text;
        EXPECT_THAT(error, ::testing::HasSubstr(expected)) << text;
    }
    // The broken model is written only now, since it makes even the empty table "{}" fail and
    // would disturb the reads above.
    std::filesystem::create_directories(dir.path() / "models");
    std::ofstream(dir.path() / "models" / "Broken.glb") << "not a model";
    EXPECT_FALSE(readLooks(dir, "{}", error));
    EXPECT_THAT(error, ::testing::HasSubstr("Broken.glb")) << "a model file that is no glTF fails the table";
}

TEST(Looks, NamesWhatIsWrongInTheTable) {
    // Expected texts are fragments: the place in the table first, down to the element of a model's
    // array, then what was expected there.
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
        // A new folder and an empty error for each row keep a message from an earlier row from
        // satisfying this one.
        TempDir dir;
        std::string error;
        EXPECT_FALSE(readLooks(dir, text, error)) << text;
        EXPECT_THAT(error, ::testing::HasSubstr(expected)) << text;
        EXPECT_THAT(error, ::testing::HasSubstr("looks.json: ")) << "names the file";
    }
}

} // namespace
} // namespace patrol::test
