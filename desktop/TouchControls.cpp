/*
 * Lays out on-screen touch controls and finds the one a touch works. Constant tables give each
 * control's place and size in canvas units. TouchControls::lay picks the tables for the set and
 * controller type, scales them to pixels, and moves a control whose place is blocked. The result
 * is a list in laying order, which the lookups search from the front, so that order decides both
 * who gets a contested place and who gets a contested touch.
 */
#include "desktop/TouchControls.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace patrol {

namespace {

using Kind = TouchControl::Kind;

// A control's own place: its rectangle in canvas units from the screen's bottom-left corner (on
// the left half) or bottom-right corner (on the right half), y upwards from the bottom edge.
struct Home {
    Kind kind;
    bool right;
    glm::vec2 offset, size;
};

constexpr Home drivingLeft[] = {
    {Kind::SteerLeft, false, {40, 40}, {150, 150}},
    {Kind::SteerRight, false, {210, 40}, {150, 150}},
};
constexpr Home drivingWheel = {Kind::Wheel, false, {50, 50}, {300, 300}};
constexpr Home drivingTilt = {Kind::TiltGauge, false, {40, 50}, {320, 60}};
constexpr Home pedals[] = {
    {Kind::Accelerator, true, {40, 40}, {150, 210}},
    {Kind::Brake, true, {210, 40}, {150, 150}},
};
constexpr Home onFoot[] = {
    {Kind::MoveStick, false, {60, 50}, {280, 280}},
    {Kind::Fire, true, {40, 40}, {160, 160}},
    {Kind::Jump, true, {220, 40}, {130, 100}},
    {Kind::Crouch, true, {220, 160}, {130, 100}},
    {Kind::Use, true, {40, 220}, {160, 100}},
    {Kind::Camera, true, {220, 280}, {130, 100}},
};

// Smaller steps find closer places but cost more tries: at one pixel a unit, a 1280 x 720 screen
// gives 32 steps in by 36 up, 1152 places.
constexpr float searchStep = 20.0f; // canvas units between the places tried

// The comparisons are strict, so rectangles that merely share an edge do not overlap.
bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

} // namespace

bool TouchControl::reaches(glm::vec2 point) const {
    if (kind == Kind::TiltGauge) return false;
    // At one pixel a unit the 280 wide stick has a radius of 140 and takes touches up to 182 from
    // its centre, beyond its own rectangle.
    if (round()) return glm::length(point - centre()) < radius() * 1.3f;
    return rect.contains(point);
}

std::string_view TouchControl::caption() const {
    switch (kind) {
    case Kind::SteerLeft:
        return "<";
    case Kind::SteerRight:
        return ">";
    case Kind::Accelerator:
        return "GO";
    case Kind::Brake:
        return "BRAKE";
    case Kind::Fire:
        return "FIRE";
    case Kind::Use:
        return "USE";
    case Kind::Jump:
        return "JUMP";
    case Kind::Crouch:
        return "CROUCH";
    case Kind::Camera:
        return "VIEW";
    default:
        return {};
    }
}

TouchControls TouchControls::lay(Set set, MobileControllerType type, glm::vec2 screen,
                                 const std::vector<ScreenRect>& taken) {
    TouchControls laid;
    laid.m_set = set;
    laid.m_type = type;
    std::vector<Home> homes;
    if (set == Set::Driving) {
        if (type == MobileControllerType::TouchScreen) homes.assign(std::begin(drivingLeft), std::end(drivingLeft));
        if (type == MobileControllerType::SteeringWheel) homes.push_back(drivingWheel);
        if (type == MobileControllerType::Gyro) homes.push_back(drivingTilt);
        homes.insert(homes.end(), std::begin(pedals), std::end(pedals));
    } else if (set == Set::OnFoot) {
        homes.assign(std::begin(onFoot), std::end(onFoot));
    }
    // The set and type are already stored, so an empty layout still reports them. The negated test
    // also turns away a screen whose size is not a number.
    if (homes.empty() || !(screen.x > 0.0f && screen.y > 0.0f)) return laid;

    const float unit = screenUnit(screen);
    // The places tried, nearest first: moved up the screen and in towards its middle.
    std::vector<glm::vec2> shifts;
    for (float up = 0.0f; up * unit < screen.y; up += searchStep)
        for (float in = 0.0f; in * unit < screen.x * 0.5f; in += searchStep)
            shifts.push_back({in, up});
    // The unshifted place has length 0 and so comes first. Being stable, the sort keeps the
    // pushing order among equals: 20 in is tried before 20 up.
    std::stable_sort(shifts.begin(), shifts.end(),
                     [](glm::vec2 a, glm::vec2 b) { return glm::dot(a, a) < glm::dot(b, b); });

    for (const Home& home : homes) {
        for (const glm::vec2 shift : shifts) {
            const glm::vec2 size = home.size * unit;
            // On a 1280 x 720 screen at one pixel a unit, the unshifted accelerator has x = 1280 -
            // 40 - 150 = 1090 and y = 720 - 40 - 210 = 470, its top-left corner, as pixel y runs
            // downwards.
            const float x = home.right ? screen.x - (home.offset.x + shift.x) * unit - size.x
                                       : (home.offset.x + shift.x) * unit;
            const float y = screen.y - (home.offset.y + shift.y) * unit - size.y;
            const ScreenRect rect{{x, y}, {x + size.x, y + size.y}};
            if (rect.min.x < 0.0f || rect.min.y < 0.0f || rect.max.x > screen.x || rect.max.y > screen.y) continue;
            const auto inTheWay = [&rect](const ScreenRect& other) { return overlaps(rect, other); };
            if (std::any_of(taken.begin(), taken.end(), inTheWay)) continue;
            if (std::any_of(laid.m_controls.begin(), laid.m_controls.end(),
                            [&](const TouchControl& placed) { return overlaps(rect, placed.rect); }))
                continue;
            // The first place that passes is the nearest, and later controls must then keep clear
            // of it.
            laid.m_controls.push_back({home.kind, rect});
            break;
        }
    }
    return laid;
}

const TouchControl* TouchControls::at(glm::vec2 point) const {
    // Layout keeps only rectangles apart, so a round control's wider reach can cover a neighbour's
    // edge; the one laid first takes the touch.
    for (const TouchControl& control : m_controls)
        if (control.reaches(point)) return &control;
    return nullptr;
}

const TouchControl* TouchControls::find(TouchControl::Kind kind) const {
    for (const TouchControl& control : m_controls)
        if (control.kind == kind) return &control;
    return nullptr;
}

} // namespace patrol
