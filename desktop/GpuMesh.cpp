/*
 * Uploads triangle lists as indexed OpenGL meshes for instanced drawing, and builds such lists for
 * unit solids and for the nodes of mesh models. The builders append to the caller's vertex and
 * index vectors, so several shapes can share one mesh. uploadMesh then welds equal vertices,
 * measures the box around them and records the layout in a vertex array. The per-instance part of
 * that layout is only switched on there; pointInstanceAttributes gives it a buffer and offset
 * before a draw. GpuMesh has no destructor, so its OpenGL objects live until releaseMesh, with the
 * context current.
 */
#include "desktop/GpuMesh.h"

#include "engine/Looks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <epoxy/gl.h>
#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

namespace patrol {

namespace {

// Attribute locations, which the vertex shader has to use too. A matrix attribute takes one
// location per column, so Model0 covers 4 to 7, InstanceColour is 8 and InstanceSurface 9.
enum Attribute : unsigned { Position, Normal, Colour, Surface, Model0, InstanceColour = Model0 + 4, InstanceSurface };

// White, layer 0, one repeat per metre, lit, and with the last surface value 1, so whatever draws
// the vertex supplies its look.
MeshVertex tinted(glm::vec3 position, glm::vec3 normal) {
    return {position, normal, {255, 255, 255, 255}, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f)};
}

// Takes the corners in order around the outline and splits them along the diagonal from corner 0
// to corner 2. Indices count from the vertices already there, so calls can be chained on the same
// vectors.
void quad(std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices, const MeshVertex (&corners)[4]) {
    const auto first = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), std::begin(corners), std::end(corners));
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices.push_back(first + i);
}

// The mesh with each vertex kept once: a flat-shaded model has a vertex of its own for every
// corner of every triangle, but both triangles of a quad share their corners' every attribute, and
// a vertex the driver has just shaded is not shaded again (a software rasterizer shades vertices on
// the drawing thread, so a third fewer of them is a third less of its work there).
void weld(const std::vector<MeshVertex>& vertices, const std::vector<std::uint32_t>& indices,
          std::vector<MeshVertex>& welded, std::vector<std::uint32_t>& weldedIndices) {
    // Hash and equality both look at the raw bytes, so they agree with each other. Values that
    // compare equal but differ in bits, such as 0.0 and -0.0, stay separate vertices, which costs
    // a little sharing and changes no picture.
    struct Bytes {
        std::size_t operator()(const MeshVertex& vertex) const {
            return std::hash<std::string_view>()(
                std::string_view(reinterpret_cast<const char*>(&vertex), sizeof(MeshVertex)));
        }
        bool operator()(const MeshVertex& a, const MeshVertex& b) const {
            return std::memcmp(&a, &b, sizeof(MeshVertex)) == 0;
        }
    };
    // 3 floats of position, 3 of normal, 4 colour bytes the size of one float and 4 of surface
    // make 11. Padding bytes would hold arbitrary values and keep equal vertices apart.
    static_assert(sizeof(MeshVertex) == 11 * sizeof(float), "vertices are compared byte by byte: no padding");
    std::unordered_map<MeshVertex, std::uint32_t, Bytes, Bytes> kept;
    weldedIndices.reserve(indices.size());
    // Goes by whole triangles: one or two indices left over at the end are dropped.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        // One index out of range drops its whole triangle, so the welded list stays a multiple of
        // three.
        if (std::max({indices[i], indices[i + 1], indices[i + 2]}) >= vertices.size()) continue;
        for (std::size_t corner = i; corner < i + 3; ++corner) {
            const MeshVertex& vertex = vertices[indices[corner]];
            // A new vertex is entered under the next free index, welded.size(), while one met
            // before keeps its smaller index. Equality with the size therefore means new. Six
            // separate corners of a flat quad come out as 4 vertices and 6 indices.
            auto found = kept.try_emplace(vertex, static_cast<std::uint32_t>(welded.size())).first;
            if (found->second == welded.size()) welded.push_back(vertex);
            weldedIndices.push_back(found->second);
        }
    }
}

} // namespace

