/*
 * Runs the level editor over the game's picture: picking, transform handles, scene tree,
 * inspector, toolbar and fault list. Events enter through handle and time through update; draw
 * lays out the panels and records the view, panel and widget rectangles that later events are
 * tested against. Lasting changes to the level go as text lines through edit to PlayerActions,
 * whether they come from a key, a handle or a panel. A drag alone writes to the live object, and
 * it is put back before its line is sent.
 */
#include "desktop/EditorMode.h"

#include "desktop/TextBox.h"
#include "editor/JsonText.h"
#include "editor/Picking.h"
#include "editor/SceneEditor.h"
#include "editor/SceneFileWatch.h"
#include "engine/Looks.h"
#include "engine/World.h"
#include "platform/components/MeshCollider.h"
#include "platform/object/Component.h"
#include "platform/object/ComponentType.h"
#include "platform/object/SceneObject.h"
#include "platform/object/Text.h"
#include "scenario/PlayerActions.h"
#include "scenario/PlaySession.h"

#include <SDL.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/gtx/euler_angles.hpp>
#include <imgui.h>

namespace patrol {

namespace {

// The panels' places: the tree on the left, the inspector on the right, the bar along the top and
// the check's faults along the bottom, as fractions of the window.
constexpr float barHeight = 86.0f;
constexpr float treeShare = 0.22f, inspectorShare = 0.30f;
// The faults' panel: a line while the last check found none, else room for a few.
constexpr float quietFaultsHeight = 34.0f, faultsHeight = 150.0f;
const ImU32 outlineColour = IM_COL32(255, 176, 32, 255);
const ImU32 triggerColour = IM_COL32(120, 220, 255, 200);
const ImU32 hiddenColour = IM_COL32(200, 200, 200, 140); // a hidden object's outline
const ImU32 axisColours[3] = {IM_COL32(235, 70, 70, 255), IM_COL32(90, 220, 90, 255), IM_COL32(80, 140, 255, 255)};
const ImU32 grabbedColour = IM_COL32(255, 235, 60, 255);
// Where F puts the free camera: this far behind the picked object and this high above it, metres.
constexpr float frameDistance = 9.0f, frameHeight = 5.0f;
// The inspector's box that keeps to the fields whose names hold what is typed in it.
const std::string fieldFilter = "find a field";
// Lists of a field longer than this start closed in the inspector.
constexpr std::size_t longestOpenList = 16;

ImVec2 im(glm::vec2 v) {
    return {v.x, v.y};
}

// A value as the lines give it: JSON, but a text as itself unless it reads as JSON of another kind.
std::string valueWord(const nlohmann::json& value) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // Parsing with exceptions off gives a discarded value for text that is not JSON. So Finish
        // goes out as it is, while the text 12 is sent with its quotes, because bare it would be
        // read back as a number. An empty text is quoted too, or the line would lack a word.
        const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
        if (text.empty() || (!parsed.is_discarded() && !parsed.is_string())) return scenarioWord(value.dump());
        return scenarioWord(text);
    }
    return scenarioWord(JsonText::compact(value));
}

std::string vectorWords(glm::vec3 v) {
    return shortestText(v.x) + " " + shortestText(v.y) + " " + shortestText(v.z);
}

// Turns about z first, then x, then y, which is why the angles are handed over in the order y, x,
// z. It serves the preview during a drag; the line sent at its end carries the degrees themselves.
glm::quat fromDegrees(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z));
}

// Gives nothing for a null pointer, for a list that is not three long and for an element that is
// not a number, so that a caller can fall back on another value instead of checking first.
std::optional<glm::vec3> vectorOf(const nlohmann::json* value) {
    if (!value || !value->is_array() || value->size() != 3) return std::nullopt;
    glm::vec3 v;
    for (int i = 0; i < 3; ++i) {
        if (!(*value)[static_cast<std::size_t>(i)].is_number()) return std::nullopt;
        v[i] = (*value)[static_cast<std::size_t>(i)].get<float>();
    }
    return v;
}

// Compares without regard to case. The casts matter: tolower is undefined for a negative char,
// which a byte of UTF-8 text can be.
bool contains(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

std::string componentList(const SceneObject& object) {
    std::string list;
    for (const Component* component : object.components())
        list += (list.empty() ? "" : ", ") + component->type().name();
    return list;
}

// Decides by the field's name alone whether a text gets the colour list. A list passes its own
// field name down to its elements in drawValue, so each entry of materials gets a swatch too.
bool colourField(const std::string& name) {
    return name == "color" || name == "colour" || name == "materials" || name == "material";
}

// The object and "Type.field" a line of `patrol check` is about.
std::pair<std::string, std::string> faultSite(const std::string& line) {
    const std::string mark = "object \"";
    const std::size_t start = line.find(mark);
    if (start == std::string::npos) return {};
    // For a line holding object "Car/Body": Label.text: and more, the path is Car/Body and the
    // rest starts at Label.text, the 3 skipping the quote, colon and space.
    const std::size_t end = line.find("\": ", start + mark.size());
    if (end == std::string::npos) return {};
    const std::string path = line.substr(start + mark.size(), end - start - mark.size());
    const std::string rest = line.substr(end + 3);
    const std::size_t colon = rest.find(':');
    const std::string site = colon == std::string::npos ? "" : rest.substr(0, colon);
    // A dot and no space mark a field; any other wording before the colon gives an empty site, and
    // the fault then points at the object only.
    const bool field = site.find('.') != std::string::npos && site.find(' ') == std::string::npos;
    return {path, field ? site : ""};
}

// The first living object with this path wins if several share it. The walk cannot be stopped
// early, so the test of found makes the later objects cheap to pass. Null when no object has the
// path.
SceneObject* objectAtPath(World& world, const std::string& path) {
    SceneObject* found = nullptr;
    world.forEachObject([&](SceneObject& object) {
        if (!found && !object.destroyed() && object.path() == path) found = &object;
    });
    return found;
}

} // namespace

// Editor and watch are dereferenced here and kept as references, so both pointers must be set and
// what they name must outlive this object. The check is copied and may be empty, which save allows
// for.
EditorMode::EditorMode(const LevelEditing& editing, const Looks& looks, ImFont* font)
    : m_editor(*editing.editor), m_watch(*editing.watch), m_check(editing.check), m_looks(looks), m_font(font),
      m_colours(looks.colourNames()) {
    m_open = editing.openAtStart;
    m_paused = editing.openAtStart;
    // The level waits after its first frame, once it has put its objects where they start.
    m_stepAsked = editing.openAtStart;
}

void EditorMode::toggle(World& world) {
    m_open = !m_open;
    m_drag.reset();
    m_looking = false;
    // Only the first toggle to open places the free camera, at the game's live view. Later
    // openings find it where the designer left it.
    if (m_open && !m_cameraPlaced) {
        m_camera.placeAt(viewOf(world.liveCamera()));
        m_cameraPlaced = true;
    }
}

// Answers from the rectangles noted by the last draw. Nothing comes back for a widget that was not
// drawn then, such as a field under a closed header or a row in a closed branch of the tree.
std::optional<ScreenRect> EditorMode::placeOf(const std::string& site) const {
    auto found = m_places.find(site);
    if (found == m_places.end()) return std::nullopt;
    return found->second;
}

// Reads the rectangle of the last item given to ImGui, so it must be called directly after the
// widget it is to name.
void EditorMode::notePlace(const std::string& site) {
    m_places[site] = {glm::vec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y),
                      glm::vec2(ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y)};
}

