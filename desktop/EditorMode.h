#pragma once

#include "desktop/DesktopModule.h"
#include "desktop/FreeCamera.h"
#include "desktop/PanelInput.h"
#include "editor/TransformHandle.h"
#include "platform/components/Layout.h"
#include "platform/object/Handle.h"

#include <cstdint>
#include <functional>
#include <map>
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

union SDL_Event;
struct ImFont;

namespace patrol {

class Component;
class Looks;
class PlayerActions;
class SceneEditor;
class SceneFileWatch;
class SceneObject;
class World;

// The editor in the window, over the running view: the scene tree, the inspector of the picked
// object, the handles and the outline in the view, the free camera, pause and step, and the faults
// of the last save's check. It only reads the scene editor; every change it makes is an edit line
// handed to the player's actions, so that a session records and replays headless like play.
class EditorMode {
public:
    EditorMode(const LevelEditing& editing, const Looks& looks, ImFont* font);

    bool open() const { return m_open; }
    void toggle(World& world);
    // Whether the world waits: paused, or a handle held.
    bool holdsTheWorld() const { return m_open && (m_paused || m_drag.has_value()); }
    // Whether to step a frame while the world is held: one asked for, or those of a reload.
    bool wantsAStep();

    // A window event, before the game sees it; true when the editor took it.
    bool handle(const SDL_Event& event, World& world, PlayerActions& actions, glm::vec2 screen, glm::vec2 window);
    // Once a display frame, with the real time it took: the free camera flies and the files are watched.
    void update(float seconds);
    // The view to draw from when the free camera is on.
    std::optional<View> view() const;
    // Whether the game's own interface (its canvases, the touch controls, an ad) is drawn over the
    // view: while the editor is up it takes the clicks, so the interface is off unless asked for.
    bool showsGameInterface() const { return !m_open || m_gameInterface; }
    // The panels and what is drawn over the view; the painter's interface frame must be open.
    void draw(World& world, PlayerActions& actions, const View& view, glm::vec2 screen);

    // The last edit's refusal, or the last save's outcome, as the status line shows it.
    const std::string& status() const { return m_status; }
    const std::vector<std::string>& faults() const { return m_faults; }
    // Where the panels were drawn in the last frame: the rest of the window is the view.
    const std::vector<ScreenRect>& panels() const { return m_panels; }
    // Where a widget was drawn in the last frame: the inspector's of a field ("AudioSource.volume")
    // and its box that finds fields ("find a field"), an object's row in the tree ("tree PATH"), a
    // line of the save's faults ("fault 0").
    std::optional<ScreenRect> placeOf(const std::string& site) const;

private:
    struct Drag {
        TransformHandle handle;
        Handle<SceneObject> object;
        glm::vec3 startPosition, startScale;
        glm::quat startRotation;
    };

    bool edit(PlayerActions& actions, const std::string& line);
    // Whether the pointer is over a panel (or a list the panels opened) rather than the view.
    bool overPanels(glm::vec2 at) const;
    void notePanel(); // inside each panel's window
    void select(PlayerActions& actions, SceneObject* object);
    glm::vec3 valueOf(const SceneObject& object, TransformHandle::Mode mode) const;
    ScreenView screenView(const View& view, glm::vec2 screen) const;
    void pointerDown(World& world, PlayerActions& actions, glm::vec2 at);
    // F: the free camera looks at the object from a little way off.
    void frameSelection(const SceneObject& object);
    void pointerUp(PlayerActions& actions, glm::vec2 at);
    void notePlace(const std::string& site); // the last widget's
    // An edit that changes an object's path (a rename, a move in the tree), and then the status
    // line counts the places of the file that still name the old path.
    void moveAndTellOfOldNames(PlayerActions& actions, const std::string& path, const std::string& line);
    void duplicateSelected(PlayerActions& actions);
    void save(PlayerActions& actions);

    void drawToolbar(World& world, PlayerActions& actions, const View& view);
    void drawTree(World& world, PlayerActions& actions);
    void drawTreeNode(SceneObject& object, PlayerActions& actions);
    void drawInspector(World& world, PlayerActions& actions);
    void drawComponent(World& world, PlayerActions& actions, SceneObject& object, Component& component);
    // One field's value: true, with `changed` the new value, when it was edited.
    bool drawValue(World& world, const std::string& label, const std::string& typeName, const std::string& fieldName,
                   const nlohmann::json& value, nlohmann::json& changed, int depth = 0);
    void drawFaults(World& world, PlayerActions& actions);
    float faultsPanelHeight() const;
    // The picked object's outline and handles, over the view and under the panels.
    void drawOverView();

    SceneEditor& m_editor;
    SceneFileWatch& m_watch;
    std::function<std::vector<std::string>()> m_check;
    const Looks& m_looks;
    ImFont* m_font;
    bool m_open = false;
    bool m_paused = false;
    bool m_stepAsked = false;
    int m_reloadFrames = 0; // frames still to step for a reload while the level waits
    bool m_flying = false; // the free camera in place of the live one
    bool m_gameInterface = false;
    FreeCamera m_camera;
    bool m_cameraPlaced = false;
    bool m_looking = false; // the right mouse button held over the view
    std::set<int> m_keys;   // held, for the free camera
    PanelInput m_input;
    std::vector<ScreenRect> m_panels; // where the panels were drawn in the last frame
    TransformHandle::Mode m_mode = TransformHandle::Mode::Move;
    bool m_snap = true;
    float m_snapMetres = 0.5f, m_snapDegrees = 15.0f, m_snapScale = 0.1f;
    std::optional<Drag> m_drag;
    std::optional<int> m_hoveredAxis;
    glm::vec2 m_pointer{-1.0f};
    ScreenView m_lastView;
    View m_liveView; // the live camera's, last drawn
    std::string m_search;
    std::string m_fieldFilter;
    std::string m_prefab;
    std::string m_status;
    std::vector<std::string> m_faults;
    // "Type.field" of the fault picked in the list, marked while its object stays picked; the
    // inspector scrolls to it once.
    std::string m_highlightField;
    const SceneObject* m_highlightOf = nullptr;
    bool m_scrollToField = false;
    std::map<std::string, ScreenRect> m_places;
    bool m_reveal = false;                // the tree opens to the object just picked
    const SceneObject* m_revealed = nullptr; // the picked object the tree was last opened to
    std::vector<std::string> m_colours;
};

} // namespace patrol
