#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string_view>
#include <vector>

namespace patrol {

struct MeshModel;
class Looks;

// A vertex of the 3D view: where it is, its normal, its own colour and its surface (the texture's
// layer, 0 for plain white; 1 / metres a texture repeat covers; 1 if unlit; 1 if tinted: such a vertex
// takes the colour and surface of whatever draws it instead).
struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    std::uint8_t colour[4];
    glm::vec4 surface;
};

// A mesh in the OpenGL context: its triangles, and the box around them in its own axes. A one-sided
// mesh (a mesh model's node) shows only the faces wound about their outward normal by the right
// hand in the scene's axes; the others show both sides.
struct GpuMesh {
    unsigned vertexArray = 0;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    int indices = 0;
    glm::vec3 lowest{0.0f}, highest{0.0f};
    bool oneSided = false;
};

GpuMesh uploadMesh(const std::vector<MeshVertex>& vertices, const std::vector<std::uint32_t>& indices);
void releaseMesh(GpuMesh& mesh);
// Points the instance attributes (model matrix, colour, surface) of the bound vertex array at the
// bound instance buffer, `first` instances in.
void pointInstanceAttributes(std::size_t first);

// One instance of a mesh as the vertex shader reads it.
struct MeshInstance {
    float model[16];
    glm::vec4 colour;
    glm::vec4 surface; // as a vertex's
};

// The unit solids, tinted: a cube of edge 1, a sphere and a cylinder (along y) of diameter 1, all
// centred on the origin.
void unitBox(std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices);
void unitSphere(std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices);
void unitCylinder(std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices);

// The surface of a material of the look table, as a vertex carries it.
glm::vec4 surfaceOf(const Looks& looks, std::string_view material, bool tinted);

// A node's triangles of a mesh model in the colours and surfaces of their materials (those without
// one tinted).
void modelNodeMesh(const MeshModel& model, std::size_t node, const Looks& looks,
                   std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices);

} // namespace patrol
