// The ad network, the consent SDK and the player's dealings with ads: commands that set how the
// simulated SDKs answer and act as the user on what they put up, and checks on the ad state.

#include "ads/AdmobAdsManager.h"
#include "ads/GDPRController.h"
#include "app/Scenario.h"
#include "engine/World.h"
#include "engine/adsim/AdSimulation.h"
#include "engine/consentsim/ConsentSimulation.h"
#include "platform/object/Runtime.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

namespace patrol {

namespace {

// The text goes in as it stands, with quotes inside it left unescaped, so the result suits a
// report to a reader and not something to parse again.
std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Banner positions as scripts write them, in the SDK's order.
constexpr std::array<std::string_view, 7> positionNames{
    "top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right", "center"};

// The enumerator's value is the index, so positionNames must keep the order and the number of
// AdPosition's values: value 0 reads "top", value 6 "center".
std::string_view positionText(AdPosition position) {
    return positionNames[static_cast<std::size_t>(position)];
}

// The reverse of positionText, by exact spelling. An unknown word is no error here: the `ad tap`
// command then takes the word for an ad unit id, while the `banner` check reports it with the list
// of positions.
std::optional<AdPosition> readPosition(std::string_view word) {
    for (std::size_t i = 0; i < positionNames.size(); ++i)
        if (positionNames[i] == word) return static_cast<AdPosition>(i);
    return std::nullopt;
}

// Joins the names for an error message. The separator goes before a name only when something
// precedes it, which gives "top, bottom, top-left" with no comma at either end.
std::string positionList() {
    std::string all;
    for (std::string_view name : positionNames)
        all += (all.empty() ? "" : ", ") + std::string(name);
    return all;
}

// A duration that is read as plain seconds of the network's time, not frames.
double durationSeconds(ScenarioArguments& arguments, std::string_view what) {
    // The type of a duration cannot tell seconds from frames, so a frame count such as a wait
    // would accept has to be refused here. The ok() test keeps an error found earlier from being
    // replaced by this one. The amount is returned even after a failure, so a caller must go by
    // arguments.ok() and not by the number.
    const ScenarioDuration duration = arguments.duration(what);
    if (arguments.ok() && duration.inFrames) arguments.fail(std::string(what) + " is given in seconds: 0.5s");
    return duration.amount;
}

// ---- the ad network -----------------------------------------------------------------------------

// The units a setting applies to: one unit by its id (listed from then on), or `all`: the default
// and every unit listed so far.
void forUnits(AdSimSettings& settings, const std::string& unit,
              const std::function<void(AdUnitBehaviour&)>& apply) {
    // The word `all` is reserved: a unit whose id is "all" cannot be set by itself.
    if (unit == "all") {
        // The default changes along with the listed units, so a unit listed later starts with this
        // setting too.
        apply(settings.defaultUnit);
        for (auto& [id, behaviour] : settings.units)
            apply(behaviour);
        return;
    }
    // A unit named for the first time starts as a copy of the default, so a command that sets one
    // property keeps the others. With a default latency of 0.5s, `fail X` lists X with that 0.5s
    // and the failing answer. From then on X has its own entry, and a later change reaches it by
    // its id or by `all`.
    auto listed = settings.units.find(unit);
    if (listed == settings.units.end()) listed = settings.units.emplace(unit, settings.defaultUnit).first;
    apply(listed->second);
}

// Works in two stages. While the script is read, the arguments are parsed and turned into a
// function that edits the settings; the returned step runs that function when its turn comes. The
// functions capture their values by copy, because the locals they are built from are gone by then.
// An error in an argument after the first word stays recorded in arguments, and a step is still
// returned.
ScenarioStep adNetworkCommand(ScenarioArguments& arguments) {
    // The result is the word's index in this list, and the case labels below rely on it. A new
    // word needs its own case, and "settings" must remain the one that falls to the default
    // branch.
    const std::size_t setting =
        arguments.choice("a network setting", {"fill", "fail", "latency", "network", "adapter", "adapters",
                                               "init-latency", "settings"});
    // After an unknown word the index stands for no setting, so the switch must not go on to read
    // arguments by it.
    if (!arguments.ok()) return {};
    using Apply = std::function<void(AdSimSettings&)>;
    // Set once in each branch of the switch; the step at the end copies it and would throw if a
    // branch left it empty.
    Apply apply;
    switch (setting) {
    case 0:   // fill UNIT|all
    case 1: { // fail UNIT|all ["message"]
        const std::string unit = arguments.text("an ad unit id or all");
        // Both commands share this branch: `fill` is index 0 and gives fill = true, `fail` is
        // index 1 and gives false. The message is optional and belongs to `fail` alone; without it
        // the answer keeps the error message it was constructed with.
        AdAnswer answer;
        answer.fill = setting == 0;
        if (setting == 1 && !arguments.empty()) answer.error.message = arguments.text("the error's message");
        // Scripted answers still queued for a unit would come first; the command says what the
        // next load gets.
        apply = [unit, answer](AdSimSettings& settings) {
            forUnits(settings, unit, [&answer](AdUnitBehaviour& behaviour) {
                behaviour.answers.clear();
                behaviour.otherwise = answer;
            });
        };
        break;
    }
    case 2: { // latency UNIT|all 0.5s
        const std::string unit = arguments.text("an ad unit id or all");
        const double latency = durationSeconds(arguments, "a latency");
        // Only the latency is touched, so a unit's queued and standing answers stay as earlier
        // commands left them.
        apply = [unit, latency](AdSimSettings& settings) {
            forUnits(settings, unit,
                     [latency](AdUnitBehaviour& behaviour) { behaviour.latencySeconds = latency; });
        };
        break;
    }
    case 3: { // network on|off|device
        // Three outcomes in one optional: true for on, false for off, and empty for `device`,
        // which takes back an earlier on or off.
        std::optional<bool> reachable;
        // The next word is looked at before it is consumed, because boolean() reads only the on
        // and off forms. A quoted "device" does not count as the keyword and goes on to boolean().
        if (const ScenarioToken* next = arguments.peek(); next && !next->quoted && next->text == "device")
            arguments.word("device");
        else
            reachable = arguments.boolean("on, off or device");
        apply = [reachable](AdSimSettings& settings) { settings.networkReachable = reachable; };
        break;
    }
    case 4: { // adapter NAME ready|not-ready ["description"]
        const std::string name = arguments.text("an adapter class name");
        // The order matters more than it seems: the index is cast to AdapterState on the next
        // line, so "not-ready" must be 0 and "ready" 1, although the usage text names them the
        // other way round.
        const std::size_t state = arguments.choice("the adapter's state", {"not-ready", "ready"});
        // The description follows the state unless the script gives its own: `adapter X ready`
        // gets "Ready", and `adapter X ready "slow"` gets "slow".
        AdapterStatus status{static_cast<AdapterState>(state), state == 1 ? "Ready" : "Not ready"};
        if (!arguments.empty()) status.description = arguments.text("the adapter's description");
        apply = [name, status](AdSimSettings& settings) {
            // The adapters are a list of pairs and not a map, so the name has to be searched for.
            // A known adapter is overwritten in its place, which keeps the order of the list and
            // avoids a second entry of the same name; a new one goes to the end.
            auto& adapters = settings.adapters;
            auto same = std::find_if(adapters.begin(), adapters.end(),
                                     [&](const auto& entry) { return entry.first == name; });
            if (same != adapters.end())
                same->second = status;
            else
                adapters.emplace_back(name, status);
        };
        break;
    }
    case 5: { // adapters none
        // The result is not needed. The call consumes the word and refuses anything else, so that
        // a bare `adapters` does not empty the list by accident.
        arguments.choice("none", {"none"});
        apply = [](AdSimSettings& settings) { settings.adapters.clear(); };
        break;
    }
    case 6: { // init-latency 0.2s
        const double latency = durationSeconds(arguments, "a latency");
        apply = [latency](AdSimSettings& settings) { settings.initializationLatencySeconds = latency; };
        break;
    }
    default: { // settings "{...}"
        const std::string text = arguments.text("the settings as JSON");
        // The false turns exceptions off: malformed text gives a discarded value, which is tested
        // below, instead of throwing out of the script reader.
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        std::string error;
        // A scratch object for a trial run. Reading the JSON into it while the script is being
        // read lets a bad setting be reported then, and leaves the world's settings untouched.
        AdSimSettings probe;
        // The discarded case must be tested first, as it keeps text that is not JSON away from
        // readAdSimSettings. The message below then tells the two failures apart, and error has
        // text only for the second.
        if (arguments.ok() && (json.is_discarded() || !readAdSimSettings(json, probe, error)))
            arguments.fail(json.is_discarded() ? "the settings are not JSON" : "bad settings: " + error);
        // The JSON is captured rather than the probe, so the step applies it to the settings of
        // that moment instead of replacing them with a whole default-built object. The error is
        // dropped because the same JSON has already been through the trial read.
        apply = [json](AdSimSettings& settings) {
            std::string ignored;
            readAdSimSettings(json, settings, ignored);
        };
        break;
    }
    }
    // The settings are fetched from the context when the step runs, not while the script is read,
    // when there is no context to ask. Errors belong to the reading stage, so the step itself
    // reports done.
    return [apply](ScenarioContext& context) {
        apply(context.world().adSimulation().settings());
        return ScenarioOutcome::done();
    };
}

// ---- the consent SDK ----------------------------------------------------------------------------

const std::initializer_list<std::string_view> statusNames{"unknown", "not-required", "required", "obtained"};

// The status value is the index, so statusNames must follow the order of ConsentStatus; the
// `consent status` command and the `consent-status` check rely on the same order when they cast an
// index back. An initializer_list has no index operator, hence the begin().
std::string statusText(ConsentStatus status) {
    return std::string(statusNames.begin()[static_cast<std::size_t>(status)]);
}

// Follows the pattern of adNetworkCommand: the words are parsed into a function first, and the
// returned step applies it to the consent simulation's settings later. Here too the case labels
// are indices into the word list.
ScenarioStep consentCommand(ScenarioArguments& arguments) {
    const std::size_t setting = arguments.choice(
        "a consent setting", {"status", "update", "form", "choose", "latency", "form-time", "settings"});
    if (!arguments.ok()) return {};
    using Apply = std::function<void(ConsentSimSettings&)>;
    Apply apply;
    switch (setting) {
    case 0: { // status unknown|not-required|required|obtained: what the next update answers
        // The current status is not written here, so a `consent-status` check right after this
        // command still compares with the status the simulation already has.
        const auto status = static_cast<ConsentStatus>(arguments.choice("a consent status", statusNames));
        apply = [status](ConsentSimSettings& settings) { settings.statusAfterUpdate = status; };
        break;
    }
    case 1: { // update ok | update fails ["message"]
        const std::size_t outcome = arguments.choice("ok or fails", {"ok", "fails"});
        // Stays empty for `ok`, and assigning the empty value is what lifts an earlier `update
        // fails`.
        std::optional<FormError> error;
        if (outcome == 1) {
            // A failing update needs a complete error even when the script gives no text, so the
            // code and a standard message are filled in first and an optional argument replaces
            // the message alone.
            error = FormError{1, "Consent information could not be updated."};
            if (!arguments.empty()) error->message = arguments.text("the error's message");
        }
        apply = [error](ConsentSimSettings& settings) { settings.updateError = error; };
        break;
    }
    case 2: { // form available | form unavailable | form load-fails ["message"]
        const std::size_t form = arguments.choice("the form", {"available", "unavailable", "load-fails"});
        std::optional<FormError> error;
        if (form == 2) {
            error = FormError{4, "The consent form could not be loaded."};
            if (!arguments.empty()) error->message = arguments.text("the error's message");
        }
        // The two fields change by different rules. `available` and `unavailable` set the flag
        // and, with the empty error, clear an earlier load failure. `load-fails` sets the error
        // and leaves the flag as it was: after `form available` and then `form load-fails` the
        // form still counts as available, but carries a load error.
        apply = [form, error](ConsentSimSettings& settings) {
            if (form < 2) settings.formAvailable = form == 0;
            settings.formLoadError = error;
        };
        break;
    }
    case 3: { // choose consent|dismiss|show-error ...: one per form shown, the last repeats
        // The loop body runs before the test, so at least one choice is demanded, and the ok()
        // test ends it at the first bad word. The words must follow the order of ConsentChoice, as
        // their index is cast to it. For `choose dismiss consent` the list holds two entries, used
        // for the first form and for those after it.
        std::vector<ConsentChoice> choices;
        do
            choices.push_back(static_cast<ConsentChoice>(
                arguments.choice("the user's choice", {"consent", "dismiss", "show-error"})));
        while (arguments.ok() && !arguments.empty());
        // The whole list is replaced, so choices left over from an earlier command do not mix with
        // the new ones.
        apply = [choices](ConsentSimSettings& settings) { settings.choices = choices; };
        break;
    }
    case 4: { // latency 0.3s
        const double latency = durationSeconds(arguments, "a latency");
        apply = [latency](ConsentSimSettings& settings) { settings.latencySeconds = latency; };
        break;
    }
    case 5: { // form-time 2s: how long the user looks at the form
        const double time = durationSeconds(arguments, "the time on screen");
        apply = [time](ConsentSimSettings& settings) { settings.formSecondsOnScreen = time; };
        break;
    }
    default: { // settings "{...}"
        const std::string text = arguments.text("the settings as JSON");
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        std::string error;
        // Serves the same trial read as in adNetworkCommand: errors surface while the script is
        // read, and the step later reads the same JSON into the live settings.
        ConsentSimSettings probe;
        if (arguments.ok() && (json.is_discarded() || !readConsentSimSettings(json, probe, error)))
            arguments.fail(json.is_discarded() ? "the settings are not JSON" : "bad settings: " + error);
        apply = [json](ConsentSimSettings& settings) {
            std::string ignored;
            readConsentSimSettings(json, settings, ignored);
        };
        break;
    }
    }
    return [apply](ScenarioContext& context) {
        apply(context.world().consentSimulation().settings());
        return ScenarioOutcome::done();
    };
}

// ---- the user -----------------------------------------------------------------------------------

// The visible banner at a position, or null.
const BannerState* visibleBannerAt(const AdSimulation& ads, AdPosition position) {
    // The search runs from the back, so when several visible banners share a position the one
    // latest in the list is found. The result points into the simulation's own list, so use it
    // before doing anything that may change that list.
    const auto& banners = ads.banners();
    for (auto it = banners.rbegin(); it != banners.rend(); ++it)
        if (it->position == position && it->visible()) return &*it;
    return nullptr;
}

std::string describeFullScreen(const AdSimulation& ads) {
    // An empty state means that nothing is up, and it must be tested before the format and the
    // unit id are read.
    const std::optional<FullScreenState> up = ads.fullScreen();
    if (!up) return "no full-screen ad";
    return std::string(adFormatName(up->format)) + " " + inQuotes(up->adUnitId) + " on screen";
}

// What the banners at a position look like, for a failure report.
std::string describeBannersAt(const AdSimulation& ads, AdPosition position) {
    // Hidden and unfilled banners are listed on purpose, since they explain why visibleBannerAt
    // found nothing; destroyed ones are left out. Two banners at one position could read: "a"
    // shown, empty; "b" hidden, filled.
    std::string all;
    for (const BannerState& banner : ads.banners()) {
        if (banner.position != position || banner.destroyed) continue;
        all += (all.empty() ? "" : "; ") + inQuotes(banner.adUnitId) + (banner.shown ? " shown" : " hidden") +
               (banner.filled ? ", filled" : ", empty");
    }
    return all.empty() ? "no banner at " + std::string(positionText(position)) : all;
}

// Unlike the settings commands, most of these steps act on what is on screen at the moment they
// run, so they can fail then even though the script was read without error.
ScenarioStep userCommand(ScenarioArguments& arguments) {
    const std::size_t action =
        arguments.choice("what the user does", {"close", "watch", "skip", "tap", "close-after"});
    if (!arguments.ok()) return {};
    // The first three words, with indices 0 to 2, take no argument and share one step: close,
    // watch, skip.
    if (action <= 2) {
        // The rewarded ad on screen is watched to the end or skipped; any full-screen ad is closed.
        return [action](ScenarioContext& context) {
            AdSimulation& ads = context.world().adSimulation();
            // Set before the close, so that the choice is in force when the ad ends. It is a
            // lasting setting and not a property of this one ad: a later `close` leaves it alone
            // and so repeats the last `watch` or `skip`.
            if (action != 0) ads.settings().user.watchRewardedToEnd = action == 1;
            if (ads.closeFullScreen()) return ScenarioOutcome::done();
            return ScenarioOutcome::failed("a full-screen ad on screen", "no full-screen ad");
        };
    }
    if (action == 4) { // close-after 5s | close-after never
        // Empty stands for `never`. As with `network device`, the keyword has to be recognised
        // before the argument is read as a duration, and a quoted one does not count.
        std::optional<double> after;
        if (const ScenarioToken* next = arguments.peek(); next && !next->quoted && next->text == "never")
            arguments.word("never");
        else
            after = durationSeconds(arguments, "how long an ad stays up");
        return [after](ScenarioContext& context) {
            context.world().adSimulation().settings().user.closeFullScreenAfterSeconds = after;
            return ScenarioOutcome::done();
        };
    }
    // tap UNIT|POSITION [back-after 5s]
    const std::string target = arguments.text("an ad unit id or a banner position");
    // Seconds outside the game when the script names no time; `back-after` replaces it.
    double returnAfter = 5;
    if (!arguments.empty()) {
        // The list has a single word, so the call only demands the keyword before the duration and
        // its result is not needed.
        arguments.choice("back-after", {"back-after"});
        returnAfter = durationSeconds(arguments, "the time outside the game");
    }
    // A position name wins over a unit id, so a unit called "top" could not be tapped by its id.
    // The word is classified now, but the banner at the position is looked up when the step runs,
    // because banners come and go in between.
    const std::optional<AdPosition> position = readPosition(target);
    return [target, position, returnAfter](ScenarioContext& context) {
        AdSimulation& ads = context.world().adSimulation();
        std::string unit = target;
        if (position) {
            const BannerState* banner = visibleBannerAt(ads, *position);
            if (!banner)
                return ScenarioOutcome::failed("a visible banner at " + target,
                                               describeBannersAt(ads, *position));
            // The id is copied out of the banner before the tap, so nothing below depends on the
            // pointer into the banner list.
            unit = banner->adUnitId;
        }
        if (ads.tapBanner(unit, returnAfter)) return ScenarioOutcome::done();
        // The tap was refused, so the banner is looked up once more for the reason. The order of
        // the tests counts: a shown banner whose overlay is open has to be caught before the
        // `shown` test, or it would be reported as not filled.
        const BannerState* banner = ads.banner(unit);
        return ScenarioOutcome::failed("a visible banner of " + inQuotes(unit),
                                       !banner               ? "no banner of that unit"
                                       : banner->overlayOpen ? "its overlay is already open"
                                       : banner->shown       ? "it is shown but not filled"
                                                             : "it is hidden");
    };
}

// ---- checks -------------------------------------------------------------------------------------

const std::initializer_list<std::string_view> loadingStatusNames{"NotLoaded", "Loading", "Loaded",
                                                                 "NoInventory"};

// Indexes by the enumerator's value, so the four names must follow the order of AdsLoadingStatus.
// The `ad-status` check casts in the other direction with the same list.
std::string loadingStatusText(AdsLoadingStatus status) {
    return std::string(loadingStatusNames.begin()[static_cast<std::size_t>(status)]);
}

// Links the name a script uses to the live status. The pointer lets a step read the value at the
// time it runs, long after the script was parsed.
struct StatusField {
    std::string_view name;
    ProcessWide<AdsLoadingStatus>* status;
};

// The rows are found by name, so their order is free, but the size must match their number: a
// larger size would add entries with an empty name and a null status pointer.
const std::array<StatusField, 6> statusFields{{{"rAdStatus", &Handler::rAdStatus},
                                               {"riAdStatus", &Handler::riAdStatus},
                                               {"iAdStatus", &Handler::iAdStatus},
                                               {"smallBannerStatus", &Handler::smallBannerStatus},
                                               {"small2ndBannerStatus", &Handler::small2ndBannerStatus},
                                               {"mediumBannerStatus", &Handler::mediumBannerStatus}}};

// A flag of the ad manager: a process-wide one, or one of the live manager's (null when it reads
// the manager and there is none).
struct ManagerFlag {
    // A view, not a copy, so the name must outlive the table; the string literals used below do.
    std::string_view name;
    // Called with the live manager or null at each check, so the value is read afresh and not
    // remembered.
    std::function<std::optional<bool>(AdmobAdsManager*)> read;
};

// The flag's address is a template argument, so the lambda needs no capture and ignores the
// manager it is given. Process-wide flags can therefore be checked even while no manager exists.
template <ProcessWide<bool>* Flag> ManagerFlag staticFlag(std::string_view name) {
    return {name, [](AdmobAdsManager*) { return std::optional<bool>(*Flag); }};
}

// Wraps a reader that takes a reference, so the null test is done once here and the lambdas in the
// table need none. An empty result makes the check fail whichever value was expected.
template <class Read> ManagerFlag managerFlag(std::string_view name, Read read) {
    return {name, [read](AdmobAdsManager* manager) {
                return manager ? std::optional<bool>(read(*manager)) : std::nullopt;
            }};
}

const std::vector<ManagerFlag>& managerFlags() {
    using M = AdmobAdsManager;
    // Built on the first call and shared from then on. A new flag needs one row here and is then
    // known to the `ad-flag` check and to its list of names. A reader must not change the manager,
    // since a check is meant to observe it.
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

// Used for the message about an unknown flag, so a misspelt name is answered with the ones that
// exist.
std::string flagList() {
    std::string all;
    for (const ManagerFlag& flag : managerFlags())
        all += (all.empty() ? "" : ", ") + std::string(flag.name);
    return all;
}

// The first four names follow the order of AdFormat, since the `fullscreen` check compares and
// casts by index. The word "none" is no format and must stay last, because the check recognises it
// by that place.
const std::initializer_list<std::string_view> fullScreenNames{"interstitial", "rewarded",
                                                              "rewarded-interstitial", "app-open", "none"};

// Each check has the same two stages as the commands: arguments and names are verified while the
// script is read, and an empty step is returned if they are wrong. The step then compares once and
// returns done, or failed with the expected and the found state as text.
void addAdChecks(ScenarioVerbs& verbs) {
    verbs.addCheck("ad-status", "ad-status iAdStatus|rAdStatus|... NotLoaded|Loading|Loaded|NoInventory",
                   [](ScenarioArguments& arguments) -> ScenarioStep {
                       const std::string name = arguments.word("a loading status field");
                       const auto expected = static_cast<AdsLoadingStatus>(
                           arguments.choice("a loading status", loadingStatusNames));
                       auto field = std::find_if(statusFields.begin(), statusFields.end(),
                                                 [&](const StatusField& each) { return each.name == name; });
                       // An unknown name is reported only if the reading went well so far, so that
                       // a bad status word keeps its own message.
                       if (arguments.ok() && field == statusFields.end()) {
                           std::string known;
                           for (const StatusField& each : statusFields)
                               known += (known.empty() ? "" : ", ") + std::string(each.name);
                           arguments.fail("unknown status " + inQuotes(name) + " (statuses: " + known + ")");
                       }
                       // Has to come before the capture below, which dereferences the iterator and
                       // must not do so at the end of the table.
                       if (!arguments.ok()) return {};
                       // The table row is copied, but its pointer still leads to the live status,
                       // so the comparison uses the value at the time of the check.
                       return [field = *field, expected](ScenarioContext&) {
                           if (*field.status == expected) return ScenarioOutcome::done();
                           return ScenarioOutcome::failed(
                               std::string(field.name) + " " + loadingStatusText(expected),
                               std::string(field.name) + " " + loadingStatusText(*field.status));
                       };
                   });

    verbs.addCheck("ad-flag", "ad-flag NAME true|false", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string name = arguments.word("a flag of the ad manager");
        const bool expected = arguments.boolean("true or false");
        const auto& flags = managerFlags();
        auto flag = std::find_if(flags.begin(), flags.end(),
                                 [&](const ManagerFlag& each) { return each.name == name; });
        if (arguments.ok() && flag == flags.end())
            arguments.fail("unknown flag " + inQuotes(name) + " (flags: " + flagList() + ")");
        // Guards the dereference of the iterator in the capture below, as in `ad-status`.
        if (!arguments.ok()) return {};
        return [flag = *flag, expected](ScenarioContext&) {
            const std::string want = std::string(flag.name) + (expected ? " true" : " false");
            // The instance is asked for on each run, because the manager may appear or go away
            // after the script was read.
            const std::optional<bool> value = flag.read(AdmobAdsManager::Instance.get());
            // An absent manager is a failure even for `false`, so a flag of a missing manager
            // cannot pass for one that is off.
            if (!value) return ScenarioOutcome::failed(want, "no ad manager");
            if (*value == expected) return ScenarioOutcome::done();
            return ScenarioOutcome::failed(want, std::string(flag.name) + (*value ? " true" : " false"));
        };
    });

    verbs.addCheck("banner", "banner POSITION shown|hidden",
                   [](ScenarioArguments& arguments) -> ScenarioStep {
                       const std::string where = arguments.word("a banner position");
                       // Listing "hidden" first makes the index 1 mean shown, which turns the word
                       // directly into the bool.
                       const bool shown = arguments.choice("shown or hidden", {"hidden", "shown"}) == 1;
                       const std::optional<AdPosition> position = readPosition(where);
                       if (arguments.ok() && !position)
                           arguments.fail("unknown position " + inQuotes(where) +
                                          " (positions: " + positionList() + ")");
                       if (!arguments.ok()) return {};
                       return [position = *position, where, shown](ScenarioContext& context) {
                           const AdSimulation& ads = context.world().adSimulation();
                           // `hidden` passes whenever no visible banner is found at the position,
                           // so also when no banner was ever created there. On a failure the
                           // description lists what is there, hidden and unfilled banners
                           // included.
                           const bool visible = visibleBannerAt(ads, position) != nullptr;
                           if (visible == shown) return ScenarioOutcome::done();
                           return ScenarioOutcome::failed(shown ? "a visible banner at " + where
                                                                : "no visible banner at " + where,
                                                          describeBannersAt(ads, position));
                       };
                   });

    verbs.addCheck("fullscreen", "fullscreen interstitial|rewarded|rewarded-interstitial|app-open|none",
                   [](ScenarioArguments& arguments) -> ScenarioStep {
                       const std::size_t format = arguments.choice("a full-screen format", fullScreenNames);
                       if (!arguments.ok()) return {};
                       return [format](ScenarioContext& context) {
                           const AdSimulation& ads = context.world().adSimulation();
                           const std::optional<FullScreenState> up = ads.fullScreen();
                           // With five names the index 4 is "none". It has to be singled out
                           // before any cast to AdFormat, which has no such value in this list.
                           const bool none = format == fullScreenNames.size() - 1;
                           // For `none` the state must be empty; otherwise an ad must be up and
                           // its format must equal the index. The test of `up` comes first and
                           // guards the access to its format.
                           if (none ? !up : up && static_cast<std::size_t>(up->format) == format)
                               return ScenarioOutcome::done();
                           return ScenarioOutcome::failed(
                               none ? "no full-screen ad"
                                    : std::string(adFormatName(static_cast<AdFormat>(format))) + " on screen",
                               describeFullScreen(ads));
                       };
                   });

    verbs.addCheck("ad-calls", "ad-calls NAME [UNIT] N", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string name = arguments.word("an ad SDK call");
        std::string unit;
        // The unit is optional, so the next token decides: a quoted one, or one that does not
        // begin with a digit, is a unit id, and anything else is the count. In `ad-calls Load 2`
        // the unit stays empty, and in `ad-calls Load "7x" 2` the quotes make 7x a unit. The
        // quoted test comes first, so front() is not called on an empty quoted text.
        if (const ScenarioToken* next = arguments.peek();
            next && (next->quoted || !std::isdigit(static_cast<unsigned char>(next->text.front()))))
            unit = arguments.text("an ad unit id");
        const int count = arguments.integer("how many calls");
        if (!arguments.ok()) return {};
        return [name, unit, count](ScenarioContext& context) {
            // The count has to match exactly; one call too many fails as much as one too few.
            const int made = context.world().adSimulation().callCount(name, unit);
            const std::string what = name + (unit.empty() ? "" : " " + inQuotes(unit));
            if (made == count) return ScenarioOutcome::done();
            return ScenarioOutcome::failed(std::to_string(count) + " x " + what,
                                           std::to_string(made) + " x " + what);
        };
    });

