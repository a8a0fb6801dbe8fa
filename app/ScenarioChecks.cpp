// The checks of `expect` and `until`: the state of objects, controls, the preference store, the
// log and the device. Each reports the value the script states as expected, and what is there.

#include "app/Scenario.h"
#include "engine/World.h"
#include "platform/components/AudioSource.h"
#include "platform/components/Label.h"
#include "platform/components/Slider.h"
#include "platform/object/Component.h"
#include "platform/object/ComponentType.h"
#include "platform/object/SceneObject.h"
#include "platform/services/PreferenceStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace patrol {

namespace {

// Quotes inside the text are not escaped; the result is meant for reports.
std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Game values are floats; a script writes them in decimal.
bool close(float actual, double expected) {
    // The tolerance is absolute up to 1 and relative above: 1e-6 for an expected 0.5, but 0.001
    // for an expected 1000. A float nearest to 0.1 differs from the decimal by about 1.5e-9 and
    // passes. An exact comparison would fail there, since the script's number is a double. A NaN
    // is close to nothing.
    return std::fabs(static_cast<double>(actual) - expected) <= 1e-6 * std::max(1.0, std::fabs(expected));
}

// The type is part of the text because it is part of the comparison: without it a stored 1 against
// an expected 1f would look equal in the report.
std::string describe(const PreferenceStore::Value& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number) + " (int)";
    return scenarioNumber(std::get<float>(value)) + "f (float)";
}

// Narrowed to float first, so the expected number is printed with the same precision as the game's
// own value beside it.
std::string describeNumber(double value) {
    return scenarioNumber(static_cast<float>(value));
}

// What `expect pref` compares with: a whole number is an int, a number ending in f a float.
struct PreferenceExpectation {
    // Absent is the default, so the word "absent" needs nothing filled in. The kind also tells
    // which of the two numbers below holds a meaning.
    enum class Kind { Absent, Int, Float } kind = Kind::Absent;
    std::int32_t integer = 0;
    float floating = 0;

    // Uses the same wording as the free describe(), so that expected and found differ in a report
    // only where the values or types do.
    std::string describe() const {
        if (kind == Kind::Absent) return "absent";
        if (kind == Kind::Int) return std::to_string(integer) + " (int)";
        return scenarioNumber(floating) + "f (float)";
    }
    // Type and value must both agree: a stored float 3 does not match `3`, nor does a stored int
    // match `3f`. An Absent expectation gives false, as there is a value; the caller handles a
    // missing key itself.
    bool matches(const PreferenceStore::Value& value) const {
        if (kind == Kind::Int)
            return std::holds_alternative<std::int32_t>(value) && std::get<std::int32_t>(value) == integer;
        return kind == Kind::Float && std::holds_alternative<float>(value) &&
               std::get<float>(value) == floating;
    }
};

// Returns false for text that is none of the three forms. The expectation may be partly filled by
// then, so it is usable only after true.
bool readPreferenceExpectation(const std::string& text, PreferenceExpectation& expectation) {
    if (text == "absent") return true;
    // The suffix alone picks the type. `0.5` without an f is read as an int, stops at the point
    // and is refused.
    const bool isFloat = text.ends_with('f');
    const std::string digits = isFloat ? text.substr(0, text.size() - 1) : text;
    const char* end = digits.data() + digits.size();
    if (!isFloat) {
        expectation.kind = PreferenceExpectation::Kind::Int;
        const auto [stop, error] = std::from_chars(digits.data(), end, expectation.integer);
        // The whole text must be used up, which rules out `3x`, and a number beyond 32 bits such
        // as 3000000000 comes back as an error rather than wrapping.
        return !digits.empty() && error == std::errc() && stop == end;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    expectation.kind = PreferenceExpectation::Kind::Float;
    expectation.floating = static_cast<float>(value);
    // The extra tests are for floats: from_chars also accepts the spellings of infinity and NaN,
    // so `nanf` would pass without isfinite, and `1e39f` fits a double but not a float. A lone `f`
    // leaves no digits and fails as well.
    return !digits.empty() && error == std::errc() && stop == end && std::isfinite(value) &&
           std::fabs(value) <= std::numeric_limits<float>::max();
}

} // namespace

