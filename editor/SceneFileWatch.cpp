/*
 * Reloads the running scene when its file, or a prefab file it was built from, changes on disk.
 * Each scene load lists those files afresh with their statuses, and poll compares the disk with
 * them. The camera's place passes from poll to the load listener through m_keptView, so the view
 * outlasts the reload.
 */
#include "editor/SceneFileWatch.h"

#include "engine/World.h"
#include "platform/object/SceneObject.h"

#include <sys/stat.h>

namespace patrol {

SceneFileWatch::SceneFileWatch(World& world) : m_world(world) {
    m_listener = world.listenToSceneLoads([this](const nlohmann::json&, const SceneLoader::Result& built) {
        m_files.clear();
        m_waiting = false;
        const ActiveScene scene = m_world.activeScene();
        const SceneList::Entry* entry = m_world.sceneList() ? m_world.sceneList()->at(scene.index) : nullptr;
        if (entry) {
            const std::filesystem::path content = m_world.settings().contentDir;
            m_files.push_back(content / entry->file);
            for (const std::string& prefab : built.prefabs)
                m_files.push_back(content / "prefabs" / (prefab + ".json"));
        }
        // Kept index for index with m_files, which poll relies on when it compares.
        m_statuses.clear();
        for (const std::filesystem::path& file : m_files)
            m_statuses.push_back(statusOf(file));
        // Only poll sets this, so other loads leave the camera as built; it is dropped even if no
        // path matches.
        if (!m_keptView) return;
        for (SceneObject* object : built.objects)
            if (object->path() == m_keptView->path) {
                object->setPosition(m_keptView->position);
                object->setRotation(m_keptView->rotation);
                break;
            }
        m_keptView.reset();
    });
}

SceneFileWatch::~SceneFileWatch() {
    // The listener captures this, so it must not outlive the watch; the world must still exist
    // here.
    m_world.stopListening(m_listener);
}

SceneFileWatch::Status SceneFileWatch::statusOf(const std::filesystem::path& file) {
    struct stat info {};
    // A file that cannot be read gets the empty status, so its vanishing or return counts as a
    // change.
    if (::stat(file.c_str(), &info) != 0) return {};
    std::error_code error;
    // The inode tells apart a file replaced by renaming another over it, even at equal size and
    // time.
    return {true, std::filesystem::last_write_time(file, error), static_cast<std::uintmax_t>(info.st_size),
            static_cast<std::uintmax_t>(info.st_ino)};
}

bool SceneFileWatch::poll(double seconds) {
    m_sinceLook += seconds;
    if (m_sinceLook < interval || m_files.empty()) return false;
    m_sinceLook = 0;
    bool changed = false;
    for (std::size_t i = 0; i < m_files.size() && !changed; ++i)
        changed = statusOf(m_files[i]) != m_statuses[i];
    // While held, the old statuses stay, so the next look finds the change again.
    m_waiting = changed && m_hold && m_hold();
    if (!changed || m_waiting) return false;
    // Taken as they are now, so that a load the file's faults refuse is not asked for again until
    // the file changes once more.
    for (std::size_t i = 0; i < m_files.size(); ++i)
        m_statuses[i] = statusOf(m_files[i]);
    if (SceneObject* camera = m_camera ? m_camera() : nullptr)
        m_keptView = KeptView{camera->path(), camera->position(), camera->rotation()};
    m_world.forgetPrefabs();
    if (m_reload)
        m_reload();
    else
        m_world.reloadScene();
    return true;
}

} // namespace patrol