    verbs.addCheck("consent-calls", "consent-calls NAME N", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string name = arguments.word("a consent SDK call");
        const int count = arguments.integer("how many calls");
        if (!arguments.ok()) return {};
        return [name, count](ScenarioContext& context) {
            // Counted by name alone, as consent calls belong to no ad unit, and compared exactly
            // like the ad calls.
            const int made = context.world().consentSimulation().callCount(name);
            if (made == count) return ScenarioOutcome::done();
            return ScenarioOutcome::failed(std::to_string(count) + " x " + name,
                                           std::to_string(made) + " x " + name);
        };
    });

    verbs.addCheck("consent-status", "consent-status unknown|not-required|required|obtained",
                   [](ScenarioArguments& arguments) -> ScenarioStep {
                       const auto expected =
                           static_cast<ConsentStatus>(arguments.choice("a consent status", statusNames));
                       if (!arguments.ok()) return {};
                       return [expected](ScenarioContext& context) {
                           // Reads the status the simulation holds now, which can differ from the
                           // one set by `consent status` for the next update.
                           const ConsentStatus status = context.world().consentSimulation().consentStatus();
                           if (status == expected) return ScenarioOutcome::done();
                           return ScenarioOutcome::failed(statusText(expected), statusText(status));
                       };
                   });

