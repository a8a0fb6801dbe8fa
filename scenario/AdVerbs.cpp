// The ad network, the consent SDK and the player's dealings with ads: commands that set how the
// simulated SDKs answer and act as the user on what they put up, and checks on the ad state.

#include "ads/AdmobAdsManager.h"
#include "ads/GDPRController.h"
#include "engine/HeadlessHost.h"
#include "engine/JsonFile.h"
#include "engine/World.h"
#include "engine/adsim/AdSimulation.h"
#include "engine/consentsim/ConsentSimulation.h"
#include "platform/object/Runtime.h"
#include "scenario/Scenario.h"
#include "scenario/VerbKinds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>
#include <utility>

namespace patrol {

namespace {

// Joins the names in `adPositionNames` with commas for the error that BannerCheck gives on an
// unknown position. The separator is written only once `all` holds something, so the list has no
// leading comma.
std::string positionList() {
    std::string all;
    for (std::string_view name : adPositionNames)
        all += (all.empty() ? "" : ", ") + std::string(name);
    return all;
}

// A duration that is read as plain seconds of the network's time, not frames.
double durationSeconds(ScenarioArguments& arguments, std::string_view what) {
    // The unit is judged only if the duration itself was read without error. On a failure the
    // amount is still returned; the failure is recorded in `arguments`, which is where a caller
    // has to look.
    const ScenarioDuration duration = arguments.duration(what);
    if (arguments.ok() && duration.inFrames) arguments.fail(std::string(what) + " is given in seconds: 0.5s");
    return duration.amount;
}

// Whether the line's next word is `word` (`never`, `device`), which is then read.
bool nextWordIs(ScenarioArguments& arguments, std::string_view word) {
    // Peeking leaves the word in place, so when it does not match, the caller can read the same
    // word as something else, such as a duration. A quoted word never matches, and the end of the
    // line counts as no match.
    const ScenarioToken* next = arguments.peek();
    if (!next || next->quoted || next->text != word) return false;
    arguments.word(word);
    return true;
}

// ---- the ad network -----------------------------------------------------------------------------

AdSimSettings& adNetwork(ScenarioContext& context) {
    // Returns a reference to the simulation's own settings, so what a step writes stays in force
    // for the steps after it. It is a plain function because SetSetting and JsonSettings take it
    // as a template argument.
    return context.headless().ads().settings();
}

// The units a setting applies to: one unit by its id (listed from then on), or `all`: the default
// and every unit listed so far.
template <class Apply> void forUnits(AdSimSettings& settings, const std::string& unit, Apply apply) {
    // `all` is tested before the lookup, so it is never taken as a unit id. `apply` runs once for
    // the default and once for each listed unit, so it has to be repeatable.
    if (unit == "all") {
        apply(settings.defaultUnit);
        // Each listed unit holds its own full copy of the behaviour, made when it was listed.
        // Changing the default alone would not reach those copies.
        for (auto& [id, behaviour] : settings.units)
            apply(behaviour);
        return;
    }
    auto listed = settings.units.find(unit);
    // A unit named for the first time starts as a copy of the default, so a command that sets only
    // its latency keeps the default's answers. After that it no longer follows the default by
    // itself; `all` still reaches it.
    if (listed == settings.units.end()) listed = settings.units.emplace(unit, settings.defaultUnit).first;
    apply(listed->second);
}

// `adnet fill UNIT|all` and `adnet fail UNIT|all ["message"]`: what the next load of a unit gets.
struct UnitAnswer {
    std::string unit;
    AdAnswer answer;

    // `fill` comes from the registered word, not from the line. A message is read for `fail` only;
    // without one the error keeps the message that AdAnswer starts with.
    static UnitAnswer parse(ScenarioArguments& arguments, bool fill) {
        UnitAnswer set{arguments.text("an ad unit id or all"), {}};
        set.answer.fill = fill;
        if (!fill && !arguments.empty()) set.answer.error.message = arguments.text("the error's message");
        return set;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        // Scripted answers still queued for a unit would come first; the command says what the
        // next load gets.
        forUnits(adNetwork(context), unit, [this](AdUnitBehaviour& behaviour) {
            behaviour.answers.clear();
            // The answer goes into `otherwise`, outside the queue just emptied, and replaces
            // whatever was set there before.
            behaviour.otherwise = answer;
        });
        return ScenarioOutcome::done();
    }
};

// `adnet latency UNIT|all 0.5s`
struct UnitLatency {
    std::string unit;
    double latency;

