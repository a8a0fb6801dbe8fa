// The checks of `expect` and `until`: the state of objects, controls, the preference store, the
// log and the device. Each reports the value the script states as expected, and what is there.

#include "engine/HeadlessHost.h"
#include "engine/World.h"
#include "platform/components/AudioSource.h"
#include "platform/components/Label.h"
#include "platform/components/Slider.h"
#include "platform/object/Component.h"
#include "platform/object/ComponentType.h"
#include "platform/object/Decimal.h"
#include "platform/object/SceneObject.h"
#include "platform/services/PreferenceStore.h"
#include "scenario/Scenario.h"
#include "scenario/VerbKinds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace patrol {

namespace {

// Game values are floats; a script writes them in decimal.
bool close(float actual, double expected) {
    // The tolerance is relative, with a floor of 1e-6 for small numbers: an expected 0.1 accepts
    // the float nearest to it, which is about 1.5e-9 off, and an expected 1000 accepts up to 0.001
    // either way. An actual value of NaN matches nothing, because the comparison is then false.
    return std::fabs(static_cast<double>(actual) - expected) <= 1e-6 * std::max(1.0, std::fabs(expected));
}

// The type is written out beside the value because an int 1 and a float 1 are different stored
// values; they read as "1 (int)" and "1f (float)".
std::string describe(const PreferenceStore::Value& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number) + " (int)";
    return shortestText(std::get<float>(value)) + "f (float)";
}

// Narrowing to float puts the script's number through the same formatting as the game's value, so
// the two sides of a failure can be compared by eye.
std::string describeNumber(double value) {
    return shortestText(static_cast<float>(value));
}

// What `expect pref` compares with: a whole number is an int, a number ending in f a float.
struct PreferenceExpectation {
    // The default matters: readPreferenceExpectation accepts "absent" without writing anything
    // here. The kind also decides which of the two numbers below has a meaning.
    enum class Kind { Absent, Int, Float } kind = Kind::Absent;
    std::int32_t integer = 0;
    float floating = 0;

    // Uses the same wording as the free describe() for stored values, so a failure over type alone
    // still shows a difference between expected and found.
    std::string describe() const {
        if (kind == Kind::Absent) return "absent";
        if (kind == Kind::Int) return std::to_string(integer) + " (int)";
        return shortestText(floating) + "f (float)";
    }
    // Type and value must both agree, so an expected 1 does not match a stored float 1. With
    // Absent this is false for any stored value; PrefCheck::run handles the case of no stored
    // value itself.
    bool matches(const PreferenceStore::Value& value) const {
        if (kind == Kind::Int)
            return std::holds_alternative<std::int32_t>(value) && std::get<std::int32_t>(value) == integer;
        // Exact equality is enough here, since the expectation was already rounded to float when
        // it was read.
        return kind == Kind::Float && std::holds_alternative<float>(value) &&
               std::get<float>(value) == floating;
    }
};

// Turns "3" into an int, "0.5f" into a float and "absent" into the default. "0.5" without the
// suffix is refused, because integer parsing stops at the point. After a false return the
// expectation may be half written, so the caller has to raise an error and not use it.
bool readPreferenceExpectation(const std::string& text, PreferenceExpectation& expectation) {
    if (text == "absent") return true;
    const bool isFloat = text.ends_with('f');
    const std::string digits = isFloat ? text.substr(0, text.size() - 1) : text;
    const char* end = digits.data() + digits.size();
    if (!isFloat) {
        expectation.kind = PreferenceExpectation::Kind::Int;
        // An error code catches numbers outside 32 bits, such as 2147483648, and comparing stop
        // with end catches trailing characters, as in "3x".
        const auto [stop, error] = std::from_chars(digits.data(), end, expectation.integer);
        return !digits.empty() && error == std::errc() && stop == end;
    }
    double value = 0;
    const bool read = parseDecimal(digits, value);
    expectation.kind = PreferenceExpectation::Kind::Float;
    expectation.floating = static_cast<float>(value);
    // The range is tested on the double, so a number too large for a float, such as 1e39f, is a
    // syntax error and not an expectation of infinity.
    return read && std::fabs(value) <= std::numeric_limits<float>::max();
}

struct ActiveCheck {
    std::string path;
    bool active;

    static ActiveCheck parse(ScenarioArguments& arguments) {
        // Braces evaluate their elements from left to right, which is what makes the path be read
        // before the flag. The other checks that build their result this way depend on it too.
        return {arguments.text("an object path"), arguments.boolean("true or false")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = active ? "active" : "inactive";
        std::string found;
        const SceneObject* object = context.require(path, found);
        if (!object) return ScenarioOutcome::failed(expected, found);
        // The state compared is the effective one, which takes the parents into account, not the
        // object's own flag.
        if (object->activeInHierarchy() == active) return ScenarioOutcome::done();
        if (object->activeInHierarchy()) return ScenarioOutcome::failed(expected, "active");
        // Reached when the script wants the object active and it is not. The object's own flag
        // then tells whether to look at the object or at one of its parents.
        return ScenarioOutcome::failed(
            expected, object->activeSelf() ? "inactive: active itself, under a hidden parent" : "inactive");
    }
};

// The text of a Label.
struct TextCheck {
    std::string path;
    std::string text;