bool EditorMode::wantsAStep() {
    // Frames owed to a reload go first, and a step asked for by hand stays pending behind them.
    // Each call uses up what it reports, so it is to be asked once per frame.
    if (m_reloadFrames > 0) return --m_reloadFrames, true;
    return std::exchange(m_stepAsked, false);
}

std::optional<View> EditorMode::view() const {
    // Nothing means that the picture is drawn through the game's own camera.
    if (!m_open || !m_flying) return std::nullopt;
    return m_camera.view();
}

bool EditorMode::edit(PlayerActions& actions, const std::string& line) {
    // An empty answer means the line was carried out, and it clears the status; otherwise the
    // status shows the line with the reason. Callers that send a second line or set a status of
    // their own do so after this returns true.
    const std::string refused = actions.edit(line);
    m_status = refused.empty() ? "" : line + ": " + refused;
    return refused.empty();
}

void EditorMode::select(PlayerActions& actions, SceneObject* object) {
    // Clearing the selection goes straight to the editor, without a line, whereas picking an
    // object that the file holds is sent as a select line.
    if (!object) {
        m_editor.select(nullptr);
        return;
    }
    // Without this test, each further click on the picked object would send the same select line
    // again.
    if (object == m_editor.selected()) return;
    if (!m_editor.sourceOf(*object)) {
        // Made in play: shown, but nothing can be written of it.
        m_editor.select(object);
        m_status = "object \"" + object->path() + "\" was made in play: the scene file does not hold it";
        return;
    }
    edit(actions, "select " + scenarioWord(object->path()));
}

glm::vec3 EditorMode::valueOf(const SceneObject& object, TransformHandle::Mode mode) const {
    // The file's numbers where it has them, so a drag starts from what the file says.
    std::string error;
    const JsonText::Path place = m_editor.placeOf(object, "", TransformHandle::key(mode), error);
    const JsonText* text = m_editor.text();
    // No place in the file, no text, or a value that is not three numbers all end up as nothing
    // here, and the live transform below answers instead.
    if (std::optional<glm::vec3> written = vectorOf(!place.empty() && text ? text->find(place) : nullptr))
        return *written;
    switch (mode) {
    case TransformHandle::Mode::Move:
        return object.localPosition();
    case TransformHandle::Mode::Scale:
        return object.localScale();
    case TransformHandle::Mode::Rotate:
        return object.eulerAngles() + glm::vec3(0.0f); // no -0
    }
    return {};
}

ScreenView EditorMode::screenView(const View& view, glm::vec2 screen) const {
    ScreenView screenView;
    // The height is held to at least 1 so that a window with no height does not divide by zero.
    screenView.viewProjection = view.projection(screen.x / std::max(screen.y, 1.0f)) * view.viewMatrix();
    screenView.size = screen;
    screenView.eye = view.eye;
    return screenView;
}

bool EditorMode::overPanels(glm::vec2 at) const {
    // While a popup is open the whole window counts as panel: a combo's list can reach beyond its
    // panel, and a click that only closes it must not pick an object in the view.
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) return true;
    return std::any_of(m_panels.begin(), m_panels.end(), [at](const ScreenRect& panel) {
        return at.x >= panel.min.x && at.y >= panel.min.y && at.x < panel.max.x && at.y < panel.max.y;
    });
}

// Returns true when the editor keeps the event, false when it may go on to the game. A closed
// editor keeps nothing. Pointer positions arrive in window units and are stored in the screen's,
// which the panels and the last view use.
bool EditorMode::handle(const SDL_Event& event, World& world, PlayerActions& actions, glm::vec2 screen,
                        glm::vec2 window) {
    if (!m_open) return false;
    // With a window of 1280 by 720 and a screen of 2560 by 1440 the scale is 2, so a pointer at
    // 100, 50 becomes 200, 100.
    const glm::vec2 scale = window.x > 0 && window.y > 0 ? screen / window : glm::vec2(1.0f);
    // The panels see every event; the view takes those that are not over a panel.
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        m_pointer = glm::vec2(event.motion.x, event.motion.y) * scale;
        m_input.moveTo(m_pointer);
        if (m_looking) m_camera.turn(glm::vec2(event.motion.xrel, event.motion.yrel));
        if (m_drag) {
            // The object may be destroyed while it is dragged; the handle then gives null and the
            // move is skipped. What is set here is a preview on the live object, and the file's
            // text stays as it was until pointerUp.
            if (SceneObject* object = m_drag->object.get()) {
                const glm::vec3 value = m_drag->handle.valueAt(m_pointer);
                if (m_drag->handle.mode() == TransformHandle::Mode::Move) object->setLocalPosition(value);
                if (m_drag->handle.mode() == TransformHandle::Mode::Rotate) object->setLocalRotation(fromDegrees(value));
                if (m_drag->handle.mode() == TransformHandle::Mode::Scale) object->setLocalScale(value);
            }
        }
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        m_pointer = glm::vec2(event.button.x, event.button.y) * scale;
        m_input.moveTo(m_pointer);
        // ImGui numbers left 0, right 1 and middle 2, an order that differs from SDL's. Any
        // further button is passed on as the middle one.
        const int button = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        m_input.button(button, down);
        // Releases are dealt with wherever the pointer is, even over a panel; otherwise a look or
        // a drag that ends there would go on without a button held.
        if (!down && button == 1) m_looking = false;
        if (!down && button == 0 && m_drag) pointerUp(actions, m_pointer);
        // A press over a panel belongs to ImGui, which has already been given it above.
        if (down && !overPanels(m_pointer)) {
            if (button == 0) pointerDown(world, actions, m_pointer);
            if (button == 1 && m_flying) m_looking = true;
        }
        return true;
    }
    case SDL_MOUSEWHEEL:
        m_input.wheel(static_cast<float>(event.wheel.y));
        // Over a panel the wheel only scrolls that panel; over the view it sets how fast the free
        // camera flies.
        if (!overPanels(m_pointer) && m_flying) m_camera.changeSpeed(static_cast<float>(event.wheel.y));
        return true;
    case SDL_TEXTINPUT:
        m_input.text(event.text.text);
        return ImGui::GetIO().WantTextInput;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        const SDL_Scancode code = event.key.keysym.scancode;
        const Uint16 mod = event.key.keysym.mod;
        const bool ctrl = (mod & KMOD_CTRL) != 0;
        m_input.key(code, down, ctrl, (mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0);
        // Held keys are recorded before the test for typing below, so that a key released while a
        // text box has the focus does not stay held. update reads this set to fly the camera.
        if (down)
            m_keys.insert(code);
        else
            m_keys.erase(code);
        // Must come before the shortcuts: a 1 or a Delete typed into a text box would otherwise
        // change the mode or remove the object.
        if (ImGui::GetIO().WantTextInput) return true;
        // Repeats are skipped, so holding Ctrl+Z undoes one edit, not a stream of them. The comma
        // in the returns below runs the action and then reports the key as taken.
        if (down && !event.key.repeat) {
            if (ctrl && code == SDL_SCANCODE_Z) return edit(actions, "undo"), true;
            if (ctrl && code == SDL_SCANCODE_Y) return edit(actions, "redo"), true;
            if (ctrl && code == SDL_SCANCODE_S) return save(actions), true;
            SceneObject* selected = m_editor.selected();
            if (ctrl && code == SDL_SCANCODE_D && selected) return duplicateSelected(actions), true;
            if (code == SDL_SCANCODE_DELETE && selected) return edit(actions, "delete " + scenarioWord(selected->path())), true;
            if (code == SDL_SCANCODE_1) return m_mode = TransformHandle::Mode::Move, true;
            if (code == SDL_SCANCODE_2) return m_mode = TransformHandle::Mode::Rotate, true;
            if (code == SDL_SCANCODE_3) return m_mode = TransformHandle::Mode::Scale, true;
            if (code == SDL_SCANCODE_F && selected) return frameSelection(*selected), true;
            if (code == SDL_SCANCODE_P) return m_paused = !m_paused, true;
            if (code == SDL_SCANCODE_N) return m_stepAsked = true, true;
        }
        // The free camera's keys are its own while it flies; the rest go to the game as it plays.
        const bool flyingKey = code == SDL_SCANCODE_W || code == SDL_SCANCODE_A || code == SDL_SCANCODE_S ||
                               code == SDL_SCANCODE_D || code == SDL_SCANCODE_Q || code == SDL_SCANCODE_E ||
                               code == SDL_SCANCODE_LSHIFT;
        // While the level waits, every key stays with the editor. While it plays, only the flying
        // keys are withheld, and only if the free camera is on, so W can drive the car when it is
        // off.
        return (m_flying && flyingKey) || m_paused;
    }
    default:
        return false;
    }
}

