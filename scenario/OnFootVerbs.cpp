// The officer's on-foot controls as a player works them (looking, aiming, firing, leaning, the
// stances, jumping, using, the camera toggle and the scroll wheel), fed to the same input service
// a window feeds; and the checks of the on-foot camera's view and of the first-person kit's values.

#include "camera/CameraControl.h"
#include "engine/HeadlessHost.h"
#include "engine/InputState.h"
#include "engine/World.h"
#include "kits/firstperson/Aiming.h"
#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerController.h"
#include "kits/firstperson/PlayerControls.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/Weapon.h"
#include "kits/firstperson/WeaponHolder.h"
#include "platform/math/Angles.h"
#include "scenario/Scenario.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <variant>

namespace patrol {

namespace {

using Names = PlayerControls::Names;

InputState& input(ScenarioContext& context) {
    return context.headless().input();
}

// ---- commands -----------------------------------------------------------------------------------

// Each command sets the controls the next frame reads, as `press` and `hold` do; it steps no frame.

// `crouch`, `prone`, `jump`, `use`, `camera tap`: a tap of the button, seen down by the next frame
// and up by the one after.
struct Tap {
    std::string_view button;

    static Tap parse(ScenarioArguments&, std::string_view button) { return {button}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        input(context).setHeld(button, true);
        input(context).setHeld(button, false);
        return ScenarioOutcome::done();
    }
};

// `aim on|off`, `sprint on|off`: the button held down or let go.
struct Hold {
    std::string_view button;
    bool held;

    static Hold parse(ScenarioArguments& arguments, std::string_view button) {
        return {button, arguments.boolean("on or off")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        input(context).setHeld(button, held);
        return ScenarioOutcome::done();
    }
};

// `button NAME down|up`: any of the officer's buttons by its name going down or up, as a session
// recorded in the window writes them.
struct NamedButton {
    std::string button;
    bool held;

    static NamedButton parse(ScenarioArguments& arguments) {
        std::string button = arguments.text("a button's name");
        return {std::move(button), arguments.choice("down or up", {"down", "up"}) == 0};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        input(context).setHeld(button, held);
        return ScenarioOutcome::done();
    }
};

// `fire` taps the trigger; `fire for 1s` holds it that long (stepping those frames), then lets go.
struct Fire {
    std::optional<ScenarioDuration> duration;

    static Fire parse(ScenarioArguments& arguments) {
        Fire fire;
        if (std::optional<ScenarioArguments> tail = arguments.splitAtLast("for")) {
            fire.duration = tail->duration("how long to hold the trigger");
            if (!tail->finish()) arguments.fail(tail->error());
        }
        arguments.finish();
        return fire;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        input(context).setHeld(Names::fire, true);
        if (duration) context.step(context.frames(*duration));
        input(context).setHeld(Names::fire, false);
        return ScenarioOutcome::done();
    }
};

// `lean left|right|none`: the lean held to one side until told otherwise.
struct Lean {
    int side; // -1 left, 1 right, 0 upright

    static Lean parse(ScenarioArguments& arguments) {
        return {static_cast<int>(arguments.choice("a side", {"left", "none", "right"})) - 1};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        input(context).setHeld(Names::leanLeft, side < 0);
        input(context).setHeld(Names::leanRight, side > 0);
        return ScenarioOutcome::done();
    }
};

// `look RIGHT UP`: turns the view by degrees in the next frame, as a drag or a mouse would.
struct Look {
    float right;
    float up;

    static Look parse(ScenarioArguments& arguments) {
        const double right = arguments.number("degrees to the right");
        const double up = arguments.number("degrees up");
        if (arguments.ok() && !(std::isfinite(right) && std::isfinite(up)))
            arguments.fail("the look's angles must be finite");
        return {static_cast<float>(right), static_cast<float>(up)};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        input(context).setAxis(Names::lookSideways, right);
        input(context).setAxis(Names::lookUp, up);
        return ScenarioOutcome::done();
    }
};

// `scroll N`: the wheel turned by N notches (positive away from the player) in the next frame.
struct Scroll {
    float notches;

