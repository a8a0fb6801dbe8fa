/*
 * Builds a tiny glTF model in memory, writes it as a text file and reads it back with
 * readModelFile. The geometry and the animation are packed into one byte buffer, embedded in the
 * JSON as base64, and described by views whose offsets are written by hand. The first test checks
 * the model as it stands and its pose at chosen times; the second passes an edit that spoils the
 * JSON just before it is written and checks the error text.
 */
#include "engine/ModelFile.h"

#include "support/TestWorld.h"

#include <cmath>
#include <functional>
#include <fstream>
#include <gmock/gmock.h>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

namespace patrol::test {
namespace {

// Three bytes make a 24-bit number that is cut into four 6-bit digits. A short last group yields
// one digit more than it has bytes, and '=' fills the rest: the single byte 77 becomes 0x4D0000,
// whose first digits are 19 and 16, so the text is "TQ==".
std::string base64(const std::vector<unsigned char>& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const unsigned v = unsigned(bytes[i]) << 16 | (left > 1 ? unsigned(bytes[i + 1]) << 8 : 0u) |
                           (left > 2 ? unsigned(bytes[i + 2]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= left ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// A model as a text glTF file: a root "Body" with one triangle in "Brick", and its child "Arm",
// which the clip "walk" turns a quarter round about x and back in 1 s. `edit` changes the file
// before it is written, to make it wrong.
std::filesystem::path writeModel(const TempDir& dir, const std::function<void(nlohmann::json&)>& edit = {}) {
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    // Only three indices are used. The fourth pads the block from 6 to 8 bytes, so that the floats
    // after it start at byte 80, a multiple of 4 as glTF requires.
    const std::uint16_t indices[] = {0, 1, 2, 0};
    const float times[] = {0, 0.5f, 1};
    const float s = std::sqrt(0.5f);
    // Quaternions in glTF's order x, y, z, w: no turn, 90 degrees about x (sine and cosine of 45
    // degrees, both 0.7071), and no turn again. There is one for each entry in the times.
    const float turns[] = {0, 0, 0, 1, s, 0, 0, s, 0, 0, 0, 1};
    std::vector<unsigned char> bytes;
    auto add = [&](const void* data, std::size_t size) {
        const auto* from = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), from, from + size);
    };
    // The order and sizes of these blocks fix the offsets in bufferViews: 36 + 36 + 8 + 12 + 48
    // bytes put the starts at 0, 36, 72, 80 and 92. A block added or resized here means changing
    // the views and accessors too.
    add(positions, sizeof positions);
    add(normals, sizeof normals);
    add(indices, sizeof indices);
    add(times, sizeof times);
    add(turns, sizeof turns);
    nlohmann::json gltf = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", {{{"name", "Body"}, {"mesh", 0}, {"children", {1}}},
                   {{"name", "Arm"}, {"translation", {0, 1.5, 0}}}}},
        {"materials", {{{"name", "Brick"}}}},
        {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}}}, {"indices", 2}, {"material", 0}}}}}}},
        {"buffers", {{{"byteLength", bytes.size()}, {"uri", "data:application/octet-stream;base64," + base64(bytes)}}}},
        {"bufferViews", {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
                         {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 36}},
                         {{"buffer", 0}, {"byteOffset", 72}, {"byteLength", 8}},
                         {{"buffer", 0}, {"byteOffset", 80}, {"byteLength", 12}},
                         {{"buffer", 0}, {"byteOffset", 92}, {"byteLength", 48}}}},
        {"accessors", {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"},
                        {"min", {0, 0, 0}}, {"max", {1, 1, 0}}},
                       {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
                       {{"bufferView", 2}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}},
                       {{"bufferView", 3}, {"componentType", 5126}, {"count", 3}, {"type", "SCALAR"},
                        {"min", {0}}, {"max", {1}}},
                       {{"bufferView", 4}, {"componentType", 5126}, {"count", 3}, {"type", "VEC4"}}}},
        {"animations", {{{"name", "walk"},
                         {"samplers", {{{"input", 3}, {"output", 4}, {"interpolation", "LINEAR"}}}},
                         {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}}}}}}},
    };
    // The edit sees the finished JSON, after the buffer was encoded, so a case can spoil one thing
    // and leave the rest valid.
    if (edit) edit(gltf);
    const std::filesystem::path file = dir.path() / "Figure.gltf";
    std::ofstream(file) << gltf.dump();
    return file;
}