void EditorMode::frameSelection(const SceneObject& object) {
    // From behind and above it, a little way off: the free camera flies there.
    View view = m_flying ? m_camera.view() : m_liveView;
    const glm::vec3 target = object.position();
    glm::vec3 back = glm::vec3(view.forward.x, 0.0f, view.forward.z);
    // A camera looking straight down has almost no horizontal direction, and normalising that
    // would divide by about zero; the world's z axis stands in for it. Looking along +z at an
    // object at the origin, the eye goes to 0, 5, -9.
    back = glm::length(back) > 1e-3f ? glm::normalize(back) : glm::vec3(0, 0, 1);
    view.eye = target - back * frameDistance + glm::vec3(0, frameHeight, 0);
    view.forward = glm::normalize(target - view.eye);
    m_camera.placeAt(view);
    // Framing turns the free camera on, so from here the flying keys are the editor's.
    m_flying = true;
}

void EditorMode::pointerDown(World& world, PlayerActions& actions, glm::vec2 at) {
    // The handles are tried before the scene: they are drawn over it, so a press on one must start
    // a drag even if another object lies behind it. An object that the file does not hold has no
    // handles, and a press near it goes straight on to picking.
    if (SceneObject* selected = m_editor.selected(); selected && m_editor.sourceOf(*selected)) {
        const glm::vec3 value = valueOf(*selected, m_mode);
        if (const std::optional<int> axis = TransformHandle::axisAt(m_mode, *selected, value, m_lastView, at)) {
            // A step of 0 means no snapping; otherwise each mode has its own step, in metres,
            // degrees or factor.
            const float step = !m_snap ? 0.0f
                               : m_mode == TransformHandle::Mode::Move   ? m_snapMetres
                               : m_mode == TransformHandle::Mode::Rotate ? m_snapDegrees
                                                                         : m_snapScale;
            // The three local parts of the transform are saved whatever the mode, so that
            // pointerUp can put the object back entirely.
            m_drag.emplace(Drag{TransformHandle(m_mode, *axis, *selected, value, m_lastView, at, step), selected,
                                selected->localPosition(), selected->localScale(), selected->localRotation()});
            return;
        }
    }
    glm::vec3 origin, direction;
    // The ray goes through the view of the last drawn frame, which is the picture the player
    // clicked on.
    m_lastView.ray(at, origin, direction);
    const std::optional<Pick> pick = pickAlong(world, m_looks, origin, direction);
    // A click that meets nothing clears the selection. Otherwise pickFor decides which object
    // stands for the one that was hit.
    select(actions, pick ? m_editor.pickFor(*pick->object) : nullptr);
}

void EditorMode::pointerUp(PlayerActions& actions, glm::vec2 at) {
    // Taken out of m_drag before anything else, so the drag is over even on the early returns
    // below. The caller must have checked that there is one.
    Drag drag = std::move(*m_drag);
    m_drag.reset();
    SceneObject* object = drag.object.get();
    if (!object) return;
    const glm::vec3 value = drag.handle.valueAt(at);
    // Put back as it was: the edit's line makes the change, and its undo puts back this.
    object->setLocalPosition(drag.startPosition);
    object->setLocalRotation(drag.startRotation);
    object->setLocalScale(drag.startScale);
    // A handle pressed and released without a change sends no line, so the click leaves no edit
    // behind.
    if (value == drag.handle.startValue()) return;
    // Indexed by the handle's mode, so the verbs must stay in the order of TransformHandle::Mode:
    // Move, Rotate, Scale. The inspector has a list of its own in the same order.
    static const char* const verbs[] = {"move", "rotate", "scale"};
    edit(actions, std::string(verbs[static_cast<int>(drag.handle.mode())]) + " " + scenarioWord(object->path()) + " " +
                      vectorWords(value));
}

void EditorMode::moveAndTellOfOldNames(PlayerActions& actions, const std::string& path, const std::string& line) {
    // A refused edit has changed nothing, so the walk is skipped and the refusal stays in the
    // status.
    if (!edit(actions, line) || !m_editor.text()) return;
    // The file names objects by their paths; a renamed or moved object leaves those names behind,
    // which the next save's check lists one by one.
    std::size_t left = 0;
    // The slash keeps neighbours apart: for the path Car, the texts Car and Car/Wheel are counted,
    // but Carport is not.
    const std::string below = path + "/";
    // Walks the whole document with a list of its own instead of recursion. The pointers hold
    // because nothing edits the text until the walk is done.
    std::vector<const nlohmann::json*> open{&m_editor.text()->document()};
    while (!open.empty()) {
        const nlohmann::json* value = open.back();
        open.pop_back();
        if (value->is_string()) {
            const std::string& text = value->get_ref<const std::string&>();
            left += text == path || text.rfind(below, 0) == 0;
        }
        if (value->is_array())
            for (const nlohmann::json& inner : *value)
                open.push_back(&inner);
        // An object's own name and a prefab's are names, not paths.
        if (value->is_object())
            for (const auto& member : value->items())
                if (member.key() != "name" && member.key() != "prefab") open.push_back(&member.value());
    }
    // Written after edit, which cleared the status on success; set earlier, the notice would be
    // lost.
    if (left > 0)
        m_status = std::to_string(left) + (left == 1 ? " place of the file still names " : " places of the file still name ") +
                   "\"" + path + "\" (or below it); the save's check lists them";
}

void EditorMode::duplicateSelected(PlayerActions& actions) {
    const SceneObject* selected = m_editor.selected();
    if (!selected) return;
    // The free name is asked for before the edit, because the select line below needs to name the
    // copy.
    const std::string name = m_editor.freeName(selected->parent(), selected->name());
    // The copy picked, as a designer goes on to move it.
    if (edit(actions, "duplicate " + scenarioWord(selected->path()) + " " + scenarioWord(name)))
        edit(actions, "select " + scenarioWord(selected->parent() ? selected->parent()->path() + "/" + name : name));
}

void EditorMode::save(PlayerActions& actions) {
    // When the save is refused, the list of faults and the refusal in the status both stay; the
    // check runs only on a file that has been written.
    if (!edit(actions, "save")) return;
    // Calling an empty function would throw, so a host that gave no check gets an empty list.
    m_faults = m_check ? m_check() : std::vector<std::string>{};
    m_status = "saved " + m_editor.file().filename().string() + "; patrol check: " +
               (m_faults.empty()        ? "clean"
                : m_faults.size() == 1 ? "1 fault, listed below"
                                       : std::to_string(m_faults.size()) + " faults, listed below");
}