    static TextCheck parse(ScenarioArguments& arguments) {
        return {arguments.text("an object path"), arguments.text("the label's text")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        std::string found;
        const Label* label = context.component<Label>(path, found);
        if (!label) return ScenarioOutcome::failed(inQuotes(text), found);
        // The whole text has to be equal, unlike the log checks, which look for a part of a line.
        // Quotes in the failure make leading and trailing blanks visible.
        if (label->text == text) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(inQuotes(text), inQuotes(label->text));
    }
};

// The value of a Slider.
struct ValueCheck {
    std::string path;
    // Kept as the double the script wrote, so that close() measures the float's distance from the
    // decimal itself.
    double value;

    static ValueCheck parse(ScenarioArguments& arguments) {
        return {arguments.text("the path of a slider"), arguments.number("the slider's value")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        std::string found;
        const Slider* slider = context.component<Slider>(path, found);
        if (!slider) return ScenarioOutcome::failed(describeNumber(value), found);
        if (close(slider->value(), value)) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(describeNumber(value), shortestText(slider->value()));
    }
};

// Passes when the key's stored type and value are as stated and the store also reports the key as
// saved.
struct PrefCheck {
    std::string key;
    PreferenceExpectation expectation;

    static PrefCheck parse(ScenarioArguments& arguments) {
        PrefCheck check{arguments.text("a preference key"), {}};
        const std::string text = arguments.word("the stored value");
        // Asking ok() first keeps an earlier syntax error from being followed by a second one
        // about a word that was never properly read.
        if (arguments.ok() && !readPreferenceExpectation(text, check.expectation))
            arguments.fail("expected a whole number, a float such as 0.5f, or absent, found " +
                           inQuotes(text));
        return check;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        // A missing key reads as 0, so presence and type come from the listing.
        const PreferenceStore& store = context.world().preferences();
        // The optional separates a stored 0 from a key with no entry, which a plain read of the
        // store could not.
        std::optional<PreferenceStore::Value> stored;
        for (const auto& entry : store.entries())
            if (entry.key == key) stored = entry.value;
        const std::string found = stored ? describe(*stored) : "absent";
        // With no entry, the sole expectation that passes is "absent"; with an entry, matches()
        // decides and refuses "absent".
        const bool matches =
            stored ? expectation.matches(*stored) : expectation.kind == PreferenceExpectation::Kind::Absent;
        // A wrong value is reported before saving is looked at. An expected "absent" goes on to
        // the saved test as well.
        if (!matches) return ScenarioOutcome::failed(expectation.describe(), found);
        // What the game reads is not stored until the disk holds it.
        if (!store.isSaved(key))
            return ScenarioOutcome::failed(expectation.describe() + ", saved",
                                           found + ", not saved yet (" + store.health().reason + ")");
        return ScenarioOutcome::done();
    }
};

// `log` (some line so far contains the text) and `no-log` (none does).
struct LogCheck {
    // One type serves both verbs; addStateChecks fixes this flag when it registers each of them.
    bool wanted;
    std::string text;

    static LogCheck parse(ScenarioArguments& arguments, bool wanted) {
        LogCheck check{wanted, arguments.text("a part of a log line")};
        // Done while the script is parsed, ahead of run. It has to be the same text that run later
        // passes to find().
        arguments.watchLog(check.text);
        return check;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const LogHub& log = context.world().logHub();
        const LogHub::Line* match = log.find(text);
        const std::string expected =
            (wanted ? "a log line containing " : "no log line containing ") + inQuotes(text);
        // One comparison covers both verbs: `log` passes when there is a match, `no-log` when
        // there is none.
        if ((match != nullptr) == wanted) return ScenarioOutcome::done();
        if (wanted)
            return ScenarioOutcome::failed(expected, "none in " + std::to_string(log.capturedCount()) +
                                                         " lines logged so far");
        // The match cannot be null here: the check has failed with wanted false, so a line was
        // found, and it is quoted.
        return ScenarioOutcome::failed(expected, inQuotes(match->text));
    }
};

struct SceneCheck {
    std::string name;

    static SceneCheck parse(ScenarioArguments& arguments) { return {arguments.text("a scene name")}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        const ActiveScene scene = context.world().activeScene();
        if (scene.name == name) return ScenarioOutcome::done();
        // An empty name is reported as no scene loaded, since a pair of empty quotes would tell
        // the reader little.
        return ScenarioOutcome::failed(inQuotes(name),
                                       scene.name.empty() ? "no scene loaded" : inQuotes(scene.name));
    }
};

// The master volume.
struct VolumeCheck {
    double volume;

    static VolumeCheck parse(ScenarioArguments& arguments) { return {arguments.number("the master volume")}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        const float actual = context.world().audio().masterVolume();
        if (close(actual, volume)) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(describeNumber(volume), shortestText(actual));
    }
};

// An address the game opened on the device.
struct UrlCheck {
    std::string url;