TEST(ModelFile, ReadsNodesMeshesMaterialsAndPlaysClips) {
    TempDir dir;
    std::string error;
    const std::optional<MeshModel> model = readModelFile(writeModel(dir), error);
    ASSERT_TRUE(model) << error;
    ASSERT_EQ(model->nodes.size(), 2u);
    EXPECT_EQ(model->nodes[0].name, "Body");
    EXPECT_EQ(model->nodes[1].parent, 0);
    ASSERT_EQ(model->nodes[0].primitives.size(), 1u);
    const MeshModel::Primitive& triangle = model->nodes[0].primitives[0];
    EXPECT_EQ(triangle.material, "Brick");
    // The file stores 16-bit indices; the model holds them widened to 32 bits, without the padding
    // one.
    EXPECT_EQ(triangle.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(triangle.positions[1], glm::vec3(1, 0, 0));
    EXPECT_EQ(triangle.normals[2], glm::vec3(0, 0, 1));

    const MeshModel::Clip* walk = model->clip("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->length, 1.0f);
    EXPECT_EQ(model->clip("run"), nullptr);
    // Halfway through the turn's first half the arm is an eighth round about x, 1.5 m up the body;
    // the clip loops, so 1.25 s is the same.
    for (const float seconds : {0.25f, 1.25f}) {
        std::vector<glm::mat4> pose;
        model->pose(walk, seconds, pose);
        // A point 1 m up the arm, turned 45 degrees about x, lies at y 0.7071 and z 0.7071; the
        // arm's own offset then lifts y to 2.2071. The body has no transform, so it adds nothing.
        const glm::vec3 hand = pose[1] * glm::vec4(0, 1, 0, 1);
        EXPECT_NEAR(hand.y, 1.5f + std::cos(glm::radians(45.0f)), 1e-4f) << seconds;
        EXPECT_NEAR(hand.z, std::sin(glm::radians(45.0f)), 1e-4f) << seconds;
    }
    std::vector<glm::mat4> rest;
    // The time is deliberately not zero: without a clip it must have no effect.
    model->pose(nullptr, 0.25f, rest);
    EXPECT_EQ(rest[1], glm::translate(glm::mat4(1.0f), glm::vec3(0, 1.5f, 0))) << "no clip: the rest pose";
}

TEST(ModelFile, NamesWhatAModelCannotHave) {
    // Several edits rely on the numbers in writeModel. Four indices are no whole number of
    // triangles, though the padding makes the fourth readable. Thirty positions need 360 bytes
    // where the view has 36 and the whole buffer 140.
    const std::pair<std::function<void(nlohmann::json&)>, std::string> cases[] = {
        {[](nlohmann::json& g) { g["meshes"][0]["primitives"][0]["attributes"].erase("NORMAL"); },
         "lacks positions or normals"},
        {[](nlohmann::json& g) { g["accessors"][2]["count"] = 4; }, "index out of range or a broken triangle"},
        {[](nlohmann::json& g) { g["meshes"][0]["primitives"][0]["mode"] = 1; }, "other than triangles"},
        {[](nlohmann::json& g) { g["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE"; },
         "CUBICSPLINE interpolation"},
        {[](nlohmann::json& g) { g["accessors"][0]["count"] = 30; }, "reaches past its buffer"},
        {[](nlohmann::json& g) { g["nodes"][1]["children"] = {0}; }, "has two parents"},
        {[](nlohmann::json& g) { g.erase("asset"); }, "Figure.gltf"},
        // The reader follows the JSON recursively: 100,000 deep ended the program on its stack.
        {[](nlohmann::json& g) {
             nlohmann::json deep = nlohmann::json::array();
             // Wrapping the empty array 600 times gives 601 arrays, and the file's root object
             // makes 602 levels. That is past the limit of 512 yet shallow enough for dump(),
             // which recurses as well.
             for (int i = 0; i < 600; ++i)
                 deep = nlohmann::json::array({deep});
             g["extras"] = deep;
         },
         "its JSON nests more than 512 arrays and objects deep"},
    };
    for (const auto& [edit, expected] : cases) {
        TempDir dir;
        std::string error;
        EXPECT_FALSE(readModelFile(writeModel(dir, edit), error)) << expected;
        EXPECT_THAT(error, ::testing::HasSubstr(expected));
        EXPECT_THAT(error, ::testing::HasSubstr("Figure.gltf")) << "names the file";
    }
}

} // namespace
} // namespace patrol::test