void EditorMode::update(float seconds) {
    m_input.feed();
    // While a text box has the focus the letters are being typed, so they must not move the camera
    // too.
    if (m_open && m_flying && !ImGui::GetIO().WantTextInput) {
        auto held = [&](SDL_Scancode code) { return m_keys.contains(code) ? 1.0f : 0.0f; };
        // Opposite keys cancel: D and A together give 1 - 1 = 0. The three parts are right, up and
        // forward, in that order.
        m_camera.fly({held(SDL_SCANCODE_D) - held(SDL_SCANCODE_A), held(SDL_SCANCODE_E) - held(SDL_SCANCODE_Q),
                      held(SDL_SCANCODE_W) - held(SDL_SCANCODE_S)},
                     m_keys.contains(SDL_SCANCODE_LSHIFT), seconds);
    }
    // A reload waits for a frame of the world: while the level waits, one is stepped for it.
    // While the level waits, a reload gets the frame that applies it and the new level's first, in
    // which it puts its objects where they start.
    if (m_watch.poll(seconds) && holdsTheWorld()) m_reloadFrames = 2;
}

// Asks ImGui for the current window, so it belongs between that panel's Begin and End. overPanels
// tests against what is gathered here.
void EditorMode::notePanel() {
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    m_panels.push_back({{at.x, at.y}, {at.x + size.x, at.y + size.y}});
}

void EditorMode::draw(World& world, PlayerActions& actions, const View& view, glm::vec2 screen) {
    // Kept for the events that follow this frame, which pick and drag in this view, and used
    // within this draw by the handles and the Add button.
    m_lastView = screenView(view, screen);
    // The view passed in is the free camera's own while it flies; only otherwise is it the game's,
    // which frameSelection starts from.
    if (!m_flying) m_liveView = view;
    // However it was picked (a click, the tree, a fault, a replayed line), the tree shows it.
    if (m_editor.selected() != m_revealed) {
        m_revealed = m_editor.selected();
        // Asks the tree to open down to the object and scroll to it once. drawTreeNode clears the
        // flag when it has done so; a cleared selection asks for nothing.
        m_reveal = m_revealed != nullptr;
    }
    // Emptied before the test for a closed editor, so that no rectangle from an earlier frame
    // still counts as covered once the panels are gone.
    m_panels.clear();
    m_places.clear();
    drawOverView();
    if (!m_open) return;
    // Without a font of its own the editor uses ImGui's current one. Push and pop hang on the same
    // test, since ImGui needs them paired.
    if (m_font) ImGui::PushFont(m_font);
    drawToolbar(world, actions, view);
    drawTree(world, actions);
    drawInspector(world, actions);
    drawFaults(world, actions);
    if (m_font) ImGui::PopFont();
}