    static UnitLatency parse(ScenarioArguments& arguments) {
        // A braced list is evaluated from left to right, so the unit is read before the latency.
        // The same two reads as ordinary function arguments would have no fixed order.
        return {arguments.text("an ad unit id or all"), durationSeconds(arguments, "a latency")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        forUnits(adNetwork(context), unit,
                 [this](AdUnitBehaviour& behaviour) { behaviour.latencySeconds = latency; });
        return ScenarioOutcome::done();
    }
};

// `adnet adapter NAME ready|not-ready ["description"]`: one mediation adapter's status.
struct SetAdapter {
    std::string name;
    AdapterStatus status;

    static SetAdapter parse(ScenarioArguments& arguments) {
        const std::string name = arguments.text("an adapter class name");
        // The index of the chosen word becomes the AdapterState, so the words must stay in the
        // order of its values: `not-ready` is 0 and `ready` is 1.
        const std::size_t state = arguments.choice("the adapter's state", {"not-ready", "ready"});
        // The description starts as a plain text that fits the state and is replaced only when the
        // line gives one, so `adnet adapter X ready` reports "Ready".
        AdapterStatus status{static_cast<AdapterState>(state), state == 1 ? "Ready" : "Not ready"};
        if (!arguments.empty()) status.description = arguments.text("the adapter's description");
        return {name, status};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        auto& adapters = adNetwork(context).adapters;
        // The adapters are a list of pairs in report order, not a map, so the name is searched
        // for. A known adapter is changed where it stands and keeps its place in the report; a new
        // one goes to the end.
        auto same = std::find_if(adapters.begin(), adapters.end(),
                                 [this](const auto& entry) { return entry.first == name; });
        if (same != adapters.end())
            same->second = status;
        else
            adapters.emplace_back(name, status);
        return ScenarioOutcome::done();
    }
};

// `adnet network on|off|device`: the network as the SDK sees it; `device` follows the device's.
std::optional<bool> networkOrDevice(ScenarioArguments& arguments) {
    // `device` has to be tried before the boolean is read, since nextWordIs consumes the word only
    // on a match. An empty result means the device decides; `on` and `off` give a fixed value that
    // overrides it.
    if (nextWordIs(arguments, "device")) return std::nullopt;
    return arguments.boolean("on, off or device");
}

// `adnet adapters none`
decltype(AdSimSettings::adapters) noAdapters(ScenarioArguments& arguments) {
    // The word `none` is read and required although it carries no information, so that `adnet
    // adapters` alone does not empty the list. The empty result then replaces the whole list.
    arguments.choice("none", {"none"});
    return {};
}

// `adnet settings "{...}"` and `consent settings "{...}"`: a simulation's settings as JSON, read over
// what is set; checked on a probe when the line is read, so that a bad text is a syntax error.
template <class Settings, bool (*read)(const nlohmann::json&, Settings&, std::string&),
          Settings& (*settingsOf)(ScenarioContext&)>
struct JsonSettings {
    // The parsed JSON is kept, not a finished Settings object. Reading it over the live settings
    // at run time leaves alone what earlier steps set and this text does not mention.
    nlohmann::json json;

    static JsonSettings parse(ScenarioArguments& arguments) {
        const std::string text = arguments.text("the settings as JSON");
        nlohmann::json json;
        std::string error;
        // The probe exists only to let `read` judge the values; it is thrown away, and the live
        // settings are not touched while the line is parsed.
        Settings probe;
        // Without a text there is nothing to parse, and going on would add a JSON error to the one
        // already recorded.
        if (!arguments.ok()) return {};
        // The settings are read only from a text that parsed as JSON, so a line gets either the
        // syntax error or the "bad settings" error, not both.
        if (!parseJsonText(text, "the settings", json, error))
            arguments.fail(error);
        else if (!read(json, probe, error))
            arguments.fail("bad settings: " + error);
        return {std::move(json)};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        std::string ignored;
        // The same JSON has already been through `read` on the probe when the line was parsed, so
        // the result and the error text are not looked at here.
        read(json, settingsOf(context), ignored);
        return ScenarioOutcome::done();
    }
};

// ---- the consent SDK ----------------------------------------------------------------------------

ConsentSimSettings& consentSdk(ScenarioContext& context) {
    // The consent simulation's counterpart of adNetwork: a reference to the live settings, used as
    // a template argument by the `consent` commands.
    return context.headless().consent().settings();
}

// The order must match the values of ConsentStatus, because the list is used both ways: the parser
// turns an index into a status and statusText turns a status into an index. For example `required`
// is entry 2, and ConsentStatus::Required is 2.
const std::initializer_list<std::string_view> statusNames{"unknown", "not-required", "required", "obtained"};

std::string statusText(ConsentStatus status) {
    // The status indexes the list directly, so it must be one of the four named values, 0 to 3. A
    // status added to the enum needs its name added to the list as well.
    return std::string(statusNames.begin()[static_cast<std::size_t>(status)]);
}

// `consent status unknown|not-required|required|obtained`: what the next update answers; and the
// status a check expects.
ConsentStatus consentStatus(ScenarioArguments& arguments) {
    return static_cast<ConsentStatus>(arguments.choice("a consent status", statusNames));
}

// `consent update ok | update fails ["message"]`
std::optional<FormError> updateOutcome(ScenarioArguments& arguments) {
    // `ok` gives no error, which also clears the failure set by an earlier `update fails`.
    if (arguments.choice("ok or fails", {"ok", "fails"}) == 0) return std::nullopt;
    // The line can replace the message but not the code: `update fails "offline"` gives code 1
    // with the message "offline".
    FormError error{1, "Consent information could not be updated."};
    if (!arguments.empty()) error.message = arguments.text("the error's message");
    return error;
}

// `consent form available | form unavailable | form load-fails ["message"]`
struct FormAvailability {
    // The index of the chosen word: 0 available, 1 unavailable, 2 load-fails. Both parse and run
    // compare it with 2 to tell the load failure from the two plain settings.
    std::size_t form;
    // Set only for `load-fails`; the other two words leave it empty.
    std::optional<FormError> loadError;

