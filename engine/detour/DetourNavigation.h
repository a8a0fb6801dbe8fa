#pragma once

#include "engine/NavigationBackend.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace patrol {

class Log;
class Runtime;

// The navigation mesh on Recast and its agents on Detour's crowd. Only this folder sees their
// headers.
//
// The mesh is built when an agent or a query first needs it after the geometry changed, so a scene
// without agents never builds one; geometry that comes back unchanged (the same scene loaded again,
// a level shown again) keeps the mesh it had. Building a mesh takes about 1.5 ms a tile of 32 m, more
// than the rest of a level's set-up even where walkable areas keep it to a few tiles, so each mesh
// built is also kept in a cache folder, when there is one, and loaded from there by later runs on the
// same geometry. Agents join the crowd when they are
// enabled on the mesh, in that order, and move in it once a frame; nothing here reads a clock or starts a
// thread, so the same frames give the same positions.
class DetourNavigation final : public NavigationBackend {
public:
    // What the mesh cost so far, for tests and benchmarks.
    struct Stats {
        std::uint64_t builds = 0;
        std::uint64_t loads = 0; // from the cache folder
    };

    // The geometry is that of `runtime`'s objects; meshes are kept in `cacheFolder` unless it is empty.
    DetourNavigation(Log& log, Runtime& runtime, const std::filesystem::path& cacheFolder = {});
    ~DetourNavigation() override;
    DetourNavigation(const DetourNavigation&) = delete;
    DetourNavigation& operator=(const DetourNavigation&) = delete;

    const Stats& stats() const;

    // NavigationBackend
    void step(float seconds) override;

    // Navigation
    std::optional<glm::vec3> nearestPoint(glm::vec3 point, float range) override;

protected:
    void colliderEnabled(Collider& collider) override;
    void colliderDisabled(Collider& collider) override;
    void walkableAreaChanged(WalkableArea& area) override;
    void agentEnabled(NavMeshAgent& agent) override;
    void agentDisabled(NavMeshAgent& agent) override;
    bool onMesh(const NavMeshAgent& agent) override;
    std::optional<glm::vec3> destinationPoint(glm::vec3 point) override;
    void destinationChanged(NavMeshAgent& agent) override;
    float remainingDistance(const NavMeshAgent& agent) override;

public:
    class Scene; // Detour's side, known to this folder's sources only

private:
    std::unique_ptr<Scene> m_scene;
};

} // namespace patrol