void EditorMode::drawToolbar(World& world, PlayerActions& actions, const View& view) {
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(screen->Pos);
    ImGui::SetNextWindowSize({screen->Size.x, barHeight});
    ImGui::SetNextWindowBgAlpha(1.0f); // the game's interface does not show through
    ImGui::Begin("Editor", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings);
    notePanel();
    if (ImGui::Button(m_paused ? "Play from here (P)" : "Pause (P)")) m_paused = !m_paused;
    ImGui::SameLine();
    if (ImGui::Button("Step a frame (N)")) m_stepAsked = true;
    ImGui::SameLine();
    ImGui::TextDisabled("|");
    static const char* const modes[] = {"Move (1)", "Rotate (2)", "Scale (3)"};
    // The button's index is cast to the mode, so the labels must follow the enum's order as the
    // verbs do.
    for (int i = 0; i < 3; ++i) {
        ImGui::SameLine();
        if (ImGui::RadioButton(modes[i], static_cast<int>(m_mode) == i)) m_mode = static_cast<TransformHandle::Mode>(i);
    }
    ImGui::SameLine();
    ImGui::Checkbox("Snap", &m_snap);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(60);
    ImGui::InputFloat("m", &m_snapMetres, 0, 0, "%g");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(60);
    ImGui::InputFloat("deg", &m_snapDegrees, 0, 0, "%g");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(60);
    ImGui::InputFloat("x", &m_snapScale, 0, 0, "%g");
    ImGui::SameLine();
    ImGui::TextDisabled("|");
    ImGui::SameLine();
    // The free camera starts from the view on screen, so switching it on does not make the picture
    // jump. The second test keeps this from running when it is switched off.
    if (ImGui::Checkbox("Free camera", &m_flying) && m_flying) m_camera.placeAt(view);
    if (m_flying) {
        ImGui::SameLine();
        ImGui::TextDisabled("right mouse: look, WASD QE: fly, wheel: %.0f m/s", m_camera.speed());
    }

    const std::string undo = m_editor.nextUndo(), redo = m_editor.nextRedo();
    // An empty text means there is nothing to undo, and the button is greyed. The texts were
    // copied above, so the tooltip still has its words after a click has used up that step.
    ImGui::BeginDisabled(undo.empty());
    if (ImGui::Button("Undo")) edit(actions, "undo");
    ImGui::EndDisabled();
    if (!undo.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", undo.c_str());
    ImGui::SameLine();
    ImGui::BeginDisabled(redo.empty());
    if (ImGui::Button("Redo")) edit(actions, "redo");
    ImGui::EndDisabled();
    if (!redo.empty() && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", redo.c_str());
    ImGui::SameLine();
    ImGui::BeginDisabled(!m_editor.unsaved());
    if (ImGui::Button("Save (Ctrl+S)")) save(actions);
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::TextDisabled("|");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(160);
    const std::vector<std::string> prefabs = m_editor.prefabNames();
    // The first prefab is offered until one is chosen; with no prefabs the name stays empty and
    // Add does nothing.
    if (m_prefab.empty() && !prefabs.empty()) m_prefab = prefabs.front();
    if (ImGui::BeginCombo("##prefab", m_prefab.c_str())) {
        for (const std::string& prefab : prefabs)
            if (ImGui::Selectable(prefab.c_str(), prefab == m_prefab)) m_prefab = prefab;
        ImGui::EndCombo();
    }
    ImGui::SameLine();
    SceneObject* selected = m_editor.selected();
    if (ImGui::Button("Add") && !m_prefab.empty()) {
        // Under the picked object when the file lets it take children, else beside it; where the
        // view's centre meets the level, or 10 m ahead, and down to the ground.
        SceneObject* parent = selected;
        const SceneEditor::Source* source = parent ? m_editor.sourceOf(*parent) : nullptr;
        const nlohmann::json* entry = source && m_editor.text() ? m_editor.text()->find(source->entry) : nullptr;
        // An object made in play, one reached through a prefab instance, or one that is itself an
        // instance has no entry of its own in the file to hold children. The new object then goes
        // beside it, or to the top of the scene if it has no parent.
        if (!source || !source->inside.empty() || !entry || entry->contains("prefab"))
            parent = parent ? parent->parent() : nullptr;
        glm::vec3 origin, direction;
        m_lastView.ray(m_lastView.size * 0.5f, origin, direction);
        const std::optional<Pick> pick = pickAlong(world, m_looks, origin, direction);
        glm::vec3 point = origin + glm::normalize(direction) * (pick ? pick->distance : 10.0f);
        // Stood on what is below that point, a little out from the wall or the thing it met, so
        // that a building or a cone lands on the ground rather than half-way up a wall.
        const glm::vec3 out = point - glm::normalize(direction) * 0.5f;
        // When nothing lies below, the point stays where the view's ray put it.
        if (const std::optional<Pick> ground = pickAlong(world, m_looks, out, {0.0f, -1.0f, 0.0f}))
            point = out - glm::vec3(0.0f, ground->distance, 0.0f);
        // The position in a spawn line is read relative to the parent, so the world point is taken
        // into the parent's space. The 1 in the fourth place makes the parent's position count,
        // not just its turn and scale.
        if (parent) point = glm::vec3(glm::inverse(parent->worldMatrix()) * glm::vec4(point, 1.0f));
        // Done after the change of space, so the grid is the parent's. With a step of 0.5, a
        // coordinate of 3.3 becomes 6.6, rounds to 7 and lands on 3.5. A step of 0 is passed over,
        // as it would divide by zero.
        if (m_snap && m_snapMetres > 0)
            point = glm::round(point / m_snapMetres) * m_snapMetres;
        const std::string name = m_editor.freeName(parent, m_prefab);
        const std::string path = parent ? parent->path() + "/" + name : name;
        // The new object picked, to be moved on from where it landed.
        if (edit(actions, "spawn " + scenarioWord(m_prefab) + " " + scenarioWord(path) + " " + vectorWords(point)))
            edit(actions, "select " + scenarioWord(path));
    }
    ImGui::SameLine();
    ImGui::BeginDisabled(!selected);
    if (ImGui::Button("Duplicate (Ctrl+D)")) duplicateSelected(actions);
    ImGui::SameLine();
    if (ImGui::Button("Delete (Del)") && selected) edit(actions, "delete " + scenarioWord(selected->path()));
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::TextDisabled("|");
    ImGui::SameLine();
    ImGui::Checkbox("Game's interface", &m_gameInterface);

    // Without a text to edit, the bar shows the editor's reason in place of the file's name.
    const std::string file =
        m_editor.text() ? m_editor.file().filename().string() + (m_editor.unsaved() ? " (unsaved)" : "")
                        : m_editor.unavailable();
    // Takes the place of file name and status while both sides have changes. The player has to
    // choose which to keep: one button drops the edits made here, the other writes them over the
    // file's.
    if (m_watch.changeWaiting()) {
        ImGui::TextColored({1, 0.8f, 0.3f, 1}, "%s changed on disk while the edits here are unsaved:",
                           m_editor.file().filename().string().c_str());
        ImGui::SameLine();
        if (ImGui::SmallButton("Take the file as it is")) m_editor.forgetEdits();
        ImGui::SameLine();
        if (ImGui::SmallButton("Save mine over it")) save(actions);
    } else {
        ImGui::TextDisabled("%s", file.c_str());
        ImGui::SameLine();
        // The status stands until another edit or save replaces it; play or pause is shown only
        // when it has nothing to say.
        if (m_status.empty())
            ImGui::TextDisabled("%s", m_paused ? "paused" : "playing");
        else
            ImGui::TextColored({1, 0.85f, 0.4f, 1}, "%s", m_status.c_str());
    }
    ImGui::End();
}

void EditorMode::drawTree(World& world, PlayerActions& actions) {
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos({screen->Pos.x, screen->Pos.y + barHeight});
    // The tree gives up the height of the faults' panel, which changes after a save, so the two
    // never overlap.
    ImGui::SetNextWindowSize({screen->Size.x * treeShare, screen->Size.y - barHeight - faultsPanelHeight()});
    ImGui::SetNextWindowBgAlpha(1.0f);
    ImGui::Begin("Scene", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings);
    notePanel();
    ImGui::SetNextItemWidth(-1);
    inputTextWithHint("##search", "search names, paths and components", m_search);
    ImGui::BeginChild("objects");
    if (m_search.empty()) {
        // Only objects without a parent are gathered; drawTreeNode reaches the others through
        // their children.
        std::vector<SceneObject*> roots;
        world.forEachObject([&](SceneObject& object) {
            if (!object.parent() && !object.destroyed()) roots.push_back(&object);
        });
        for (SceneObject* root : roots)
            drawTreeNode(*root, actions);
    } else {
        world.forEachObject([&](SceneObject& object) {
            if (object.destroyed()) return;
            const std::string path = object.path();
            if (!contains(path, m_search) && !contains(componentList(object), m_search)) return;
            // ImGui does not show what follows the two hashes but counts it in the widget's
            // identity, so two objects with the same path remain separate rows.
            if (ImGui::Selectable((path + "##" + object.id().text()).c_str(), &object == m_editor.selected()))
                select(actions, &object); // the tree opens to it once the search is cleared
        });
    }
    // Dropped below every object: to the top of the scene.
    ImGui::Dummy(ImGui::GetContentRegionAvail());
    // The dummy item above fills the rest of the panel, because ImGui can take a drop only on an
    // item. The slash in the line stands for the top of the scene.
    if (ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("patrol-object"))
            if (SceneObject* dragged = objectAtPath(world, std::string(static_cast<const char*>(payload->Data))))
                moveAndTellOfOldNames(actions, dragged->path(), "reparent " + scenarioWord(dragged->path()) + " /");
        ImGui::EndDragDropTarget();
    }
    ImGui::EndChild();
    ImGui::End();
}

void EditorMode::drawTreeNode(SceneObject& object, PlayerActions& actions) {
    const SceneEditor::Source* source = m_editor.sourceOf(object);
    SceneObject* selected = m_editor.selected();
    // True for the ancestors of the picked object, which must be open for its row to be drawn at
    // all.
    const bool above = selected && selected != &object && selected->isWithin(object);
    // The rows use the same labels, ##shown and node, so this id is what tells one row's widgets
    // from another's.
    ImGui::PushID(static_cast<int>(object.id().index));
    bool shown = object.activeSelf();
    // An object that the file does not hold cannot be edited, so its box only shows the state.
    ImGui::BeginDisabled(!source);
    if (ImGui::Checkbox("##shown", &shown))
        edit(actions, "set " + scenarioWord(object.path()) + " active " + (shown ? "true" : "false"));
    ImGui::EndDisabled();
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip(shown ? "shown" : "hidden");
    ImGui::SameLine();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (object.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (&object == selected) flags |= ImGuiTreeNodeFlags_Selected;
    // The same condition guards the pop after the node; the two must be changed together or
    // ImGui's style stack goes out of balance.
    if (!object.activeInHierarchy() || !source) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    // Just before its node: the checkbox would take it otherwise.
    if (above && m_reveal) ImGui::SetNextItemOpen(true);
    const bool open = ImGui::TreeNodeEx("node", flags, "%s", object.name().c_str());
    notePlace("tree " + object.path());
    if (!object.activeInHierarchy() || !source) ImGui::PopStyleColor();
    // Ancestors are drawn before this row, so they have already opened under the flag in this same
    // frame. Clearing it here lets the player close branches and scroll away again.
    if (&object == selected && m_reveal) {
        ImGui::SetScrollHereY();
        m_reveal = false;
    }
    // A click on the arrow opens or closes the branch and leaves the selection alone.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) {
        // In sight already: the tree stays still under the pointer, which may go on to drag it.
        m_revealed = &object;
        select(actions, &object);
    }
    if (source && ImGui::BeginDragDropSource()) {
        const std::string path = object.path();
        // ImGui copies the bytes, so the local string may go. The extra byte is the terminating
        // zero, which the receivers rely on when they read the payload as a C string.
        ImGui::SetDragDropPayload("patrol-object", path.c_str(), path.size() + 1);
        ImGui::Text("%s", path.c_str());
        ImGui::EndDragDropSource();
    }
    if (ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("patrol-object")) {
            const std::string dragged(static_cast<const char*>(payload->Data));
            // Let go on the row it came from, the object stays where it is and no line is sent.
            if (dragged != object.path())
                moveAndTellOfOldNames(actions, dragged,
                                      "reparent " + scenarioWord(dragged) + " " + scenarioWord(object.path()));
        }
        ImGui::EndDragDropTarget();
    }
    if (!object.components().empty()) {
        ImGui::SameLine();
        ImGui::TextDisabled("%s", componentList(object).c_str());
    }
    if (open) {
        // The children are copied, since drawing one may send an edit that changes the list being
        // walked.
        const std::vector<SceneObject*> children = object.children();
        for (SceneObject* child : children)
            if (!child->destroyed()) drawTreeNode(*child, actions);
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void EditorMode::drawInspector(World& world, PlayerActions& actions) {
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    const float width = screen->Size.x * inspectorShare;
    ImGui::SetNextWindowPos({screen->Pos.x + screen->Size.x - width, screen->Pos.y + barHeight});
    ImGui::SetNextWindowSize({width, screen->Size.y - barHeight - faultsPanelHeight()});
    ImGui::SetNextWindowBgAlpha(1.0f);
    ImGui::Begin("Inspector", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings);
    notePanel();
    SceneObject* object = m_editor.selected();
    if (!object) {
        ImGui::TextWrapped("Click an object in the view or in the scene tree.");
        // ImGui wants an End for every Begin, on this early return too.
        ImGui::End();
        return;
    }
    const std::string path = object->path();
    const SceneEditor::Source* source = m_editor.sourceOf(*object);
    ImGui::TextWrapped("%s", path.c_str());
    if (!source) {
        ImGui::TextDisabled("made in play: the scene file does not hold it");
    } else if (const JsonText* text = m_editor.text()) {
        // The line shown is that of the object's entry in the file, or 0 when its position is not
        // known.
        const std::optional<JsonText::Position> at = text->position(source->entry);
        ImGui::TextDisabled("%s line %zu%s", m_editor.file().filename().string().c_str(), at ? at->line : 0,
                            source->inside.empty() ? "" : ", through its prefab instance's overrides");
    }
    ImGui::BeginDisabled(!source);
    std::string name = object->name(), tag = object->tag();
    // Acts on Enter, not on each letter, so a half-typed name never reaches the file. Since paths
    // hold the name, a rename also looks for places that still use the old one, which a change of
    // tag does not need.
    if (inputText("name", name, ImGuiInputTextFlags_EnterReturnsTrue) && name != object->name())
        moveAndTellOfOldNames(actions, path, "set " + scenarioWord(path) + " name " + valueWord(name));
    if (inputText("tag", tag, ImGuiInputTextFlags_EnterReturnsTrue) && tag != object->tag())
        edit(actions, "set " + scenarioWord(path) + " tag " + valueWord(tag));
    int layer = object->layer();
    ImGui::InputInt("layer", &layer);
    // The box works on a copy taken afresh each frame; the line goes out once, when the player has
    // finished with the box.
    if (ImGui::IsItemDeactivatedAfterEdit()) edit(actions, "set " + scenarioWord(path) + " layer " + std::to_string(layer));
    bool active = object->activeSelf();
    if (ImGui::Checkbox("shown", &active))
        edit(actions, "set " + scenarioWord(path) + " active " + (active ? "true" : "false"));
    static const char* const verbs[] = {"move", "rotate", "scale"};
    static const char* const labels[] = {"position", "rotation", "scale"};
    for (int i = 0; i < 3; ++i) {
        const auto mode = static_cast<TransformHandle::Mode>(i);
        // While a handle is dragged, its numbers as they go.
        const bool dragged = m_drag && m_drag->object.get() == object && m_drag->handle.mode() == mode;
        // During a drag the file still has the old numbers, so the handle's own value is shown to
        // keep the boxes in step with the view.
        glm::vec3 value = dragged ? m_drag->handle.valueAt(m_pointer) : valueOf(*object, mode);
        ImGui::InputFloat3(labels[i], &value.x, "%g");
        if (ImGui::IsItemDeactivatedAfterEdit())
            edit(actions, std::string(verbs[i]) + " " + scenarioWord(path) + " " + vectorWords(value));
        // The level may have put it elsewhere in play (a car at the level's start): the numbers
        // above are the file's, the handles are where it is.
        if (mode == TransformHandle::Mode::Move && !dragged && glm::distance(value, object->localPosition()) > 0.01f) {
            // To the centimetre, with no "-0.00".
            const glm::vec3 now = glm::round(object->localPosition() * 100.0f) / 100.0f + glm::vec3(0.0f);
            ImGui::TextDisabled("in play now at %.2f %.2f %.2f", now.x, now.y, now.z);
        }
    }
    ImGui::EndDisabled();
    ImGui::Separator();
    ImGui::SetNextItemWidth(-1);
    inputTextWithHint("##fields", "find a field", m_fieldFilter);
    notePlace(fieldFilter);
    std::set<std::string> seen;
    for (Component* component : object->components()) {
        // Edits name a type's first component on the object, as the file's overrides do.
        const bool first = seen.insert(component->type().name()).second;
        // Components of one type have the same header and field names; the address keeps their
        // widgets apart.
        ImGui::PushID(component);
        ImGui::BeginDisabled(!source || !first);
        drawComponent(world, actions, *object, *component);
        ImGui::EndDisabled();
        ImGui::PopID();
    }
    ImGui::End();
}

// The tree, the inspector and the faults' panel all size themselves by this, so together they fill
// the window's height exactly.
float EditorMode::faultsPanelHeight() const {
    return m_faults.empty() ? quietFaultsHeight : faultsHeight;
}

void EditorMode::drawComponent(World& world, PlayerActions& actions, SceneObject& object, Component& component) {
    const ComponentType& type = component.type();
    // While a field is looked for, only the components that have it show.
    const auto& fields = type.fields();
    // The filter is matched against type and field together, so typing Label.te finds the field
    // text of a Label, and a type's name alone brings up all its fields.
    if (!m_fieldFilter.empty() && std::none_of(fields.begin(), fields.end(), [&](const ComponentType::Field& f) {
            return contains(type.name() + "." + f.name, m_fieldFilter);
        }))
        return;
    if (!ImGui::CollapsingHeader(type.name().c_str(), ImGuiTreeNodeFlags_DefaultOpen)) return;
    const std::string path = object.path();
    bool enabled = component.enabled();
    if (ImGui::Checkbox("enabled", &enabled))
        edit(actions, "set " + scenarioWord(path) + " " + type.name() + ".enabled " + (enabled ? "true" : "false"));
    for (const ComponentType::Field& field : type.fields()) {
        if (!m_fieldFilter.empty() && !contains(type.name() + "." + field.name, m_fieldFilter)) continue;
        const nlohmann::json value = field.write(component);
        const std::string site = type.name() + "." + field.name;
        // Set by a click on a fault: both the object and the field must match, so the same field
        // on another object stays plain.
        const bool highlighted = &object == m_highlightOf && site == m_highlightField;
        if (highlighted) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 220, 80, 255));
        nlohmann::json changed;
        ImGui::PushID(field.name.c_str());
        const bool edited = drawValue(world, field.name, field.typeName, field.name, value, changed);
        ImGui::PopID();
        if (highlighted) {
            ImGui::PopStyleColor();
            // The scroll happens once. Were the flag left set, each frame would drag the panel
            // back to this field.
            if (std::exchange(m_scrollToField, false)) ImGui::SetScrollHereY();
        }
        if (ImGui::IsItemHovered() && field.range)
            ImGui::SetTooltip("%s, %g to %g", field.typeName.c_str(), field.range->lowest, field.range->highest);
        notePlace(site);
        // The line carries the field's whole new value: removing one element of a list sends the
        // complete list without it.
        if (edited) edit(actions, "set " + scenarioWord(path) + " " + site + " " + valueWord(changed));
    }
}