    static FormAvailability parse(ScenarioArguments& arguments) {
        const std::size_t form = arguments.choice("the form", {"available", "unavailable", "load-fails"});
        if (form < 2) return {form, std::nullopt};
        FormError error{4, "The consent form could not be loaded."};
        if (!arguments.empty()) error.message = arguments.text("the error's message");
        return {form, error};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        ConsentSimSettings& settings = consentSdk(context);
        // `load-fails` does not touch availability, so a form that is reported available but then
        // fails to load takes two lines: `consent form available`, then `consent form load-fails`.
        if (form < 2) settings.formAvailable = form == 0;
        // Written in all three cases: `available` and `unavailable` carry no error and so clear
        // one left by an earlier `load-fails`.
        settings.formLoadError = loadError;
        return ScenarioOutcome::done();
    }
};

// `consent choose consent|dismiss|show-error ...`: one per form shown, the last repeats.
std::vector<ConsentChoice> userChoices(ScenarioArguments& arguments) {
    // The loop body runs before its test, so at least one choice is required, and it stops at the
    // first bad word. The cast relies on the three words standing in the order of ConsentChoice.
    // `consent choose dismiss consent` gives two entries: the first form is dismissed, later ones
    // get consent.
    std::vector<ConsentChoice> choices;
    do
        choices.push_back(static_cast<ConsentChoice>(
            arguments.choice("the user's choice", {"consent", "dismiss", "show-error"})));
    while (arguments.ok() && !arguments.empty());
    return choices;
}

// `consent latency 0.3s` and `adnet init-latency 0.2s`
double latency(ScenarioArguments& arguments) {
    // Binds the wording for error messages, leaving a function that takes only the arguments,
    // which is the form SetSetting is given its readers in.
    return durationSeconds(arguments, "a latency");
}

// `consent form-time 2s | form-time never`: how long the user looks at the form before the answer
// the settings give, or never: the form waits for `consent answer`.
std::optional<double> timeOnScreen(ScenarioArguments& arguments) {
    // No value stands for `never`. It must be tried first, because the duration reader would take
    // the word as a malformed duration.
    if (nextWordIs(arguments, "never")) return std::nullopt;
    return durationSeconds(arguments, "the time on screen");
}

// `consent answer consent|dismiss`: the user answers the form on screen.
struct AnswerForm {
    bool consent;

