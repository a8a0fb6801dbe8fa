#pragma once

#include <deque>
#include <glm/vec2.hpp>
#include <string>

namespace patrol {

// The window's mouse, keys and text for the editor's panels (Dear ImGui), which read their input once
// a frame. Events are handed over in their order, at most one change of each button and key a frame,
// and the pointer stays put in a frame in which a button changes, so that a click made within one
// frame (as a quick click, or a test's, is) still reaches a widget as a press and then a release.
class PanelInput {
public:
    PanelInput();

    void moveTo(glm::vec2 pixel);
    void button(int button, bool down); // 0 left, 1 right, 2 middle
    // `code` is the key's SDL scancode; the modifiers as the event has them.
    void key(int code, bool down, bool ctrl, bool shift, bool alt);
    void text(const std::string& utf8);
    void wheel(float notches);
    // Before each frame of the panels: what they may see of the events so far.
    void feed();

private:
    struct Event {
        enum class Kind { Move, Button, Key, Text, Wheel } kind = Kind::Move;
        glm::vec2 at{0.0f};
        int code = 0;
        bool down = false, ctrl = false, shift = false, alt = false;
        std::string text;
        float notches = 0;
    };
    std::deque<Event> m_events;
};

} // namespace patrol