    static Scroll parse(ScenarioArguments& arguments) {
        const double notches = arguments.number("notches of the scroll wheel");
        if (arguments.ok() && !(std::fabs(notches) <= 100.0))
            arguments.fail("scroll at most 100 notches at once");
        return {static_cast<float>(notches)};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        input(context).setAxis(Names::scrollWheel, notches);
        return ScenarioOutcome::done();
    }
};

// `camera tap|hold|release`: the camera toggle button tapped, or held down until released.
struct CameraToggle {
    enum class Action { Tap, Hold, Release } action;

    static CameraToggle parse(ScenarioArguments& arguments) {
        return {static_cast<Action>(arguments.choice("tap, hold or release", {"tap", "hold", "release"}))};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        if (action == Action::Tap) return Tap{Names::toggleCamera}.run(context);
        return Hold{Names::toggleCamera, action == Action::Hold}.run(context);
    }
};

// ---- checks -------------------------------------------------------------------------------------

// A number as a check states it: about a value, or below or above one. Angles are about one another
// the short way round (179.9 is about -180).
struct Compared {
    enum class How { About, Below, Above } how = How::About;
    double value = 0;
    double tolerance = 0;
    bool angle = false;

    static Compared parse(ScenarioArguments& arguments, std::string_view what, double tolerance,
                          bool angle = false) {
        Compared compared;
        compared.tolerance = tolerance;
        compared.angle = angle;
        if (const ScenarioToken* next = arguments.peek(); next && !next->quoted) {
            if (next->text == "below") compared.how = How::Below;
            if (next->text == "above") compared.how = How::Above;
            if (compared.how != How::About) arguments.word("below or above");
        }
        compared.value = arguments.number(what);
        if (arguments.ok() && !std::isfinite(compared.value))
            arguments.fail(std::string(what) + " must be finite");
        return compared;
    }
    bool holds(double actual) const {
        if (how == How::Below) return actual < value;
        if (how == How::Above) return actual > value;
        const double apart = actual - value;
        return std::fabs(angle ? signedAngle(static_cast<float>(apart)) : apart) <= tolerance;
    }
    std::string describe(std::string_view unit) const {
        const std::string number = shortestText(static_cast<float>(value)) + std::string(unit);
        if (how == How::Below) return "below " + number;
        if (how == How::Above) return "above " + number;
        return number;
    }
};

std::string rounded(double value, std::string_view unit) {
    return shortestText(static_cast<float>(std::round(value * 1000.0) / 1000.0)) + std::string(unit);
}

// `view PATH first|third|switching`: what the on-foot camera on the object (or below it) shows.
struct ViewCheck {
    enum class View { First, Third, Switching };
    std::string path;
    View view;

    static const char* name(View view) {
        return view == View::First   ? "first person"
               : view == View::Third ? "third person"
                                     : "switching to first person";
    }
    static ViewCheck parse(ScenarioArguments& arguments) {
        const std::string path = arguments.text("the path of the camera or the officer");
        return {path, static_cast<View>(arguments.choice("a view", {"first", "third", "switching"}))};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        std::string found;
        const CameraControl* camera = context.carried<CameraControl>(path, found);
        if (!camera) return ScenarioOutcome::failed(name(view), found);
        const View shown = !camera->thirdPersonActive ? View::First
                           : camera->tpSwitching      ? View::Switching
                                                      : View::Third;
        if (shown == view) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(name(view), name(shown));
    }
};

// `camera-distance`, `camera-pitch` and `camera-yaw PATH [below|above] VALUE`: the camera's distance
// from the point it looks over (m, within 1 cm), its pitch upwards and its yaw to the right of +z
// (degrees, within half a degree).
struct CameraMeasure {
    enum class Measure { Distance, Pitch, Yaw };
    Measure measure;
    std::string path;
    Compared expected;