    static AnswerForm parse(ScenarioArguments& arguments) {
        // `dismiss` is listed first so that index 1, `consent`, maps to true.
        return {arguments.choice("the user's answer", {"dismiss", "consent"}) == 1};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        // With no form up there is nothing to answer, and the step fails. A scenario therefore has
        // to wait for the form before this line.
        if (context.headless().consent().answerForm(consent)) return ScenarioOutcome::done();
        return ScenarioOutcome::failed("the consent form on screen", "no consent form");
    }
};

// ---- the user -----------------------------------------------------------------------------------

// The visible banner at a position, or null.
const BannerState* visibleBannerAt(const AdSimulation& ads, AdPosition position) {
    // The list is searched from its end, so when several visible banners share a position the
    // later entry wins. The result points at the list's entry rather than a copy, so callers use
    // it within the step and do not keep it.
    const auto& banners = ads.banners();
    for (auto it = banners.rbegin(); it != banners.rend(); ++it)
        if (it->position == position && it->visible()) return &*it;
    return nullptr;
}

// The "actual" half of a FullScreenCheck failure: the format and unit of the ad that is up, or
// that there is none.
std::string describeFullScreen(const AdSimulation& ads) {
    const std::optional<FullScreenState> up = ads.fullScreen();
    if (!up) return "no full-screen ad";
    return std::string(adFormatName(up->format)) + " " + inQuotes(up->adUnitId) + " on screen";
}

// What the banners at a position look like, for a failure report.
std::string describeBannersAt(const AdSimulation& ads, AdPosition position) {
    // Destroyed banners are left out. Both flags are written for the rest, because a banner that
    // is shown but empty and one that is filled but hidden are different reasons for not being
    // visible. Two banners might read: "a" hidden, filled; "b" shown, empty.
    std::string all;
    for (const BannerState& banner : ads.banners()) {
        if (banner.position != position || banner.destroyed) continue;
        all += (all.empty() ? "" : "; ") + inQuotes(banner.adUnitId) + (banner.shown ? " shown" : " hidden") +
               (banner.filled ? ", filled" : ", empty");
    }
    return all.empty() ? "no banner at " + std::string(adPositionName(position)) : all;
}

// `ad close`, `ad watch`, `ad skip`: the rewarded ad on screen is watched to the end or skipped;
// any full-screen ad is closed.
struct CloseFullScreen {
    enum class Way { Close, Watch, Skip } way;

    // Nothing is read from the line; the way is fixed by which word was registered.
    static CloseFullScreen parse(ScenarioArguments&, Way way) { return {way}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        AdSimulation& ads = context.headless().ads();
        // The choice has to be set before the ad is closed, so that this close already follows it.
        // It stays set for later rewarded ads, even when the step fails because no ad is up. A
        // plain `close` keeps the choice as it was.
        if (way != Way::Close) ads.settings().user.watchRewardedToEnd = way == Way::Watch;
        if (ads.closeFullScreen()) return ScenarioOutcome::done();
        return ScenarioOutcome::failed("a full-screen ad on screen", "no full-screen ad");
    }
};

// `ad close-after 5s | close-after never`: how long the user leaves a full-screen ad up.
std::optional<double> timeAdStaysUp(ScenarioArguments& arguments) {
    // No value means that the ad is not closed after a set time; the scenario then closes it with
    // `ad close`, `watch` or `skip`.
    if (nextWordIs(arguments, "never")) return std::nullopt;
    return durationSeconds(arguments, "how long an ad stays up");
}

// Returns the nested user settings, so that SetSetting can be given a member of AdUserBehaviour
// directly.
AdUserBehaviour& adUser(ScenarioContext& context) {
    return context.headless().ads().settings().user;
}

// `ad tap UNIT|POSITION [back-after 5s]`: the user taps a banner and comes back to the game.
struct TapBanner {
    std::string target;
    // Set when the target is the name of a position; otherwise the target is taken as a unit id. A
    // word that is a position name is thus never looked up as a unit.
    std::optional<AdPosition> position;
    double returnAfter;

