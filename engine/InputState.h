#pragma once

#include "engine/BetweenFrames.h"
#include "platform/services/Input.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace patrol {

// The controls a host feeds to its world: the window from its keys, pads and touches, a scenario
// from its commands. Values set between frames are what the next frame reads; a button's press or
// release is seen by exactly the frame after it changed, and a tap that went down and up between
// two frames is held for one frame. Axes hold until set again, but for the
// per-frame ones ("Mouse X", "Mouse Y", "Mouse Scroll Wheel"), which count what happened since the
// last frame and are 0 again after it.
class InputState final : public Input, public BetweenFrames {
public:
    InputState() = default;
    // The controls seen lately point into this one's own table.
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;

    void setAxis(std::string_view name, float value);
    void setHeld(std::string_view button, bool held);

    float axis(std::string_view name) const override;
    bool held(std::string_view button) const override;
    bool pressed(std::string_view button) const override;
    bool released(std::string_view button) const override;

    // Whether the frame last run read this control, and whether any frame has: the game reads only
    // the controls it has a use for at the moment (the car's at the wheel, the officer's on foot), so
    // a host feeds those, shows their touch controls and hints their keys the first time.
    bool readLastFrame(std::string_view name) const;
    bool everRead(std::string_view name) const;

    void beforeFrame() override;

private:
    struct Button {
        bool set = false;      // as the host left it
        bool wentDown = false; // the host pressed it since the last frame
        bool held = false;     // as this frame reads it
        bool was = false;      // as the frame before read it
    };
    struct Axis {
        float set = 0;  // accumulated or held since the last frame
        float read = 0; // as this frame reads it
    };
    // Everything about one name, so that a read looks it up once: the game reads some forty controls
    // a frame.
    struct Control {
        Axis axis;
        Button button;
        bool perFrame = false;      // an axis that counts what happened since the last frame
        std::uint64_t lastRead = 0; // the number of the frame (counted by `beforeFrame`), 0 never
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };
    using Controls = std::unordered_map<std::string, Control, NameHash, std::equal_to<>>;
    // A control found lately through a name held at `text`: the game names its controls by
    // constants, so most reads come back to the same text and skip the hashing. The entry's own
    // name is compared as well, since other text may come to lie where a name was.
    struct Seen {
        const char* text = nullptr;
        Controls::value_type* entry = nullptr;
    };
    static constexpr std::size_t seenSlots = 64;

    Control& control(std::string_view name) const;
    // The control, noted as read by this frame.
    const Control& read(std::string_view name) const;

    mutable Controls m_controls; // never erased from, so its entries stay where they are
    mutable std::array<Seen, seenSlots> m_seen{};
    std::uint64_t m_frame = 0;
};

} // namespace patrol