// Each check reads its arguments and returns a step that holds copies of them. Paths are resolved
// when the step runs, so a script can name objects that do not exist yet while it is read. When
// require() gives null, `found` is passed on as the found state of the failure.
void addStateChecks(ScenarioVerbs& verbs) {
    verbs.addCheck("active", "active PATH true|false", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string path = arguments.text("an object path");
        const bool active = arguments.boolean("true or false");
        return [path, active](ScenarioContext& context) {
            const std::string expected = active ? "active" : "inactive";
            std::string found;
            const SceneObject* object = context.require(path, found);
            if (!object) return ScenarioOutcome::failed(expected, found);
            // Compares the effective state, which includes the parents, and not the object's own
            // flag.
            if (object->activeInHierarchy() == active) return ScenarioOutcome::done();
            if (object->activeInHierarchy()) return ScenarioOutcome::failed(expected, "active");
            // Reached only when active was expected and the object is not. Its own flag then tells
            // whether to look at the object or at a parent that hides it.
            return ScenarioOutcome::failed(expected, object->activeSelf()
                                                         ? "inactive: active itself, under a hidden parent"
                                                         : "inactive");
        };
    });

    verbs.addCheck("text", "text PATH \"...\"", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string path = arguments.text("an object path");
        const std::string text = arguments.text("the label's text");
        return [path, text](ScenarioContext& context) {
            std::string found;
            const SceneObject* object = context.require(path, found);
            if (!object) return ScenarioOutcome::failed(inQuotes(text), found);
            const Label* label = object->getComponent<Label>();
            if (!label) return ScenarioOutcome::failed(inQuotes(text), inQuotes(path) + " has no Label");
            // The whole text must be equal; a part of it or a difference in case does not match.
            if (label->text == text) return ScenarioOutcome::done();
            return ScenarioOutcome::failed(inQuotes(text), inQuotes(label->text));
        };
    });

    verbs.addCheck("value", "value PATH 0.5", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string path = arguments.text("the path of a slider");
        const double value = arguments.number("the slider's value");
        return [path, value](ScenarioContext& context) {
            std::string found;
            const SceneObject* object = context.require(path, found);
            if (!object) return ScenarioOutcome::failed(describeNumber(value), found);
            const Slider* slider = object->getComponent<Slider>();
            if (!slider)
                return ScenarioOutcome::failed(describeNumber(value), inQuotes(path) + " has no Slider");
            // Compared with a tolerance, because the slider holds a float and the script's number
            // is a double.
            if (close(slider->value(), value)) return ScenarioOutcome::done();
            return ScenarioOutcome::failed(describeNumber(value), scenarioNumber(slider->value()));
        };
    });

    verbs.addCheck("pref", "pref KEY 3|0.5f|absent", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string key = arguments.text("a preference key");
        const std::string text = arguments.word("the stored value");
        PreferenceExpectation expectation;
        // Checked while the script is read, so a mistyped value is reported before the step runs,
        // and only if no earlier argument has failed already.
        if (arguments.ok() && !readPreferenceExpectation(text, expectation))
            arguments.fail("expected a whole number, a float such as 0.5f, or absent, found " +
                           inQuotes(text));
        return [key, expectation](ScenarioContext& context) {
            // A missing key reads as 0, so presence and type come from the listing.
            const PreferenceStore& store = context.world().preferences();
            // An optional copy of the value, left empty when the listing has no such key; a stored
            // 0 and a missing key thus stay apart.
            std::optional<PreferenceStore::Value> stored;
            for (const auto& entry : store.entries())
                if (entry.key == key) stored = entry.value;
            const std::string found = stored ? describe(*stored) : "absent";
            // With no entry for the key only an expectation of `absent` can match, and with one
            // the type and the value decide.
            const bool matches = stored ? expectation.matches(*stored)
                                        : expectation.kind == PreferenceExpectation::Kind::Absent;
            if (!matches) return ScenarioOutcome::failed(expectation.describe(), found);
            // What the game reads is not stored until the disk holds it.
            if (!store.isSaved(key))
                return ScenarioOutcome::failed(expectation.describe() + ", saved",
                                               found + ", not saved yet (" + store.health().reason + ")");
            return ScenarioOutcome::done();
        };
    });

    // Registers two opposite checks from one body. `wanted` is captured by value, so each keeps
    // its own after the loop has moved on.
    for (const bool wanted : {true, false})
        verbs.addCheck(wanted ? "log" : "no-log", wanted ? "log \"text\"" : "no-log \"text\"",
                       [wanted](ScenarioArguments& arguments) -> ScenarioStep {
                           const std::string text = arguments.text("a part of a log line");
                           // The text is announced while the script is read, ahead of the step
                           // that searches for it.
                           arguments.watchLog(text);
                           return [wanted, text](ScenarioContext& context) {
                               const LogHub& log = context.world().logHub();
                               const LogHub::Line* match = log.find(text);
                               const std::string expected =
                                   (wanted ? "a log line containing " : "no log line containing ") +
                                   inQuotes(text);
                               // Passes when finding a line and wanting one agree, which serves
                               // both `log` and `no-log`.
                               if ((match != nullptr) == wanted) return ScenarioOutcome::done();
                               if (wanted)
                                   return ScenarioOutcome::failed(
                                       expected, "none in " + std::to_string(log.capturedCount()) +
                                                     " lines logged so far");
                               // Here a line was found although none was wanted, so match is not
                               // null and the offending line can be shown in full.
                               return ScenarioOutcome::failed(expected, inQuotes(match->text));
                           };
                       });

    verbs.addCheck("scene", "scene NAME", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string name = arguments.text("a scene name");
        return [name](ScenarioContext& context) {
            const ActiveScene scene = context.world().activeScene();
            // An empty scene name means that no scene is loaded, and the report says so instead of
            // showing empty quotes.
            if (scene.name == name) return ScenarioOutcome::done();
            return ScenarioOutcome::failed(inQuotes(name),
                                           scene.name.empty() ? "no scene loaded" : inQuotes(scene.name));
        };
    });

    verbs.addCheck("volume", "volume 0.5", [](ScenarioArguments& arguments) -> ScenarioStep {
        const double volume = arguments.number("the master volume");
        return [volume](ScenarioContext& context) {
            const float actual = context.world().audio().masterVolume();
            // Uses the same tolerance as the slider check, again for a float against a decimal
            // from the script.
            if (close(actual, volume)) return ScenarioOutcome::done();
            return ScenarioOutcome::failed(describeNumber(volume), scenarioNumber(actual));
        };
    });

    verbs.addCheck("url", "url \"https://...\"", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string url = arguments.text("an address");
        return [url](ScenarioContext& context) {
            const std::vector<std::string>& opened = context.world().headlessDevice().openedUrls();
            // Any address opened so far counts, not just the latest, and it must be equal in full.
            if (std::find(opened.begin(), opened.end(), url) != opened.end()) return ScenarioOutcome::done();
            // Lists all opened addresses for the report: the first one adds the word "opened", the
            // later ones a comma, and an empty result means that none was opened.
            std::string found;
            for (const std::string& each : opened)
                found += (found.empty() ? "opened " : ", ") + inQuotes(each);
            return ScenarioOutcome::failed(inQuotes(url) + " opened",
                                           found.empty() ? "no address opened" : found);
        };
    });

    verbs.addCheck("playing", "playing PATH true|false", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string path = arguments.text("the path of a sound source");
        const bool playing = arguments.boolean("true or false");
        return [path, playing](ScenarioContext& context) {
            const std::string expected = playing ? "playing" : "not playing";
            std::string found;
            const SceneObject* object = context.require(path, found);
            if (!object) return ScenarioOutcome::failed(expected, found);
            const AudioSource* source = object->getComponent<AudioSource>();
            if (!source) return ScenarioOutcome::failed(expected, inQuotes(path) + " has no AudioSource");
            // Having no AudioSource has already failed above, so `playing PATH false` passes only
            // for a source that exists and is silent.
            if (source->isPlaying() == playing) return ScenarioOutcome::done();
            return ScenarioOutcome::failed(expected, source->isPlaying() ? "playing" : "not playing");
        };
    });

    verbs.addCheck(
        "enabled", "enabled PATH Type true|false", [](ScenarioArguments& arguments) -> ScenarioStep {
            const std::string path = arguments.text("an object path");
            const std::string typeName = arguments.word("a component type");
            const bool enabled = arguments.boolean("true or false");
            return [path, typeName, enabled](ScenarioContext& context) {
                const std::string expected = typeName + (enabled ? " enabled" : " disabled");
                std::string found;
                const SceneObject* object = context.require(path, found);
                if (!object) return ScenarioOutcome::failed(expected, found);
                const auto& components = object->components();
                // Finds the first component whose own type has exactly this name. A further
                // component of the same type on the object is not looked at, and the name of a
                // base type does not match.
                const auto component =
                    std::find_if(components.begin(), components.end(),
                                 [&](const auto& each) { return each->type().name() == typeName; });
                if (component == components.end())
                    return ScenarioOutcome::failed(expected, inQuotes(path) + " has no " + typeName);
                if ((*component)->enabled() == enabled) return ScenarioOutcome::done();
                return ScenarioOutcome::failed(
                    expected, typeName + ((*component)->enabled() ? " enabled" : " disabled"));
            };
        });

    // Counted in frames of the fixed rate, as waits are, so that "after 50s" is an exact frame.
    verbs.addCheck("scene-time", "scene-time before|after 50s",
                   [](ScenarioArguments& arguments) -> ScenarioStep {
                       // The order of the words makes index 1 mean after.
                       const bool after = arguments.choice("before or after", {"before", "after"}) == 1;
                       const ScenarioDuration moment = arguments.duration("a time since the scene loaded");
                       return [after, moment](ScenarioContext& context) {
                           const double fps = context.world().settings().framesPerSecond;
                           // Rounded to the nearest frame rather than cut off, because the clock's
                           // sum can lie slightly under a frame. At 60 frames per second 49.99999s
                           // is 2999.9994 frames, which must count as 3000 and not as 2999.
                           const auto elapsed = static_cast<std::uint64_t>(
                               std::llround(context.world().clock().timeSinceSceneLoad() * fps));
                           // The moment itself belongs to `after`: with 50s at 60 frames per
                           // second, frame 3000 is after and frame 2999 is still before. The two
                           // words are exact opposites, so one of them holds at each frame.
                           if ((elapsed >= context.frames(moment)) == after) return ScenarioOutcome::done();
                           // The frame count is turned back into seconds, so the report shows the
                           // rounded time that was compared and not the raw clock.
                           return ScenarioOutcome::failed(
                               (after ? "after " : "before ") + moment.describe() + " of the scene",
                               scenarioNumber(static_cast<float>(elapsed / fps)) + "s");
                       };
                   });

    // Takes no argument and has no opposite form: it passes once a quit has been requested.
    verbs.addCheck("quit", "quit", [](ScenarioArguments&) -> ScenarioStep {
        return [](ScenarioContext& context) {
            if (context.world().quitRequested()) return ScenarioOutcome::done();
            return ScenarioOutcome::failed("the game asked to quit", "it did not");
        };
    });
}

} // namespace patrol