    static TapBanner parse(ScenarioArguments& arguments) {
        const std::string target = arguments.text("an ad unit id or a banner position");
        double returnAfter = 5;
        // The tail is optional, but once there is one it must begin with the word `back-after`.
        // `ad tap bottom` returns after 5 seconds, `ad tap bottom back-after 2s` after 2.
        if (!arguments.empty()) {
            arguments.choice("back-after", {"back-after"});
            returnAfter = durationSeconds(arguments, "the time outside the game");
        }
        return {target, adPositionNamed(target), returnAfter};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        AdSimulation& ads = context.headless().ads();
        std::string unit = target;
        // A position is turned into a unit when the step runs, not when the line is read, because
        // the banner standing there depends on what the game has done by then.
        if (position) {
            const BannerState* banner = visibleBannerAt(ads, *position);
            if (!banner)
                return ScenarioOutcome::failed("a visible banner at " + target,
                                               describeBannersAt(ads, *position));
            unit = banner->adUnitId;
        }
        if (ads.tapBanner(unit, returnAfter)) return ScenarioOutcome::done();
        // The tap was refused; the banner is looked up again only to say why. The null test must
        // come first since the others read the banner, and the overlay is tested before visibility
        // because an open overlay is the more exact reason.
        const BannerState* banner = ads.banner(unit);
        return ScenarioOutcome::failed("a visible banner of " + inQuotes(unit),
                                       !banner               ? "no banner of that unit"
                                       : banner->overlayOpen ? "its overlay is already open"
                                       : banner->shown       ? "it is shown but not filled"
                                                             : "it is hidden");
    }
};

// ---- checks -------------------------------------------------------------------------------------

const std::initializer_list<std::string_view> loadingStatusNames{"NotLoaded", "Loading", "Loaded",
                                                                 "NoInventory"};

// The status indexes the names directly, and AdStatusCheck casts an index back to a status, so the
// names must keep the order of AdsLoadingStatus.
std::string loadingStatusText(AdsLoadingStatus status) {
    return std::string(loadingStatusNames.begin()[static_cast<std::size_t>(status)]);
}

struct StatusField {
    std::string_view name;
    // A pointer to the status, not its value, so that a check reads what it is when the step runs.
    ProcessWide<AdsLoadingStatus>* status;
};

// The table is constant and lives as long as the program, which lets a parsed AdStatusCheck keep a
// pointer into it. A further status needs a row here and a larger array size.
const std::array<StatusField, 6> statusFields{{{"rAdStatus", &Handler::rAdStatus},
                                               {"riAdStatus", &Handler::riAdStatus},
                                               {"iAdStatus", &Handler::iAdStatus},
                                               {"smallBannerStatus", &Handler::smallBannerStatus},
                                               {"small2ndBannerStatus", &Handler::small2ndBannerStatus},
                                               {"mediumBannerStatus", &Handler::mediumBannerStatus}}};

// A flag of the ad manager: a process-wide one, or one of the live manager's (null when it reads
// the manager and there is none).
struct ManagerFlag {
    std::string_view name;
    // Gives the flag's present value, or nothing if it needs a live manager and gets null. An
    // empty result is different from false.
    std::function<std::optional<bool>(AdmobAdsManager*)> read;
};

// The flag's address is a template argument, so the reader captures nothing. It ignores the
// manager and answers even when there is none.
template <ProcessWide<bool>* Flag> ManagerFlag staticFlag(std::string_view name) {
    return {name, [](AdmobAdsManager*) { return std::optional<bool>(*Flag); }};
}

// Wraps a reader that takes the manager by reference. The null test is made here once, so the
// readers in the table need none of their own.
template <class Read> ManagerFlag managerFlag(std::string_view name, Read read) {
    return {name, [read](AdmobAdsManager* manager) {
                return manager ? std::optional<bool>(read(*manager)) : std::nullopt;
            }};
}

const std::vector<ManagerFlag>& managerFlags() {
    using M = AdmobAdsManager;
    // Built on the first call and not changed afterwards. AdFlagCheck keeps pointers to the
    // elements, so the vector must not grow or be rebuilt later.
    static const std::vector<ManagerFlag> flags{
        staticFlag<&M::Logs>("Logs"),
        staticFlag<&M::isSmallBannerLoadedFirst>("isSmallBannerLoadedFirst"),
        staticFlag<&M::isSmallBannerLoadedSecond>("isSmallBannerLoadedSecond"),
        staticFlag<&M::isSmallBannerLoadedThird>("isSmallBannerLoadedThird"),
        staticFlag<&M::isMediumBannerLoaded>("isMediumBannerLoaded"),
        staticFlag<&M::Interstitial_HighEcpm>("Interstitial_HighEcpm"),
        staticFlag<&M::FirstBanner_High_Ecpm>("FirstBanner_High_Ecpm"),
        staticFlag<&M::SecondBanner_High_Ecpm>("SecondBanner_High_Ecpm"),
        staticFlag<&M::ThirdBanner_High_Ecpm>("ThirdBanner_High_Ecpm"),
        staticFlag<&M::ThirdBanner_Medium_Ecpm>("ThirdBanner_Medium_Ecpm"),
        staticFlag<&M::MediumBanner_High_Ecpm>("MediumBanner_High_Ecpm"),
        staticFlag<&M::RewardVideo_High_Ecpm>("RewardVideo_High_Ecpm"),
        staticFlag<&M::OrvixRewarded>("OrvixRewarded"),
        managerFlag("isAdmobInitialized", [](M& m) { return m.isAdmobInitialized; }),
        managerFlag("minimizedByAdShow", [](M& m) { return m.minimizedByAdShow; }),
        managerFlag("rewardedInterstitialHighECPMLoaded",
                    [](M& m) { return m.rewardedInterstitialHighECPMLoaded; }),
        // The readiness queries only look.
        managerFlag("IsInterstitialAdReady", [](M& m) { return m.IsInterstitialAdReady(); }),
        managerFlag("IsRewardedAdReady", [](M& m) { return m.IsRewardedAdReady(); }),
        managerFlag("IsRewardedInterstitialAdReady", [](M& m) { return m.IsRewardedInterstitialAdReady(); }),
    };
    return flags;
}

// The known flag names, comma-separated, for the error on an unknown flag; built from the same
// table the lookup uses, so the two cannot differ.
std::string flagList() {
    std::string all;
    for (const ManagerFlag& flag : managerFlags())
        all += (all.empty() ? "" : ", ") + std::string(flag.name);
    return all;
}

// The ad formats stand in the order of AdFormat, since an index is cast to one. `none` has no
// format behind it and must stay last: FullScreenCheck recognises it by being the final entry.
const std::initializer_list<std::string_view> fullScreenNames{"interstitial", "rewarded",
                                                              "rewarded-interstitial", "app-open", "none"};

// `ad-status iAdStatus Loaded`: a loading status of the ad manager's.
struct AdStatusCheck {
    // Null only in the result of a failed parse. run follows the pointer without testing it, so a
    // check whose parse failed must not be run.
    const StatusField* field = nullptr;
    AdsLoadingStatus expected;