    static CameraMeasure parse(ScenarioArguments& arguments, Measure measure) {
        const std::string path = arguments.text("the path of the camera or the officer");
        const bool distance = measure == Measure::Distance;
        return {measure, path,
                Compared::parse(arguments, distance ? "a distance in metres" : "an angle in degrees",
                                distance ? 0.01 : 0.5, !distance)};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string_view unit = measure == Measure::Distance ? " m" : " degrees";
        std::string found;
        const CameraControl* camera = context.carried<CameraControl>(path, found);
        if (!camera) return ScenarioOutcome::failed(expected.describe(unit), found);
        const glm::vec3 angles = eulerDegrees(camera->object().rotation());
        const double actual = measure == Measure::Distance ? camera->pivotDistance()
                              : measure == Measure::Pitch  ? -signedAngle(angles.x)
                                                           : signedAngle(angles.y);
        if (expected.holds(actual)) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(expected.describe(unit), rounded(actual, unit));
    }
};

// One value of the first-person kit that `kit` checks: a flag or a number, read from a part the
// officer carries.
struct KitValue {
    std::string_view name;
    bool flag;
    std::function<std::optional<std::variant<bool, double>>(ScenarioContext&, const std::string&,
                                                            std::string&)>
        read;
};

template <class Part, class Value> KitValue kitValue(std::string_view name, Value (*get)(const Part&)) {
    return {name, std::is_same_v<Value, bool>,
            [get](ScenarioContext& context, const std::string& path,
                  std::string& found) -> std::optional<std::variant<bool, double>> {
                const Part* part = context.carried<Part>(path, found);
                if (!part) return std::nullopt;
                if constexpr (std::is_same_v<Value, bool>)
                    return std::variant<bool, double>(get(*part));
                else
                    return std::variant<bool, double>(static_cast<double>(get(*part)));
            }};
}

const std::vector<KitValue>& kitValues() {
    static const std::vector<KitValue> values = {
        kitValue<Walker, bool>("grounded", [](const Walker& w) { return w.grounded(); }),
        kitValue<Walker, bool>("crouched", [](const Walker& w) { return w.crouched; }),
        kitValue<Walker, bool>("prone", [](const Walker& w) { return w.prone; }),
        kitValue<Walker, bool>("sprinting", [](const Walker& w) { return w.sprinting(); }),
        kitValue<Walker, bool>("moving", [](const Walker& w) { return w.moving(); }),
        kitValue<Walker, bool>("jumping", [](const Walker& w) { return w.jumping(); }),
        kitValue<Walker, bool>("swimming", [](const Walker& w) { return w.swimming(); }),
        kitValue<Walker, float>("falling-distance", [](const Walker& w) { return w.fallingDistance(); }),
        kitValue<Walker, float>("lean-amount", [](const Walker& w) { return w.leanAmount(); }),
        kitValue<Walker, float>("lean-position", [](const Walker& w) { return w.leanPosition(); }),
        kitValue<Walker, float>("eye-height", [](const Walker& w) { return w.eyeHeight(); }),
        kitValue<Walker, float>("capsule-height", [](const Walker& w) { return w.capsuleHeight(); }),
        kitValue<Walker, float>("speed", [](const Walker& w) { return w.levelSpeed(); }),
        kitValue<Walker, float>("drop-time", [](const Walker& w) { return w.dropTime; }),
        kitValue<PlayerController, bool>("zoomed", [](const PlayerController& c) { return c.zoomed(); }),
        kitValue<PlayerController, bool>("carrying",
                                         [](const PlayerController& c) { return c.carried() != nullptr; }),
        kitValue<PlayerController, std::int32_t>("uses", [](const PlayerController& c) { return c.uses(); }),
        kitValue<WeaponHolder, std::int32_t>("grenades", [](const WeaponHolder& h) { return h.grenades; }),
        kitValue<WeaponHolder, bool>("throwing", [](const WeaponHolder& h) { return h.offHandThrowing(); }),
        kitValue<WeaponHolder, std::int32_t>("shots",
                                             [](const WeaponHolder& h) {
                                                 const Weapon* weapon = h.currentWeapon();
                                                 return weapon ? weapon->shots() : 0;
                                             }),
        kitValue<WeaponHolder, std::int32_t>("hits",
                                             [](const WeaponHolder& h) {
                                                 const Weapon* weapon = h.currentWeapon();
                                                 return weapon ? weapon->hits() : 0;
                                             }),
        kitValue<MouseLook, float>("look-yaw", [](const MouseLook& m) { return m.yaw; }),
        kitValue<MouseLook, float>("look-pitch", [](const MouseLook& m) { return m.pitch; }),
        kitValue<Aiming, float>("jump-amount", [](const Aiming& a) { return a.jumpAmount; }),
    };
    return values;
}

// `kit PATH NAME true|false` or `kit PATH NAME [below|above] VALUE`: a value of the first-person
// kit the officer on the object carries (numbers within a thousandth).
struct KitCheck {
    std::string path;
    const KitValue* value = nullptr;
    bool flag = false;
    Compared number;
    bool isFlag = false;