    static UrlCheck parse(ScenarioArguments& arguments) { return {arguments.text("an address")}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::vector<std::string>& opened = context.headless().device().openedUrls();
        // One opening of exactly this address is enough; how often and in what order addresses
        // were opened does not count.
        if (std::find(opened.begin(), opened.end(), url) != opened.end()) return ScenarioOutcome::done();
        std::string found;
        for (const std::string& each : opened)
            found += (found.empty() ? "opened " : ", ") + inQuotes(each);
        return ScenarioOutcome::failed(inQuotes(url) + " opened",
                                       found.empty() ? "no address opened" : found);
    }
};

// Whether a component of any type, named as the scene files name it, is enabled.
struct EnabledCheck {
    std::string path;
    // Not checked against the known types while parsing, so a misspelt type shows up at run time
    // as "has no" that type.
    std::string typeName;
    bool enabled;

    static EnabledCheck parse(ScenarioArguments& arguments) {
        return {arguments.text("an object path"), arguments.word("a component type"),
                arguments.boolean("true or false")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = typeName + (enabled ? " enabled" : " disabled");
        std::string found;
        const SceneObject* object = context.require(path, found);
        if (!object) return ScenarioOutcome::failed(expected, found);
        const auto& components = object->components();
        // Takes the first component with that type name; a second one of the same type on the
        // object is not examined.
        const auto component = std::find_if(components.begin(), components.end(), [this](const auto& each) {
            return each->type().name() == typeName;
        });
        if (component == components.end())
            return ScenarioOutcome::failed(expected, inQuotes(path) + " has no " + typeName);
        if ((*component)->enabled() == enabled) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(expected,
                                       typeName + ((*component)->enabled() ? " enabled" : " disabled"));
    }
};

// Counted in frames of the fixed rate, as waits are, so that "after 50s" is an exact frame.
struct SceneTimeCheck {
    bool after;
    ScenarioDuration moment;

    static SceneTimeCheck parse(ScenarioArguments& arguments) {
        // The choice gives the position in the list, so "before" is 0 and "after" is 1.
        return {arguments.choice("before or after", {"before", "after"}) == 1,
                arguments.duration("a time since the scene loaded")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const double fps = context.world().settings().framesPerSecond;
        // Rounding to the nearest frame absorbs small errors in the summed time: at 60 frames per
        // second, 49.9999 s is 2999.994 frames and counts as 3000, where truncation would give
        // 2999.
        const auto elapsed =
            static_cast<std::uint64_t>(std::llround(context.world().clock().timeSinceSceneLoad() * fps));
        // The exact frame belongs to "after": with a moment of 3000 frames, frame 2999 is before
        // and frame 3000 is after.
        if ((elapsed >= context.frames(moment)) == after) return ScenarioOutcome::done();
        return ScenarioOutcome::failed((after ? "after " : "before ") + moment.describe() + " of the scene",
                                       shortestText(static_cast<float>(elapsed / fps)) + "s");
    }
};

// Whether the game asked to quit.
struct QuitCheck {
    static QuitCheck parse(ScenarioArguments&) { return {}; }

    // There is no word for the opposite, so a script can expect a quit but cannot state here that
    // none was asked for.
    ScenarioOutcome run(ScenarioContext& context) const {
        if (context.world().quitRequested()) return ScenarioOutcome::done();
        return ScenarioOutcome::failed("the game asked to quit", "it did not");
    }
};

} // namespace

void addStateChecks(ScenarioVerbs& verbs) {
    verbs.addCheck<ActiveCheck>("active", "active PATH true|false");
    verbs.addCheck<TextCheck>("text", "text PATH \"...\"");
    verbs.addCheck<ValueCheck>("value", "value PATH 0.5");
    verbs.addCheck<PrefCheck>("pref", "pref KEY 3|0.5f|absent");
    // The last argument is handed on to LogCheck::parse as `wanted`, here and for `no-log`.
    verbs.addCheck<LogCheck>("log", "log \"text\"", true);
    verbs.addCheck<LogCheck>("no-log", "no-log \"text\"", false);
    verbs.addCheck<SceneCheck>("scene", "scene NAME");
    verbs.addCheck<VolumeCheck>("volume", "volume 0.5");
    verbs.addCheck<UrlCheck>("url", "url \"https://...\"");
    // The lambda must capture nothing, because Flag holds a plain function pointer. Flag's texts
    // are string views, so they need storage that outlives the registration, as literals have.
    verbs.addCheck<FlagCheck<AudioSource>>(
        "playing", "playing PATH true|false",
        FlagCheck<AudioSource>::Flag{"the path of a sound source",
                                     [](const AudioSource& source) { return source.isPlaying(); }, "playing",
                                     "not playing"});
    verbs.addCheck<EnabledCheck>("enabled", "enabled PATH Type true|false");
    verbs.addCheck<SceneTimeCheck>("scene-time", "scene-time before|after 50s");
    verbs.addCheck<QuitCheck>("quit", "quit");
}

} // namespace patrol