    static AdStatusCheck parse(ScenarioArguments& arguments) {
        const std::string name = arguments.word("a loading status field");
        const auto expected =
            static_cast<AdsLoadingStatus>(arguments.choice("a loading status", loadingStatusNames));
        const auto field = std::find_if(statusFields.begin(), statusFields.end(),
                                        [&name](const StatusField& each) { return each.name == name; });
        // Both words have been read by now, so an unknown field is reported with the complete list
        // of those that exist.
        if (field == statusFields.end()) {
            std::string known;
            for (const StatusField& each : statusFields)
                known += (known.empty() ? "" : ", ") + std::string(each.name);
            arguments.fail("unknown status " + inQuotes(name) + " (statuses: " + known + ")");
            return {};
        }
        return {&*field, expected};
    }

    ScenarioOutcome run(ScenarioContext&) const {
        if (*field->status == expected) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(std::string(field->name) + " " + loadingStatusText(expected),
                                       std::string(field->name) + " " + loadingStatusText(*field->status));
    }
};

// `ad-flag isAdmobInitialized true`: a flag of the ad manager's.
struct AdFlagCheck {
    // Points into the table of managerFlags; null only after a failed parse, and run relies on
    // that.
    const ManagerFlag* flag = nullptr;
    bool expected;

    static AdFlagCheck parse(ScenarioArguments& arguments) {
        const std::string name = arguments.word("a flag of the ad manager");
        const bool expected = arguments.boolean("true or false");
        const auto& flags = managerFlags();
        const auto flag = std::find_if(flags.begin(), flags.end(),
                                       [&name](const ManagerFlag& each) { return each.name == name; });
        if (flag == flags.end()) {
            arguments.fail("unknown flag " + inQuotes(name) + " (flags: " + flagList() + ")");
            return {};
        }
        return {&*flag, expected};
    }

    ScenarioOutcome run(ScenarioContext&) const {
        const std::string want = std::string(flag->name) + (expected ? " true" : " false");
        // The manager is looked up when the step runs, since it may come or go during a scenario.
        // Process-wide flags answer without one.
        const std::optional<bool> value = flag->read(AdmobAdsManager::Instance.get());
        // A missing manager fails the check whichever value is expected: `ad-flag
        // isAdmobInitialized false` does not pass merely because there is no manager.
        if (!value) return ScenarioOutcome::failed(want, "no ad manager");
        if (*value == expected) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(want, std::string(flag->name) + (*value ? " true" : " false"));
    }
};

// `banner bottom shown`: whether a banner is visible at a position.
struct BannerCheck {
    // The position as written in the line, kept for the failure messages.
    std::string where;
    AdPosition position;
    bool shown;

    static BannerCheck parse(ScenarioArguments& arguments) {
        const std::string where = arguments.word("a banner position");
        const bool shown = arguments.choice("shown or hidden", {"hidden", "shown"}) == 1;
        const std::optional<AdPosition> position = adPositionNamed(where);
        // The name is judged only when both words were read, so a missing word is not reported as
        // an unknown position.
        if (arguments.ok() && !position) {
            arguments.fail("unknown position " + inQuotes(where) + " (positions: " + positionList() + ")");
            return {};
        }
        // The fallback position is reached only when reading a word has already failed; on a good
        // line `position` holds a value.
        return {where, position.value_or(AdPosition{}), shown};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const AdSimulation& ads = context.headless().ads();
        // `hidden` means that no banner is visible there. It also passes when the position has no
        // banner at all, or one that is shown but still empty.
        const bool visible = visibleBannerAt(ads, position) != nullptr;
        if (visible == shown) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(shown ? "a visible banner at " + where
                                             : "no visible banner at " + where,
                                       describeBannersAt(ads, position));
    }
};

// `fullscreen rewarded`: which full-screen ad is up, if any.
struct FullScreenCheck {
    std::size_t format;