    verbs.addCheck(
        "consent-form", "consent-form shown|hidden", [](ScenarioArguments& arguments) -> ScenarioStep {
            // As in the `banner` check, the word order makes index 1 the true case.
            const bool shown = arguments.choice("shown or hidden", {"hidden", "shown"}) == 1;
            if (!arguments.ok()) return {};
            return [shown](ScenarioContext& context) {
                const bool up = context.world().consentSimulation().formOnScreen();
                if (up == shown) return ScenarioOutcome::done();
                return ScenarioOutcome::failed(shown ? "the consent form on screen" : "no consent form",
                                               up ? "the consent form on screen" : "no consent form");
            };
        });

    // Whether the consent flow is still running: a controller that has not removed itself.
    verbs.addCheck("consent-flow", "consent-flow running|ended",
                   [](ScenarioArguments& arguments) -> ScenarioStep {
                       const bool running = arguments.choice("running or ended", {"ended", "running"}) == 1;
                       if (!arguments.ok()) return {};
                       return [running](ScenarioContext&) {
                           const GDPRController* controller = GDPRController::_instance.get();
                           // A controller that is being removed counts as gone, although the
                           // instance may still point to it. `ended` therefore also passes when
                           // there has been no controller at all, so a script that wants to see
                           // the flow finish should check `running` first.
                           const bool live = controller && !controller->removing();
                           if (live == running) return ScenarioOutcome::done();
                           return ScenarioOutcome::failed(
                               running ? "the consent flow running" : "the consent flow ended",
                               live ? "the consent controller is still there" : "no consent controller");
                       };
                   });
}

} // namespace

// Registers the three commands and then the checks. The usage texts repeat the words that the
// parsing functions accept, so both must be changed together when a form is added or renamed.
void addAdVerbs(ScenarioVerbs& verbs) {
    verbs.addCommand(
        "adnet",
        "adnet fill UNIT|all | adnet fail UNIT|all [\"message\"] | adnet latency UNIT|all 0.5s | "
        "adnet network on|off|device | adnet adapter NAME ready|not-ready [\"description\"] | "
        "adnet adapters none | adnet init-latency 0.2s | adnet settings \"{...}\"",
        adNetworkCommand);
    verbs.addCommand(
        "consent",
        "consent status unknown|not-required|required|obtained | consent update ok|fails [\"message\"] | "
        "consent form available|unavailable|load-fails [\"message\"] | "
        "consent choose consent|dismiss|show-error ... | consent latency 0.3s | "
        "consent form-time 2s | consent settings \"{...}\"",
        consentCommand);
    verbs.addCommand(
        "ad",
        "ad close | ad watch | ad skip | ad tap UNIT|POSITION [back-after 5s] | ad close-after 5s|never",
        userCommand);
    addAdChecks(verbs);
}

} // namespace patrol
