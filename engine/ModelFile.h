#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <vector>

namespace patrol {

// A mesh model read from a glTF 2.0 file (.glb or .gltf): its parts as a tree of nodes, each with
// the triangles it draws in its materials, and the animation clips that move the nodes. Models are
// in the scene's own axes (+x right, +y up, +z ahead) and in metres; a material is a name of the
// look table, or empty for the renderer's own first material (a car's livery).
struct MeshModel {
    struct Primitive {
        std::string material;
        std::vector<glm::vec3> positions;
        std::vector<glm::vec3> normals; // as many as positions
        std::vector<std::uint32_t> indices; // triangles, three a triangle, each below positions.size()
    };
    struct Node {
        std::string name;
        int parent = -1; // always before the node itself; -1 for a root
        glm::vec3 translation{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
        std::vector<Primitive> primitives;
    };
    // An animation clip: keys of a node's translation, rotation or scale, played with straight
    // interpolation between them (rotations along the shortest arc) and looped over `length`.
    struct Channel {
        enum class Path { Translation, Rotation, Scale };
        int node = 0;
        Path path = Path::Rotation;
        std::vector<float> times;       // seconds, rising
        std::vector<glm::vec4> values;  // xyz, or a rotation's xyzw; one per time
    };
    struct Clip {
        std::string name;
        float length = 0.0f; // seconds: the last key of any channel
        std::vector<Channel> channels;
    };

    std::vector<Node> nodes;
    std::vector<Clip> clips;

    const Clip* clip(std::string_view name) const;
    // Every node's transform in the model's own axes at `seconds` into `clip` (its rest pose where
    // `clip` is null): one matrix per node, in the order of `nodes`.
    void pose(const Clip* clip, float seconds, std::vector<glm::mat4>& out) const;
};

// Reads a model file; nothing, with `error` naming the file and what is wrong, when it cannot be
// read, is no glTF 2.0, or holds what a model of ours cannot have (a mesh without positions or
// normals, lines or points, an index out of range, a sparse or cubic animation).
std::optional<MeshModel> readModelFile(const std::filesystem::path& file, std::string& error);

} // namespace patrol