// Draws a widget chosen by the kind of the JSON value and the words of its type name, and calls
// itself for elements and members. It returns true in the frame a change is finished, with changed
// holding the full new value at this level. The order of the tests matters: integers before other
// numbers, vectors before lists, references before plain text.
bool EditorMode::drawValue(World& world, const std::string& label, const std::string& typeName,
                           const std::string& fieldName, const nlohmann::json& value, nlohmann::json& changed,
                           int depth) {
    const bool reference = typeName.find("reference") != std::string::npos;
    if (value.is_boolean()) {
        bool flag = value.get<bool>();
        if (!ImGui::Checkbox(label.c_str(), &flag)) return false;
        changed = flag;
        return true;
    }
    // A whole number is not enough: a field of fractions may hold 3 at the moment, and an integer
    // box would then refuse 3.5. The type's name decides.
    if (value.is_number_integer() && typeName.find("integer") != std::string::npos) {
        int number = value.get<int>();
        ImGui::InputInt(label.c_str(), &number);
        if (!ImGui::IsItemDeactivatedAfterEdit()) return false;
        changed = number;
        return true;
    }
    if (value.is_number()) {
        float number = value.get<float>();
        ImGui::InputFloat(label.c_str(), &number, 0, 0, "%g");
        if (!ImGui::IsItemDeactivatedAfterEdit()) return false;
        changed = number;
        return true;
    }
    // A vector and a short list of numbers look the same in JSON; only the type's name tells them
    // apart. A vector keeps its length, while a list can grow and shrink.
    const bool vector = value.is_array() && (value.size() == 2 || value.size() == 3) &&
                        std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_number(); }) &&
                        typeName.find("vector") != std::string::npos;
    if (vector) {
        float v[3] = {};
        for (std::size_t i = 0; i < value.size(); ++i)
            v[i] = value[i].get<float>();
        if (value.size() == 2)
            ImGui::InputFloat2(label.c_str(), v, "%g");
        else
            ImGui::InputFloat3(label.c_str(), v, "%g");
        if (!ImGui::IsItemDeactivatedAfterEdit()) return false;
        changed = nlohmann::json::array();
        for (std::size_t i = 0; i < value.size(); ++i)
            changed.push_back(v[i]);
        return true;
    }
    // An unset reference is null, so null is accepted here with the texts, shown as none, and can
    // be chosen again to clear the reference.
    if (reference && (value.is_null() || value.is_string())) {
        // A reference: picked from the objects of the scene, or dropped here from the tree.
        const std::string current = value.is_string() ? value.get<std::string>() : "none";
        bool picked = false;
        if (ImGui::BeginCombo(label.c_str(), current.c_str())) {
            if (ImGui::Selectable("none", value.is_null())) {
                changed = nullptr;
                picked = true;
            }
            // The prefix is 15 characters long: reference to a Label leaves Label, and only
            // objects with that component are listed. Any other wording leaves an empty text and
            // lists every object the file holds.
            const std::string wanted = typeName.rfind("reference to a ", 0) == 0 ? typeName.substr(15) : "";
            world.forEachObject([&](SceneObject& candidate) {
                // An object made in play is left out, as the file could not name it after a
                // reload.
                if (candidate.destroyed() || !m_editor.sourceOf(candidate)) return;
                if (!wanted.empty()) {
                    const auto& components = candidate.components();
                    if (std::none_of(components.begin(), components.end(),
                                     [&](const Component* c) { return c->type().name() == wanted; }))
                        return;
                }
                const std::string candidatePath = candidate.path();
                if (ImGui::Selectable((candidatePath + "##" + candidate.id().text()).c_str(), candidatePath == current)) {
                    changed = candidatePath;
                    picked = true;
                }
            });
            ImGui::EndCombo();
        }
        if (ImGui::BeginDragDropTarget()) {
            if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("patrol-object")) {
                changed = std::string(static_cast<const char*>(payload->Data));
                picked = true;
            }
            ImGui::EndDragDropTarget();
        }
        return picked;
    }
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        if (colourField(fieldName)) {
            const glm::vec4 rgba = m_looks.colour(text).rgba;
            ImGui::ColorButton(("##swatch" + label).c_str(), {rgba.r, rgba.g, rgba.b, rgba.a},
                               ImGuiColorEditFlags_NoTooltip, {ImGui::GetFrameHeight(), ImGui::GetFrameHeight()});
            ImGui::SameLine();
            bool picked = false;
            if (ImGui::BeginCombo(label.c_str(), text.c_str())) {
                // Colours are chosen from the known names, not typed, so a misspelt name cannot be
                // entered here.
                for (const std::string& colour : m_colours) {
                    const glm::vec4 c = m_looks.colour(colour).rgba;
                    ImGui::ColorButton(("##" + colour).c_str(), {c.r, c.g, c.b, c.a}, ImGuiColorEditFlags_NoTooltip);
                    ImGui::SameLine();
                    if (ImGui::Selectable(colour.c_str(), colour == text)) {
                        changed = colour;
                        picked = true;
                    }
                }
                ImGui::EndCombo();
            }
            return picked;
        }
        // Enter on an unchanged text is no edit.
        if (inputText(label.c_str(), text, ImGuiInputTextFlags_EnterReturnsTrue) &&
            text != value.get<std::string>()) {
            changed = text;
            return true;
        }
        return false;
    }
    if (value.is_array()) {
        // Elements with their own widgets, each removable, and one more added like the last.
        const std::string element = typeName.rfind("array of ", 0) == 0 ? typeName.substr(9) : typeName;
        bool edited = false;
        // Changes are made on a copy; the widgets go on showing the present value until the line
        // has been carried out and the field is read again.
        nlohmann::json next = value;
        // A field's own list opens at first unless it is long (a mesh's hundreds of points).
        const bool openAtFirst = depth == 0 && value.size() <= longestOpenList;
        if (ImGui::TreeNodeEx(label.c_str(), openAtFirst ? ImGuiTreeNodeFlags_DefaultOpen : 0, "%s (%zu)",
                              label.c_str(), value.size())) {
            for (std::size_t i = 0; i < value.size(); ++i) {
                ImGui::PushID(static_cast<int>(i));
                if (ImGui::SmallButton("x")) {
                    // Removing an element shifts the later ones in next but not in value. The test
                    // of edited below therefore skips the widgets of this and the later elements
                    // for the rest of the frame, so an index means the same in both.
                    next.erase(i);
                    edited = true;
                }
                ImGui::SameLine();
                nlohmann::json item;
                if (!edited && drawValue(world, "[" + std::to_string(i) + "]", element, fieldName, value[i], item,
                                         depth + 1)) {
                    next[i] = item;
                    edited = true;
                }
                ImGui::PopID();
            }
            if (ImGui::SmallButton("+ add")) {
                // A new element repeats the last one, usually the closest start. An empty list has
                // none to copy, so the type's name gives the start: null for a reference, 0 for a
                // number, otherwise an empty text.
                next.push_back(value.empty() ? (element.find("reference") != std::string::npos ? nlohmann::json(nullptr)
                                                : element.find("number") != std::string::npos   ? nlohmann::json(0)
                                                                                                : nlohmann::json(""))
                                             : value.back());
                edited = true;
            }
            ImGui::TreePop();
        }
        if (edited) changed = next;
        return edited;
    }
    if (value.is_object()) {
        bool edited = false;
        nlohmann::json next = value;
        if (ImGui::TreeNode(label.c_str())) {
            for (const auto& [key, item] : value.items()) {
                nlohmann::json member;
                ImGui::PushID(key.c_str());
                // Members come without a type name. Only target is known to be a reference; for
                // the rest the JSON kind alone picks the widget, so a whole number gets the box
                // for fractions.
                if (drawValue(world, key, key == "target" ? "object reference" : "", key, item, member, depth + 1)) {
                    next[key] = member;
                    edited = true;
                }
                ImGui::PopID();
            }
            ImGui::TreePop();
        }
        if (edited) changed = next;
        return edited;
    }
    // Reached by what has no widget, such as a null that is not a reference; it is shown but
    // cannot be changed.
    ImGui::TextDisabled("%s: %s", label.c_str(), value.dump().c_str());
    return false;
}

