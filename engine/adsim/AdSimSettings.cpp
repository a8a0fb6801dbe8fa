/*
 * Overlays ad simulation settings given as JSON on settings that already exist. The public
 * function works on a copy, and small readers, one for each nested shape, fill in its parts. They
 * share one failure string: every reader is handed the same string, list loops stop once reading
 * is no longer ok, and the copy replaces the caller's settings only if that string is still empty
 * at the end. The readers may therefore leave half-read values behind on bad input. The default
 * unit is read before the named units, because each of those starts as a copy of it.
 */
#include "engine/adsim/AdSimulation.h"
#include "engine/adsim/SettingsReader.h"

namespace patrol {

namespace {

using adsim::SettingsReader;

// Writes over the error passed in, so the caller chooses its starting values: a fresh answer's
// error, or the ready-made show failure of failToOpen.
void readError(const nlohmann::json& json, const std::string& path, AdError& error, std::string& failure) {
    SettingsReader reader(json, path, failure);
    reader.only({"code", "domain", "message"});
    reader.integer("code", error.code);
    reader.text("domain", error.domain);
    reader.text("message", error.message);
}

// Takes the short form, a bare word, or the long form, an object. Any other word is a failure and
// leaves the answer as it was.
void readAnswer(const nlohmann::json& json, const std::string& path, AdAnswer& answer, std::string& failure) {
    if (json.is_string()) {
        const std::string word = json.get<std::string>();
        if (word == "fill")
            answer = AdAnswer{};
        else if (word == "noFill")
            answer = AdAnswer{false, adsim::noFill(), {}};
        else
            failure = path + " must be \"fill\", \"noFill\" or an object";
        return;
    }
    SettingsReader reader(json, path, failure);
    reader.only({"fill", "error", "latency"});
    // The object is read into a fresh answer and not into the one passed in, so nothing of the old
    // answer mixes with the new one. It is handed over only when reading went well.
    AdAnswer read;
    reader.boolean("fill", read.fill);
    if (const nlohmann::json* error = reader.find("error"))
        readError(*error, reader.path("error"), read.error, failure);
    // An answer without its own latency takes that of its unit when the load is made (nextAnswer).
    reader.optionalNumber("latency", read.latencySeconds);
    if (reader.ok()) answer = read;
}

// Changes the unit in place. For a named unit it already holds the default unit's values, so an
// empty object leaves the unit equal to the default.
void readUnit(const nlohmann::json& json, const std::string& path, AdUnitBehaviour& unit,
              std::string& failure) {
    SettingsReader reader(json, path, failure);
    reader.only({"answers", "otherwise", "latency", "expiry", "refuseShow", "failToOpen", "refresh", "paid",
                 "reward", "adapter"});
    if (const nlohmann::json* answers = reader.find("answers")) {
        if (!answers->is_array()) return reader.fail("answers", "must be a list");
        // A given list replaces the inherited one instead of adding to it. With a default of
        // ["noFill"], a unit that leaves out answers keeps that one entry, while a unit with []
        // has none and gives its otherwise answer from the first load on.
        unit.answers.clear();
        for (std::size_t i = 0; i < answers->size() && reader.ok(); ++i) {
            AdAnswer answer;
            readAnswer((*answers)[i], reader.path("answers") + "[" + std::to_string(i) + "]", answer,
                       failure);
            unit.answers.push_back(answer);
        }
    }
    if (const nlohmann::json* otherwise = reader.find("otherwise"))
        readAnswer(*otherwise, reader.path("otherwise"), unit.otherwise, failure);
    reader.number("latency", unit.latencySeconds);
    reader.optionalNumber("expiry", unit.expirySeconds);
    reader.boolean("refuseShow", unit.refuseShow);
    if (const nlohmann::json* error = reader.find("failToOpen")) {
        // Null takes away a failure inherited from the default unit; leaving the key out keeps it.
        if (error->is_null()) {
            unit.failToOpen.reset();
        } else {
            // The starting error for the object to write over, so that the failure has a domain
            // and a message from the outset.
            AdError read{0, adsim::sdkDomain, "The ad failed to show."};
            readError(*error, reader.path("failToOpen"), read, failure);
            unit.failToOpen = read;
        }
    }
    reader.number("refresh", unit.refreshSeconds);
    if (const nlohmann::json* paid = reader.find("paid")) {
        SettingsReader value(*paid, reader.path("paid"), failure);
        value.only({"micros", "currency", "precision"});
        value.integer64("micros", unit.paid.valueMicros);
        value.text("currency", unit.paid.currencyCode);
        // The reader fills an int, so the enum goes through one, starting from the value the unit
        // has now. The range check covers that int: 3 passes, while 4 and -1 are failures, and the
        // cast value is then dropped with the rest of the copy.
        int precision = static_cast<int>(unit.paid.precision);
        value.integer("precision", precision);
        if (precision < 0 || precision > 3) value.fail("precision", "must be 0 to 3");
        unit.paid.precision = static_cast<AdValue::Precision>(precision);
    }
    if (const nlohmann::json* reward = reader.find("reward")) {
        SettingsReader value(*reward, reader.path("reward"), failure);
        value.only({"type", "amount"});
        value.text("type", unit.reward.type);
        value.number("amount", unit.reward.amount, false);
    }
    reader.text("adapter", unit.adapterClassName);
}

// Reads what the simulated user does: when full-screen ads are left, whether rewarded ads are
// watched to the end, and which banners are tapped when.
void readUser(const nlohmann::json& json, AdUserBehaviour& user, std::string& failure) {
    SettingsReader reader(json, "user", failure);
    reader.only({"closeAfter", "rewarded", "bannerTaps"});
    // With no time set, a full-screen ad stays up until closeFullScreen() is called.
    reader.optionalNumber("closeAfter", user.closeFullScreenAfterSeconds);
    if (const nlohmann::json* rewarded = reader.find("rewarded")) {
        // Comparing the JSON value itself with a word is simply false for a number or a list, so a
        // value of the wrong type ends in the same failure as an unknown word.
        if (*rewarded == "watch")
            user.watchRewardedToEnd = true;
        else if (*rewarded == "skip")
            user.watchRewardedToEnd = false;
        else
            reader.fail("rewarded", "must be \"watch\" or \"skip\"");
    }
    if (const nlohmann::json* taps = reader.find("bannerTaps")) {
        if (!taps->is_array()) return reader.fail("bannerTaps", "must be a list");
        // As with a unit's answers, the new list replaces the planned taps already there.
        user.bannerTaps.clear();
        for (std::size_t i = 0; i < taps->size() && reader.ok(); ++i) {
            SettingsReader tap((*taps)[i], "user.bannerTaps[" + std::to_string(i) + "]", failure);
            tap.only({"unit", "at", "returnAfter"});
            AdUserBehaviour::BannerTap read;
            tap.text("unit", read.adUnitId);
            tap.number("at", read.atSeconds);
            tap.number("returnAfter", read.returnAfterSeconds);
            // A tap finds its banner by ad unit id when it falls due, so a plan without an id
            // could not say which banner it means.
            if (read.adUnitId.empty()) tap.fail("unit", "must name an ad unit");
            user.bannerTaps.push_back(read);
        }
    }
}

} // namespace

// Returns false with the reason in `error` and leaves `settings` untouched; on success `error` is
// left as it was. Keys are taken in the order of this code, whatever their order in the JSON.
bool readAdSimSettings(const nlohmann::json& json, AdSimSettings& settings, std::string& error) {
    AdSimSettings read = settings;
    std::string failure;
    SettingsReader reader(json, "", failure);
    reader.only({"timing", "adapters", "initializationLatency", "network", "fullScreenPausesApplication",
                 "defaultUnit", "units", "user"});
    reader.timing("timing", read.timing);
    if (const nlohmann::json* adapters = reader.find("adapters")) {
        if (!adapters->is_array()) {
            reader.fail("adapters", "must be a list");
        } else {
            // The given adapters replace the earlier ones and keep their order in the list.
            read.adapters.clear();
            for (std::size_t i = 0; i < adapters->size() && reader.ok(); ++i) {
                SettingsReader adapter((*adapters)[i], "adapters[" + std::to_string(i) + "]", failure);
                adapter.only({"name", "state", "description"});
                std::string name;
                // An adapter entry without a state counts as ready.
                AdapterStatus status{AdapterState::Ready, "Ready"};
                adapter.text("name", name);
                if (const nlohmann::json* state = adapter.find("state")) {
                    if (*state == "ready")
                        status.state = AdapterState::Ready;
                    else if (*state == "notReady")
                        status.state = AdapterState::NotReady;
                    else if (state->is_number_integer())
                        status.state = static_cast<AdapterState>(state->get<int>());
                    else
                        adapter.fail("state", "must be \"ready\", \"notReady\" or a number");
                }
                adapter.text("description", status.description);
                read.adapters.emplace_back(std::move(name), std::move(status));
            }
        }
    }
    reader.number("initializationLatency", read.initializationLatencySeconds);
    if (const nlohmann::json* network = reader.find("network")) {
        // Null hands the question back to the device, where the host offers that; true or false
        // overrides it (see reachable).
        if (network->is_null())
            read.networkReachable.reset();
        else if (network->is_boolean())
            read.networkReachable = network->get<bool>();
        else
            reader.fail("network", "must be true, false or null");
    }
    reader.boolean("fullScreenPausesApplication", read.fullScreenPausesApplication);
    if (const nlohmann::json* unit = reader.find("defaultUnit"))
        readUnit(*unit, "defaultUnit", read.defaultUnit, failure);
    if (const nlohmann::json* units = reader.find("units")) {
        if (!units->is_object()) {
            reader.fail("units", "must be an object keyed by ad unit id");
        } else {
            // Ids not named here keep the settings they had. These were full copies when they were
            // made, so a new default unit does not reach them.
            for (const auto& [id, unit] : units->items()) {
                if (!reader.ok()) break;
                // Starts from the default unit just read and not from an earlier entry for this
                // id, so naming a unit again replaces it as a whole.
                AdUnitBehaviour behaviour = read.defaultUnit;
                readUnit(unit, "units." + id, behaviour, failure);
                read.units[id] = std::move(behaviour);
            }
        }
    }
    if (const nlohmann::json* user = reader.find("user")) readUser(*user, read.user, failure);
    // This one check covers the nested readers too, since they all report into the same string.
    if (!failure.empty()) {
        error = failure;
        return false;
    }
    settings = std::move(read);
    return true;
}

} // namespace patrol