// Vertices that no triangle uses are gone after welding, so they don't widen the box either. Empty
// lists give a mesh with no indices and a box of zero size at the origin.
GpuMesh uploadMesh(const std::vector<MeshVertex>& unwelded, const std::vector<std::uint32_t>& unweldedIndices) {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    weld(unwelded, unweldedIndices, vertices, indices);
    GpuMesh mesh;
    if (!vertices.empty()) {
        mesh.lowest = mesh.highest = vertices.front().position;
        for (const MeshVertex& vertex : vertices) {
            mesh.lowest = glm::min(mesh.lowest, vertex.position);
            mesh.highest = glm::max(mesh.highest, vertex.position);
        }
    }
    mesh.indices = static_cast<int>(indices.size());
    glGenVertexArrays(1, &mesh.vertexArray);
    glGenBuffers(1, &mesh.vertexBuffer);
    glGenBuffers(1, &mesh.indexBuffer);
    // The vertex array has to be bound first: it records the index buffer bound below and, with
    // each attribute pointer, the vertex buffer bound at that moment.
    glBindVertexArray(mesh.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(Position);
    glVertexAttribPointer(Position, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), at(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(Normal);
    glVertexAttribPointer(Normal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), at(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(Colour);
    // GL_TRUE scales the bytes 0 to 255 to 0.0 to 1.0 for the shader.
    glVertexAttribPointer(Colour, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), at(offsetof(MeshVertex, colour)));
    glEnableVertexAttribArray(Surface);
    glVertexAttribPointer(Surface, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), at(offsetof(MeshVertex, surface)));
    // A divisor of 1 moves these attributes on once per instance instead of once per vertex. They
    // have no pointers yet; pointInstanceAttributes sets them.
    for (unsigned i = Model0; i <= InstanceSurface; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    // Unbound so that a later index buffer binding doesn't replace the one this vertex array
    // holds.
    glBindVertexArray(0);
    return mesh;
}

// OpenGL ignores the name 0, and the mesh is reset afterwards, so releasing an empty mesh or the
// same one twice does nothing.
void releaseMesh(GpuMesh& mesh) {
    glDeleteBuffers(1, &mesh.indexBuffer);
    glDeleteBuffers(1, &mesh.vertexBuffer);
    glDeleteVertexArrays(1, &mesh.vertexArray);
    mesh = GpuMesh{};
}

// OpenGL 3.3 and ES 3.0 have no draw call that takes a first instance, so the start is put into
// the pointers instead. An instance is 24 floats, 96 bytes, so first = 2 starts at byte 192, with
// the matrix columns at 192, 208, 224 and 240.
void pointInstanceAttributes(std::size_t first) {
    const std::size_t base = first * sizeof(MeshInstance);
    const auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    for (unsigned column = 0; column < 4; ++column)
        glVertexAttribPointer(Model0 + column, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              at(offsetof(MeshInstance, model) + column * 4 * sizeof(float)));
    glVertexAttribPointer(InstanceColour, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), at(offsetof(MeshInstance, colour)));
    glVertexAttribPointer(InstanceSurface, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          at(offsetof(MeshInstance, surface)));
}

// Each face has four corners of its own, since a corner shared between faces would need three
// normals: 24 vertices and 36 indices.
void unitBox(std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices) {
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            glm::vec3 n(0.0f), u(0.0f), v(0.0f);
            // u and v are half an edge along the other two axes. For axis 1 and side 1 the face
            // centre c is (0, 0.5, 0), u runs along z and v along x. Both sides use the same
            // corner order, so the faces at -1 wind against their normal, and the box relies on
            // being drawn two-sided.
            n[axis] = side;
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            const glm::vec3 c = n * 0.5f;
            quad(vertices, indices, {tinted(c - u - v, n), tinted(c + u - v, n), tinted(c + u + v, n), tinted(c - u + v, n)});
        }
}