    static FullScreenCheck parse(ScenarioArguments& arguments) {
        return {arguments.choice("a full-screen format", fullScreenNames)};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const AdSimulation& ads = context.headless().ads();
        const std::optional<FullScreenState> up = ads.fullScreen();
        // Taken from the list's size, so it holds if formats are added before `none`. With the
        // five names here, `none` is index 4.
        const bool none = format == fullScreenNames.size() - 1;
        // The conditional binds more loosely than the `&&`, so for a format both an ad on screen
        // and the right format are needed. `fullscreen rewarded` is index 1 and passes only if the
        // ad up has format value 1.
        if (none ? !up : up && static_cast<std::size_t>(up->format) == format) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(none ? "no full-screen ad"
                                            : std::string(adFormatName(static_cast<AdFormat>(format))) +
                                                  " on screen",
                                       describeFullScreen(ads));
    }
};

// `ad-calls loadInterstitial "unit" 2`: how often the game called the ad SDK, for one unit or all.
struct AdCallsCheck {
    std::string name;
    // Empty when the line names no unit; the calls are then counted for all units together.
    std::string unit;
    int count;

    static AdCallsCheck parse(ScenarioArguments& arguments) {
        const std::string name = arguments.word("an ad SDK call");
        std::string unit;
        // The unit is optional, so the next word decides: an unquoted word that begins with a
        // digit is the count. `ad-calls loadRewarded 2` expects two calls over all units, while
        // `ad-calls loadRewarded "2" 1` expects one for unit 2. Testing `quoted` first keeps
        // front() off an empty quoted text, and the cast is needed because isdigit is undefined
        // for negative char values.
        if (const ScenarioToken* next = arguments.peek();
            next && (next->quoted || !std::isdigit(static_cast<unsigned char>(next->text.front()))))
            unit = arguments.text("an ad unit id");
        return {name, unit, arguments.integer("how many calls")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const int made = context.headless().ads().callCount(name, unit);
        const std::string what = name + (unit.empty() ? "" : " " + inQuotes(unit));
        // The count must match exactly, not at least, so 0 checks that a call was not made.
        if (made == count) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(std::to_string(count) + " x " + what,
                                       std::to_string(made) + " x " + what);
    }
};

// `consent-calls requestConsentInfoUpdate 1`: how often the game called the consent SDK.
struct ConsentCallsCheck {
    std::string name;
    int count;

    static ConsentCallsCheck parse(ScenarioArguments& arguments) {
        return {arguments.word("a consent SDK call"), arguments.integer("how many calls")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        // Consent calls belong to no ad unit, so the name alone selects the count; as in
        // AdCallsCheck, it has to match exactly.
        const int made = context.headless().consent().callCount(name);
        if (made == count) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(std::to_string(count) + " x " + name,
                                       std::to_string(made) + " x " + name);
    }
};

// Checks the status through the query the game itself uses. `consent status` sets what the next
// update will answer, so this check sees that value only after an update has completed.
struct ConsentStatusCheck {
    ConsentStatus expected;

    static ConsentStatusCheck parse(ScenarioArguments& arguments) { return {consentStatus(arguments)}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        const ConsentStatus status = context.headless().consent().consentStatus();
        if (status == expected) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(statusText(expected), statusText(status));
    }
};

struct ConsentFormCheck {
    bool shown;

    static ConsentFormCheck parse(ScenarioArguments& arguments) {
        return {arguments.choice("shown or hidden", {"hidden", "shown"}) == 1};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        // Whether a form is up at this moment; a form that is loaded but not shown counts as
        // hidden.
        const bool up = context.headless().consent().formOnScreen();
        if (up == shown) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(shown ? "the consent form on screen" : "no consent form",
                                       up ? "the consent form on screen" : "no consent form");
    }
};

// Whether the consent flow is still running: a controller that has not removed itself.
struct ConsentFlowCheck {
    bool running;

    static ConsentFlowCheck parse(ScenarioArguments& arguments) {
        return {arguments.choice("running or ended", {"ended", "running"}) == 1};
    }