    static KitCheck parse(ScenarioArguments& arguments) {
        KitCheck check;
        check.path = arguments.text("the path of the officer");
        const std::string name = arguments.word("a value of the kit");
        if (!arguments.ok()) return check;
        for (const KitValue& each : kitValues())
            if (each.name == name) check.value = &each;
        if (!check.value) {
            std::string known;
            for (const KitValue& each : kitValues())
                known += (known.empty() ? "" : ", ") + std::string(each.name);
            arguments.fail("the kit has no value " + inQuotes(name) + " (" + known + ")");
            return check;
        }
        check.isFlag = check.value->flag;
        if (check.isFlag)
            check.flag = arguments.boolean("true or false");
        else
            check.number = Compared::parse(arguments, "a number", 1e-3);
        return check;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected =
            std::string(value->name) + " " + (isFlag ? (flag ? "true" : "false") : number.describe(""));
        std::string found;
        const std::optional<std::variant<bool, double>> read = value->read(context, path, found);
        if (!read) return ScenarioOutcome::failed(expected, found);
        if (const bool* actual = std::get_if<bool>(&*read)) {
            if (*actual == flag) return ScenarioOutcome::done();
            return ScenarioOutcome::failed(expected,
                                           std::string(value->name) + (*actual ? " true" : " false"));
        }
        const double actual = std::get<double>(*read);
        if (number.holds(actual)) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(expected, std::string(value->name) + " " + rounded(actual, ""));
    }
};

} // namespace

void addOnFootVerbs(ScenarioVerbs& verbs) {
    verbs.addCommand<Look>("look", "look RIGHT UP");
    verbs.addCommand<Hold>("aim", "aim on|off", Names::aim);
    verbs.addCommand<Fire>("fire", "fire [for 1s]");
    verbs.addCommand<Lean>("lean", "lean left|right|none");
    verbs.addCommand<Tap>("crouch", "crouch", Names::crouch);
    verbs.addCommand<Tap>("prone", "prone", Names::prone);
    verbs.addCommand<Hold>("sprint", "sprint on|off", Names::sprint);
    verbs.addCommand<Tap>("jump", "jump", Names::jump);
    verbs.addCommand<Tap>("use", "use", Names::use);
    verbs.addCommand<CameraToggle>("camera", "camera tap|hold|release");
    verbs.addCommand<NamedButton>("button", "button NAME down|up");
    verbs.addCommand<Scroll>("scroll", "scroll N");
    verbs.addCheck<ViewCheck>("view", "view PATH first|third|switching");
    verbs.addCheck<CameraMeasure>("camera-distance", "camera-distance PATH [below|above] METRES",
                                  CameraMeasure::Measure::Distance);
    verbs.addCheck<CameraMeasure>("camera-pitch", "camera-pitch PATH [below|above] DEGREES",
                                  CameraMeasure::Measure::Pitch);
    verbs.addCheck<CameraMeasure>("camera-yaw", "camera-yaw PATH [below|above] DEGREES",
                                  CameraMeasure::Measure::Yaw);
    verbs.addCheck<KitCheck>("kit", "kit PATH NAME VALUE");
}

} // namespace patrol