// Quads between rings of latitude, 10 by 16, with the outward direction as a smooth normal. In the
// rings at the poles two corners of a quad meet in one point, so one of its two triangles has no
// area.
void unitSphere(std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices) {
    const int rings = 10, segments = 16;
    auto at = [](int ring, int segment) {
        const float theta = glm::pi<float>() * float(ring) / rings;
        const float phi = 2.0f * glm::pi<float>() * float(segment) / segments;
        const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        return tinted(n * 0.5f, n);
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            quad(vertices, indices, {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1)});
}

void unitCylinder(std::vector<MeshVertex>& vertices, std::vector<std::uint32_t>& indices) {
    const int segments = 16;
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2.0f * glm::pi<float>() * float(s) / segments;
        const float a1 = 2.0f * glm::pi<float>() * float(s + 1) / segments;
        const glm::vec3 n0(std::cos(a0), 0.0f, std::sin(a0)), n1(std::cos(a1), 0.0f, std::sin(a1));
        const glm::vec3 down(0.0f, -0.5f, 0.0f), up(0.0f, 0.5f, 0.0f);
        // The wall's normals point straight out at each edge, so neighbouring segments shade
        // smoothly into each other.
        quad(vertices, indices,
             {tinted(n0 * 0.5f + down, n0), tinted(n0 * 0.5f + up, n0), tinted(n1 * 0.5f + up, n1),
              tinted(n1 * 0.5f + down, n1)});
        // The caps are fans of one slice per segment, with vertices of their own because their
        // normals run along y. Doubling the end (0, 0.5, 0) gives the unit normal (0, 1, 0).
        for (const glm::vec3& end : {down, up}) {
            const glm::vec3 n = end * 2.0f;
            const auto first = static_cast<std::uint32_t>(vertices.size());
            vertices.push_back(tinted(end, n));
            vertices.push_back(tinted(n0 * 0.5f + end, n));
            vertices.push_back(tinted(n1 * 0.5f + end, n));
            for (std::uint32_t i : {0u, 1u, 2u})
                indices.push_back(first + i);
        }
    }
}

// Layer 0 is plain white, so textures are shifted up by one: texture -1 gives layer 0 and texture
// 0 gives layer 1. A tile of 4 metres is stored as 0.25 and must not be zero.
glm::vec4 surfaceOf(const Looks& looks, std::string_view material, bool tinted) {
    const Looks::Colour& colour = looks.colour(material);
    return {static_cast<float>(colour.texture + 1), 1.0f / colour.tile, colour.unlit ? 1.0f : 0.0f,
            tinted ? 1.0f : 0.0f};
}

// Appends the node's primitives. `node` must be an index into model.nodes, and each primitive
// needs a normal for each position.
void modelNodeMesh(const MeshModel& model, std::size_t node, const Looks& looks, std::vector<MeshVertex>& vertices,
                   std::vector<std::uint32_t>& indices) {
    for (const MeshModel::Primitive& primitive : model.nodes[node].primitives) {
        const bool tint = primitive.material.empty();
        const glm::vec4 rgba = tint ? glm::vec4(1.0f) : looks.colour(primitive.material).rgba;
        const glm::vec4 surface = surfaceOf(looks, primitive.material, tint);
        // A template for the whole primitive: colour and surface are set once, and the loop below
        // changes just position and normal.
        MeshVertex vertex{};
        // Clamped first, so a value outside 0 to 1 can't wrap around in a byte; 0.5 becomes 127.5
        // and rounds to 128.
        for (int i = 0; i < 4; ++i)
            vertex.colour[i] = static_cast<std::uint8_t>(std::lround(glm::clamp(rgba[i], 0.0f, 1.0f) * 255.0f));
        vertex.surface = surface;
        // A primitive's indices count from its own first vertex. After 24 vertices of earlier
        // primitives, its index 0 becomes 24.
        const auto first = static_cast<std::uint32_t>(vertices.size());
        for (std::size_t i = 0; i < primitive.positions.size(); ++i) {
            vertex.position = primitive.positions[i];
            vertex.normal = primitive.normals[i];
            vertices.push_back(vertex);
        }
        for (std::uint32_t index : primitive.indices)
            indices.push_back(first + index);
    }
}

} // namespace patrol
