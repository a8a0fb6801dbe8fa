#pragma once

#include "desktop/GpuMesh.h"
#include "desktop/LiveCamera.h"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace patrol {

class Looks;
class MeshCollider;
class Runtime;
class SceneObject;
struct MeshModel;

// Draws the 3D view of a world with OpenGL 3.3 (or OpenGL ES 3.0): a sky, then every shown object
// that has a renderer or a solid collider, in the colours and textures of the look table, lit by a
// sun that casts shadows and by the scene's lights, and faded into the haze with distance. Solids
// are drawn instanced, one draw for all the instances of a mesh, so a town of many parts costs a
// few draws. It only reads the world. Needs the OpenGL context it was made in to be current.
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
    // How many solids the last draw drew in the view, and how many OpenGL draws it took (the sky,
    // the sun's shadows and the view).
    std::size_t solidsDrawn() const { return m_solidsDrawn; }
    std::size_t drawCalls() const { return m_drawCalls; }

private:
    enum class Shape { Box, Sphere, Cylinder, Count };
    struct Item {
        const GpuMesh* mesh;
        glm::mat4 model;
        glm::vec4 colour;
        glm::vec4 surface;
        glm::vec4 bounds; // a sphere around it in the world: centre and radius
        float order;      // where it is drawn: by the nearest instance of its mesh, see-through ones last
    };
    struct Lamp {
        glm::vec3 position;
        glm::vec3 colour;
        float range;
    };
    // A mesh model's nodes uploaded: one mesh per node that draws (nothing for one that does not),
    // and what moves by the animator: wheels ("Wheel...", those at the front "WheelFront...") and
    // brake lights ("BrakeLights").
    enum class Wheel { None, Rolling, Steered };
    struct ModelMeshes {
        std::vector<GpuMesh> nodes;
        std::vector<glm::mat4> rest;
        std::vector<Wheel> wheels;
        std::vector<bool> brakeLights;
    };

    void collect(const SceneObject& object, const View& view, const Options& options, double sceneSeconds);
    void addItem(const GpuMesh& mesh, const glm::mat4& model, std::string_view material, const View& view);
    void addCapsule(const glm::mat4& model, float radius, float length, std::string_view material, const View& view);
    void addModel(const SceneObject& object, const MeshModel& model, std::string_view name, const glm::mat4& placed,
                  std::string_view material, double sceneSeconds, const View& view);
    const GpuMesh& shape(Shape which) const { return m_shapes[static_cast<int>(which)]; }
    const GpuMesh& meshOf(const MeshCollider& collider);
    ModelMeshes& meshesOf(std::string_view name, const MeshModel& model);
    glm::mat4 sunViewProjection(const View& view) const;
    // Draws `items` instanced, those of one mesh together; they must be sorted by mesh.
    void drawItems(const std::vector<const Item*>& items, bool faceCulling);
    void drawShadows(const glm::mat4& sun);
    void drawSky(const glm::mat4& viewProjection, const View& view);

    const Looks& m_looks;
    unsigned m_solidProgram = 0, m_litSolidProgram = 0, m_shadowProgram = 0, m_skyProgram = 0;
    unsigned m_skyArray = 0;
    unsigned m_instanceBuffers[6] = {}; // taken in turn: two frames of the three passes
    std::size_t m_nextInstanceBuffer = 0;
    unsigned m_textures = 0;
    unsigned m_shadowFramebuffer = 0, m_shadowMap = 0;
    bool m_shadowMapClear = false; // the map holds nothing but the far depth it was cleared to
    GpuMesh m_shapes[static_cast<int>(Shape::Count)];
    // Ground meshes by collider and the scene load that made it, dropped when a draw misses them.
    std::map<std::pair<const MeshCollider*, std::uint32_t>, std::pair<GpuMesh, bool>> m_groundMeshes;
    std::map<std::string, ModelMeshes, std::less<>> m_models;
    std::vector<glm::mat4> m_pose;
    std::vector<Item> m_items;
    std::vector<Lamp> m_lights;
    std::vector<const Item*> m_drawn;
    std::map<const GpuMesh*, float> m_nearest; // metres from the eye to each mesh's nearest instance
    std::vector<MeshInstance> m_instances;
    std::size_t m_solidsDrawn = 0;
    std::size_t m_drawCalls = 0;
};

} // namespace patrol