void EditorMode::drawFaults(World& world, PlayerActions& actions) {
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos({screen->Pos.x, screen->Pos.y + screen->Size.y - faultsPanelHeight()});
    ImGui::SetNextWindowSize({screen->Size.x, faultsPanelHeight()});
    ImGui::SetNextWindowBgAlpha(1.0f);
    ImGui::Begin("patrol check", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                     (m_faults.empty() ? ImGuiWindowFlags_NoTitleBar : 0));
    notePanel();
    if (m_faults.empty()) ImGui::TextDisabled("A save runs patrol check; its faults are listed here, a click picks the object.");
    // Two steps up from the scene's file: content/scenes/Gameplay.json gives content/. The empty
    // part at the end adds the separator, so what is left of a fault starts with scenes and not
    // with a slash.
    const std::string contentFolder = (m_editor.file().parent_path().parent_path() / "").string();
    const SceneObject* picked = m_editor.selected();
    for (std::size_t i = 0; i < m_faults.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        // Its file named from the content folder ("scenes/Gameplay.json:1260:28: ..."), so that the
        // panel's width goes to what is wrong.
        std::string shown = m_faults[i];
        if (shown.rfind(contentFolder, 0) == 0) shown.erase(0, contentFolder.size());
        // Marks every fault of the object whose fault was clicked, for as long as it stays picked.
        // Picking another object removes the marks.
        const bool marked = picked && picked == m_highlightOf && faultSite(m_faults[i]).first == picked->path();
        const bool clicked = ImGui::Selectable(shown.c_str(), marked);
        notePlace("fault " + std::to_string(i));
        if (clicked) {
            const auto [objectPath, site] = faultSite(m_faults[i]);
            // The list dates from the last save, so its object may have been deleted or renamed
            // since; a click then does nothing.
            if (SceneObject* object = objectAtPath(world, objectPath)) {
                select(actions, object);
                m_highlightField = site;
                m_highlightOf = object;
                // Used up by drawComponent when it next draws the highlighted field.
                m_scrollToField = true;
            }
        }
        ImGui::PopID();
    }
    ImGui::End();
}