    ScenarioOutcome run(ScenarioContext&) const {
        const GDPRController* controller = GDPRController::_instance.get();
        // A controller that has begun to remove itself counts as ended although the object can
        // still be reached. Testing the pointer alone would report the flow as running for too
        // long.
        const bool live = controller && !controller->removing();
        if (live == running) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(running ? "the consent flow running" : "the consent flow ended",
                                       live ? "the consent controller is still there"
                                            : "no consent controller");
    }
};

} // namespace

// Registers the verbs of this area: commands change the simulations or act as the user, checks
// compare state. Each subcommand is given as its word, its usage text and a function that turns
// the rest of the line into a step, so a new one needs a row here and a type with parse and run,
// or a reader for SetSetting.
void addAdVerbs(ScenarioVerbs& verbs) {
    using Way = CloseFullScreen::Way;
    // `fill` and `fail` share one step type and need a lambda to pass the flag that tells them
    // apart. The rows without extra arguments name parseStep directly.
    verbs.addCommand(
        "adnet", "a network setting",
        {{"fill", "UNIT|all", [](ScenarioArguments& a) { return parseStep<UnitAnswer>(a, true); }},
         {"fail", "UNIT|all [\"message\"]",
          [](ScenarioArguments& a) { return parseStep<UnitAnswer>(a, false); }},
         {"latency", "UNIT|all 0.5s", parseStep<UnitLatency>},
         {"network", "on|off|device",
          parseStep<SetSetting<adNetwork, &AdSimSettings::networkReachable, networkOrDevice>>},
         {"adapter", "NAME ready|not-ready [\"description\"]", parseStep<SetAdapter>},
         {"adapters", "none", parseStep<SetSetting<adNetwork, &AdSimSettings::adapters, noAdapters>>},
         {"init-latency", "0.2s",
          parseStep<SetSetting<adNetwork, &AdSimSettings::initializationLatencySeconds, latency>>},
         {"settings", "\"{...}\"", parseStep<JsonSettings<AdSimSettings, readAdSimSettings, adNetwork>>}});
    // The `status` row sets `statusAfterUpdate`, not the present status, and `form-time never`
    // leaves the form up until an `answer` row's step closes it.
    verbs.addCommand(
        "consent", "a consent setting or answer",
        {{"status", "unknown|not-required|required|obtained",
          parseStep<SetSetting<consentSdk, &ConsentSimSettings::statusAfterUpdate, consentStatus>>},
         {"update", "ok|fails [\"message\"]",
          parseStep<SetSetting<consentSdk, &ConsentSimSettings::updateError, updateOutcome>>},
         {"form", "available|unavailable|load-fails [\"message\"]", parseStep<FormAvailability>},
         {"choose", "consent|dismiss|show-error ...",
          parseStep<SetSetting<consentSdk, &ConsentSimSettings::choices, userChoices>>},
         {"latency", "0.3s", parseStep<SetSetting<consentSdk, &ConsentSimSettings::latencySeconds, latency>>},
         {"form-time", "2s|never",
          parseStep<SetSetting<consentSdk, &ConsentSimSettings::formSecondsOnScreen, timeOnScreen>>},
         {"answer", "consent|dismiss", parseStep<AnswerForm>},
         {"settings", "\"{...}\"",
          parseStep<JsonSettings<ConsentSimSettings, readConsentSimSettings, consentSdk>>}});
    // `close`, `watch` and `skip` take no further words; their lambdas supply the Way that
    // CloseFullScreen stores.
    verbs.addCommand(
        "ad", "what the user does",
        {{"close", "", [](ScenarioArguments& a) { return parseStep<CloseFullScreen>(a, Way::Close); }},
         {"watch", "", [](ScenarioArguments& a) { return parseStep<CloseFullScreen>(a, Way::Watch); }},
         {"skip", "", [](ScenarioArguments& a) { return parseStep<CloseFullScreen>(a, Way::Skip); }},
         {"tap", "UNIT|POSITION [back-after 5s]", parseStep<TapBanner>},
         {"close-after", "5s|never",
          parseStep<SetSetting<adUser, &AdUserBehaviour::closeFullScreenAfterSeconds, timeAdStaysUp>>}});
    // A check is registered by its type, which supplies parse and run, with its verb and a usage
    // line. The usage text is written by hand and has to be kept in step with the words that parse
    // accepts.
    verbs.addCheck<AdStatusCheck>("ad-status",
                                  "ad-status iAdStatus|rAdStatus|... NotLoaded|Loading|Loaded|NoInventory");
    verbs.addCheck<AdFlagCheck>("ad-flag", "ad-flag NAME true|false");
    verbs.addCheck<BannerCheck>("banner", "banner POSITION shown|hidden");
    verbs.addCheck<FullScreenCheck>("fullscreen",
                                    "fullscreen interstitial|rewarded|rewarded-interstitial|app-open|none");
    verbs.addCheck<AdCallsCheck>("ad-calls", "ad-calls NAME [UNIT] N");
    verbs.addCheck<ConsentCallsCheck>("consent-calls", "consent-calls NAME N");
    verbs.addCheck<ConsentStatusCheck>("consent-status",
                                       "consent-status unknown|not-required|required|obtained");
    verbs.addCheck<ConsentFormCheck>("consent-form", "consent-form shown|hidden");
    verbs.addCheck<ConsentFlowCheck>("consent-flow", "consent-flow running|ended");
}

} // namespace patrol
