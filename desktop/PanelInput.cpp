/*
 * Queues pointer, key, text and wheel events and copies them into Dear ImGui's ImGuiIO a frame's
 * worth at a time. The adding methods only append to m_events; feed() replays the queue until it
 * meets an event that has to wait, and leaves that one and everything behind it for the next call.
 * A Dear ImGui context has to be current before a PanelInput is constructed, and feed() belongs
 * before ImGui::NewFrame().
 */
#include "desktop/PanelInput.h"

#include <SDL.h>
#include <imgui.h>
#include <set>
#include <utility>

namespace patrol {

namespace {

// Dear ImGui's keys by the scancodes the window's events carry.
constexpr std::pair<ImGuiKey_, int> keyMap[] = {
    {ImGuiKey_Tab, SDL_SCANCODE_TAB},           {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
    {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},  {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
    {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},    {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
    {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
    {ImGuiKey_End, SDL_SCANCODE_END},           {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
    {ImGuiKey_Delete, SDL_SCANCODE_DELETE},     {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
    {ImGuiKey_Space, SDL_SCANCODE_SPACE},       {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
    {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},     {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
    {ImGuiKey_A, SDL_SCANCODE_A},               {ImGuiKey_C, SDL_SCANCODE_C},
    {ImGuiKey_V, SDL_SCANCODE_V},               {ImGuiKey_X, SDL_SCANCODE_X},
    {ImGuiKey_Y, SDL_SCANCODE_Y},               {ImGuiKey_Z, SDL_SCANCODE_Z},
};
// Bounds for the codes that feed() uses as indexes into io.MouseDown and io.KeysDown; button() and
// key() drop anything outside them before it is queued.
constexpr int mouseButtons = 5, keyCodes = 512;

} // namespace

PanelInput::PanelInput() {
    ImGuiIO& io = ImGui::GetIO();
    for (const auto& [key, scancode] : keyMap)
        io.KeyMap[key] = scancode;
}

void PanelInput::moveTo(glm::vec2 pixel) {
    Event event;
    event.kind = Event::Kind::Move;
    event.at = pixel;
    m_events.push_back(event);
}

void PanelInput::button(int button, bool down) {
    if (button < 0 || button >= mouseButtons) return;
    Event event;
    event.kind = Event::Kind::Button;
    event.code = button;
    event.down = down;
    m_events.push_back(event);
}

// The modifiers travel with the event, because a key may be fed some frames after it was pressed,
// when Ctrl may already be up again.
void PanelInput::key(int code, bool down, bool ctrl, bool shift, bool alt) {
    if (code < 0 || code >= keyCodes) return;
    Event event;
    event.kind = Event::Kind::Key;
    event.code = code;
    event.down = down;
    event.ctrl = ctrl;
    event.shift = shift;
    event.alt = alt;
    m_events.push_back(event);
}

void PanelInput::text(const std::string& utf8) {
    Event event;
    event.kind = Event::Kind::Text;
    event.text = utf8;
    m_events.push_back(event);
}

void PanelInput::wheel(float notches) {
    Event event;
    event.kind = Event::Kind::Wheel;
    event.notches = notches;
    m_events.push_back(event);
}

// A click queued whole takes two calls: the first sets MouseDown and returns at the release, the
// second starts with that release.
void PanelInput::feed() {
    ImGuiIO& io = ImGui::GetIO();
    std::set<int> buttons, keys;
    while (!m_events.empty()) {
        const Event& event = m_events.front();
        switch (event.kind) {
        case Event::Kind::Move:
            // Moves ahead of a button change still apply in this frame, so the press lands where
            // the pointer had got to.
            if (!buttons.empty()) return;
            io.MousePos = {event.at.x, event.at.y};
            break;
        case Event::Kind::Button:
            if (!buttons.insert(event.code).second) return;
            io.MouseDown[event.code] = event.down;
            break;
        case Event::Kind::Key:
            if (!keys.insert(event.code).second) return;
            io.KeysDown[event.code] = event.down;
            io.KeyCtrl = event.ctrl;
            io.KeyShift = event.shift;
            io.KeyAlt = event.alt;
            break;
        case Event::Kind::Text:
            io.AddInputCharactersUTF8(event.text.c_str());
            break;
        case Event::Kind::Wheel:
            io.MouseWheel += event.notches;
            break;
        }
        // Reached only by events that were applied; the early returns above leave theirs at the
        // front.
        m_events.pop_front();
    }
}

} // namespace patrol