void EditorMode::drawOverView() {
    SceneObject* selected = m_open ? m_editor.selected() : nullptr;
    if (!selected) return;
    // The background list lies beneath all ImGui windows, so outlines and handles pass under the
    // panels.
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    auto line = [&](glm::vec3 a, glm::vec3 b, ImU32 colour) {
        const std::optional<glm::vec2> from = m_lastView.project(a), to = m_lastView.project(b);
        // A segment is left out when either end has no place on the screen, instead of being drawn
        // to a made-up point.
        if (from && to) draw->AddLine(im(*from), im(*to), colour, 2.0f);
    };
    // The outline: every solid of the object and of what it holds, its trigger volumes too.
    std::vector<const SceneObject*> open{selected};
    // Goes through the picked object and everything below it, so picking a car outlines its wheels
    // as well.
    while (!open.empty()) {
        const SceneObject* object = open.back();
        open.pop_back();
        for (const SceneObject* child : object->children())
            open.push_back(child);
        for (const DrawnSolid& solid : drawnSolids(*object, m_looks, true)) {
            // This matrix takes a box with sides of 1 around the origin to the solid's place, turn
            // and size, so the shapes below are drawn between -0.5 and 0.5.
            const glm::mat4 placement = boxAround(solid);
            const ImU32 colour = !object->activeInHierarchy() ? hiddenColour
                                 : solid.trigger              ? triggerColour
                                                              : outlineColour;
            auto at = [&](float x, float y, float z) { return glm::vec3(placement * glm::vec4(x, y, z, 1.0f)); };
            // Three rings, one around each axis, of 24 segments of 15 degrees. With axis 0 the
            // ring lies in the y-z plane, as the remainders pick the other two coordinates.
            if (solid.kind == DrawnSolid::Kind::Sphere) {
                constexpr int segments = 24;
                for (int axis = 0; axis < 3; ++axis)
                    for (int k = 0; k < segments; ++k) {
                        auto ring = [&](int n) {
                            const float angle = glm::two_pi<float>() * static_cast<float>(n) / segments;
                            glm::vec3 p(0.0f);
                            p[(axis + 1) % 3] = 0.5f * std::cos(angle);
                            p[(axis + 2) % 3] = 0.5f * std::sin(angle);
                            return at(p.x, p.y, p.z);
                        };
                        line(ring(k), ring(k + 1), colour);
                    }
                continue;
            }
            for (int edge = 0; edge < 12; ++edge) {
                // The 12 edges are 4 along each axis, and the two bits of a choose the corner they
                // stand on. Edge 6 has axis 1 and a = 2: it runs along y at z = -0.5 and x = 0.5.
                const int axis = edge / 4, a = edge % 4;
                glm::vec3 from(0.0f), to(0.0f);
                from[axis] = -0.5f;
                to[axis] = 0.5f;
                from[(axis + 1) % 3] = to[(axis + 1) % 3] = (a & 1) ? 0.5f : -0.5f;
                from[(axis + 2) % 3] = to[(axis + 2) % 3] = (a & 2) ? 0.5f : -0.5f;
                line(at(from.x, from.y, from.z), at(to.x, to.y, to.z), colour);
            }
        }
    }
    // Without a source there is nowhere to write a change, so the object gets its outline but no
    // handles.
    if (!m_editor.sourceOf(*selected)) return;
    // The handles of the mode, the one under the pointer or held in yellow.
    const glm::vec3 value = m_drag ? m_drag->handle.startValue() : valueOf(*selected, m_mode);
    // During a drag the handle's own mode counts, so pressing 1, 2 or 3 meanwhile changes what is
    // drawn only after the release.
    const TransformHandle::Mode mode = m_drag ? m_drag->handle.mode() : m_mode;
    // A held axis stays lit even when the pointer has moved away from its line.
    const std::optional<int> hovered =
        m_drag ? std::optional<int>(m_drag->handle.axis())
               : TransformHandle::axisAt(mode, *selected, value, m_lastView, m_pointer);
    const auto lines = TransformHandle::lines(mode, *selected, m_drag ? valueOf(*selected, mode) : value, m_lastView);
    for (int axis = 0; axis < 3; ++axis) {
        const auto& points = lines[static_cast<std::size_t>(axis)];
        const ImU32 colour = hovered == axis ? grabbedColour : axisColours[axis];
        // Written as k + 1 < size because size - 1 would wrap round to a huge number for an axis
        // without points.
        for (std::size_t k = 0; k + 1 < points.size(); ++k)
            draw->AddLine(im(points[k]), im(points[k + 1]), colour, 3.0f);
        // A straight axis gets a grip at its far end: a square 10 pixels wide for scaling, a disc
        // for moving. Rotation gets none, nor does an axis that did not come out as two points.
        if (mode != TransformHandle::Mode::Rotate && points.size() == 2) {
            if (mode == TransformHandle::Mode::Scale)
                draw->AddRectFilled(im(points[1] - 5.0f), im(points[1] + 5.0f), colour);
            else
                draw->AddCircleFilled(im(points[1]), 6.0f, colour);
        }
    }
}

} // namespace patrol
