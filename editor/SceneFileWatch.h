#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

namespace patrol {

class SceneObject;
class World;

// Live reload: notices when a file of the loaded scene changes on disk (its scene file, or a prefab
// file it builds), saved by the editor or by a text editor, and has the world load the scene
// again, the object the view is from kept where it was. It looks at the files' status (time,
// size, file number) a few times a second of the time it is given, so it costs a few system calls
// a second and never reads a file that has not changed.
class SceneFileWatch {
public:
    // How often the files are looked at, in seconds of the time poll() is given.
    static constexpr double interval = 0.25;

    // The watch must be made before the scene it watches loads.
    explicit SceneFileWatch(World& world);
    ~SceneFileWatch();
    SceneFileWatch(const SceneFileWatch&) = delete;
    SceneFileWatch& operator=(const SceneFileWatch&) = delete;

    // While `hold` says so (an editor with unsaved edits), a change waits and is asked about again
    // at each look.
    void holdWhile(std::function<bool()> hold) { m_hold = std::move(hold); }
    // `camera` gives the object the view is from (the live camera's); a reload puts the object of
    // the same path back where it was.
    void keepViewOf(std::function<SceneObject*()> camera) { m_camera = std::move(camera); }
    // How the scene is loaded again: by default the world's reload; a window asks for it as a line
    // of the session, so that a recording replays it.
    void reloadThrough(std::function<void()> reload) { m_reload = std::move(reload); }
    // Once a frame, with the frame's time in seconds (real time in a window, the fixed frame time
    // headless). True when it asked the world to load the scene again: the load comes at the end
    // of the next frame.
    bool poll(double seconds);
    // The files the loaded scene was built from.
    const std::vector<std::filesystem::path>& files() const { return m_files; }
    // A file changed, and the reload waits on the hold.
    bool changeWaiting() const { return m_waiting; }

private:
    struct Status {
        bool exists = false;
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        std::uintmax_t fileNumber = 0;
        friend bool operator==(const Status&, const Status&) = default;
    };
    struct KeptView {
        std::string path;
        glm::vec3 position;
        glm::quat rotation;
    };
    static Status statusOf(const std::filesystem::path& file);

    World& m_world;
    std::function<SceneObject*()> m_camera;
    std::function<bool()> m_hold;
    std::function<void()> m_reload;
    std::uint64_t m_listener = 0;
    std::vector<std::filesystem::path> m_files;
    std::vector<Status> m_statuses;
    double m_sinceLook = 0;
    bool m_waiting = false;
    std::optional<KeptView> m_keptView;
};

} // namespace patrol
