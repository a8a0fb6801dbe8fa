#pragma once

#include "desktop/LiveCamera.h"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace patrol {

class Looks;
class MeshCollider;
class Runtime;
class SceneObject;

// Draws the 3D view of a world with OpenGL 3.3: a sky, then every shown object that has a
// renderer or a solid collider as lit solids in the colours of the look table. It only reads the
// world. Needs the OpenGL context it was made in to be current.
class SceneRenderer {
public:
    struct Options {
        bool showTriggers = false; // the developer overlay shows trigger volumes as glass
    };

    explicit SceneRenderer(const Looks& looks);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears and draws into the bound framebuffer, `viewport` pixels big.
    void draw(Runtime& runtime, const View& view, glm::ivec2 viewport, const Options& options);
    // How many solids the last draw drew.
    std::size_t solidsDrawn() const { return m_solidsDrawn; }

private:
    enum class Mesh { Box, Sphere, Cylinder, Count };
    struct GpuMesh {
        unsigned vertexArray = 0;
        unsigned buffer = 0;
        int vertices = 0;
    };
    struct Solid {
        const GpuMesh* mesh;
        glm::mat4 model;
        glm::vec4 colour;
        bool unlit;
    };

    void collect(const SceneObject& object, const View& view, const Options& options);
    void addSolid(const GpuMesh& mesh, const glm::mat4& model, std::string_view material, const View& view);
    void addCapsule(const glm::mat4& model, float radius, float length, std::string_view material,
                    const View& view);
    const GpuMesh& meshOf(const MeshCollider& collider);

    const Looks& m_looks;
    unsigned m_solidProgram = 0;
    unsigned m_skyProgram = 0;
    unsigned m_skyArray = 0;
    GpuMesh m_meshes[static_cast<int>(Mesh::Count)];
    // Ground meshes by collider and the scene load that made it, dropped when a draw misses them.
    std::map<std::pair<const MeshCollider*, std::uint32_t>, std::pair<GpuMesh, bool>> m_groundMeshes;
    std::vector<Solid> m_solids;
    std::size_t m_solidsDrawn = 0;
};

} // namespace patrol
