#pragma once

#include "scenario/Scenario.h"

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace patrol {

// The kinds of verb that several features share.

// A line that sets one setting of a simulation or of the device: `read(arguments)` reads the value,
// which goes into the member `setting` of what `settingsOf(context)` returns.
//     parseStep<SetSetting<consentSdk, &ConsentSimSettings::latencySeconds, readLatency>>
template <auto settingsOf, auto setting, auto read> struct SetSetting {
    std::invoke_result_t<decltype(read), ScenarioArguments&> value;

    static SetSetting parse(ScenarioArguments& arguments) { return {read(arguments)}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        std::invoke(setting, settingsOf(context)) = value;
        return ScenarioOutcome::done();
    }
};

// `VERB PATH true|false`: whether a flag of the T on the object at the path holds.
//     verbs.addCheck<FlagCheck<Health>>("down", "down PATH true|false", FlagCheck<Health>::Flag{...})
template <class T> struct FlagCheck {
    struct Flag {
        std::string_view pathIs; // what the path names, in syntax errors: "the path of a car"
        bool (*holds)(const T&);
        std::string_view yes, no;                  // the flag said either way: "down", "up"
        std::string_view answer = "true or false"; // what the flag's word names, in syntax errors
        // What else of the T a failure shows, after the flag's word; or null.
        std::string (*more)(const T&) = nullptr;
    };

    std::string path;
    bool expected = false;
    Flag flag;

    static FlagCheck parse(ScenarioArguments& arguments, const Flag& flag) {
        std::string path = arguments.text(flag.pathIs);
        return {std::move(path), arguments.boolean(flag.answer), flag};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string wanted(expected ? flag.yes : flag.no);
        std::string found;
        const T* component = context.component<T>(path, found);
        if (!component) return ScenarioOutcome::failed(wanted, found);
        const bool holds = flag.holds(*component);
        if (holds == expected) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(wanted, std::string(holds ? flag.yes : flag.no) +
                                                   (flag.more ? flag.more(*component) : std::string()));
    }
};

} // namespace patrol
