/*
 * Plays consent runs against the simulation and checks which status, errors and timing a game gets
 * to see, then checks how JSON settings for ads and consent are read. A simulation test fills a
 * settings struct, passes it to start() and asks for an update before it loads a form. Answers
 * come back through callbacks, so a test moves time on with stepUntil or world().advance before it
 * looks at what a callback stored. The settings tests need no world: they read a JSON text into a
 * struct, compare fields, and check that a refused text leaves the struct as it was.
 */
#include "AdSimFixture.h"

#include <gmock/gmock.h>

namespace patrol::test {
namespace {

using ::testing::ElementsAre;

// The request that every consent run here sends. AConsentFormShowsOnceAndTheRequestIsRecorded
// reads the geography and the device id back from lastParameters(), so a change here has to be
// made there too.
ConsentRequestParameters gameParameters() {
    return {false, {DebugGeography::Eea, {"0123456789ABCDEF0123456789ABCDEF"}}};
}

// The update, then forms loaded and shown one after another as long as the table row expects them.
TEST_F(AdSimTest, ConsentOutcomesFollowTheRunsSettings) {
    // What one call to show() must lead to: the text its callback yields and the status right
    // afterwards.
    struct Shown {
        std::string outcome; // "dismissed" or the show error's message
        ConsentStatus after;
    };
    struct Case {
        const char* name;
        ConsentSimSettings settings;
        // Compared with the message alone, where no error also counts as an empty text. A row that
        // expects a failure therefore needs an error with a message.
        std::string updateError; // empty: none
        ConsentStatus afterUpdate;
        bool available;
        std::string loadError; // empty: the form loads
        // One entry per form to show, in order. When they are used up, the loop loads one more
        // form and stops without showing it.
        std::vector<Shown> shows;
        // Read once, after the last form. In this table it is true where the run ends NotRequired
        // or Obtained, and false where it ends Required or Unknown.
        bool canRequestAds;
    };
    ConsentSimSettings base;
    // This 0.4 and the 3 below return as literals in the timing checks of the loop, so the two
    // places must change together.
    base.latencySeconds = 0.4;
    base.formSecondsOnScreen = 3;
    // Works on a copy of base, so what one row changes cannot reach the next row, while the
    // latency and form time stay common to all.
    auto with = [&](auto change) {
        ConsentSimSettings s = base;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"not required, no form",
         base,
         "",
         ConsentStatus::NotRequired,
         false,
         "No available form can be built.",
         {},
         true},
        {"required, consent at the first form",
         with([](ConsentSimSettings& s) {
             // No choices are set here, yet the row ends Obtained: the settings' default answer to
             // a form is consent.
             s.statusAfterUpdate = ConsentStatus::Required;
             s.formAvailable = true;
         }),
         "",
         ConsentStatus::Required,
         true,
         "",
         {{"dismissed", ConsentStatus::Obtained}},
         true},
        {"required, dismissed twice then consent",
         with([](ConsentSimSettings& s) {
             s.statusAfterUpdate = ConsentStatus::Required;
             s.formAvailable = true;
             // Each show takes the next choice, so the status goes Required, Required, Obtained.
             // The loop shows three forms and loads a fourth that it leaves unshown.
             s.choices = {ConsentChoice::Dismiss, ConsentChoice::Dismiss, ConsentChoice::Consent};
         }),
         "",
         ConsentStatus::Required,
         true,
         "",
         {{"dismissed", ConsentStatus::Required},
          {"dismissed", ConsentStatus::Required},
          {"dismissed", ConsentStatus::Obtained}},
         true},
        {"update fails, an earlier run's consent stays",
         with([](ConsentSimSettings& s) {
             // A form is on offer in the settings, but the failed update means the game is told of
             // none and a load ends in an error. The stored consent alone is what still allows
             // ads.
             s.storedStatus = ConsentStatus::Obtained;
             s.updateError = FormError{7, "Offline."};
             s.formAvailable = true;
         }),
         "Offline.",
         ConsentStatus::Obtained,
         false,
         "No available form can be built.",
         {},
         true},
        {"form fails to load",
         with([](ConsentSimSettings& s) {
             // Availability and loading are separate: the game is told that a form exists, and the
             // load then fails. Nothing is shown, so the status stays Required.
             s.statusAfterUpdate = ConsentStatus::Required;
             s.formAvailable = true;
             s.formLoadError = FormError{4, "Form timed out."};
         }),
         "",
         ConsentStatus::Required,
         true,
         "Form timed out.",
         {},
         false},
        {"form cannot be shown",
         with([](ConsentSimSettings& s) {
             s.statusAfterUpdate = ConsentStatus::Required;
             s.formAvailable = true;
             // The failure to show arrives through the same callback as a dismissal and leaves the
             // status as it was, so the game still may not request ads.
             s.choices = {ConsentChoice::ShowError};
             s.showError = FormError{2, "No window."};
         }),
         "",
         ConsentStatus::Required,
         true,
         "",
         {{"No window.", ConsentStatus::Required}},
         false},
        {"unknown status with a form",
         with([](ConsentSimSettings& s) {
             // Closing the form must not turn Unknown into Required: a dismissal keeps whatever
             // status the update gave.
             s.statusAfterUpdate = ConsentStatus::Unknown;
             s.formAvailable = true;
             s.choices = {ConsentChoice::Dismiss};
         }),
         "",
         ConsentStatus::Unknown,
         true,
         "",
         {{"dismissed", ConsentStatus::Unknown}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts again with its own settings. The status read straight afterwards must
        // be the stored one, so nothing of the previous row may show through.
        start({}, c.settings);
        EXPECT_EQ(consent().consentStatus(), c.settings.storedStatus)
            << "before the update: the stored status";

        // Two layers tell three states apart: outer empty means not answered yet, outer set with
        // inner empty means success, and both set means an error.
        std::optional<std::optional<FormError>> updated;
        const double asked = now();
        consent().requestConsentInfoUpdate(gameParameters(),
                                           [&](const std::optional<FormError>& e) { updated = e; });
        EXPECT_FALSE(updated) << "answered inside the call";
        ASSERT_TRUE(stepUntil([&] { return updated.has_value(); }));
        // A lower bound only, because the answer is noticed at the end of a step and may be seen
        // somewhat later than the latency.
        EXPECT_GE(now(), asked + 0.4);
        EXPECT_EQ(updated->has_value() ? (*updated)->message : "", c.updateError);
        EXPECT_EQ(consent().consentStatus(), c.afterUpdate);
        EXPECT_EQ(consent().isConsentFormAvailable(), c.available);

        std::size_t shows = 0;
        // The loop ends at one of its two breaks: after an expected load error, or after a good
        // load with no shows left. With one entry in shows it runs twice: load and show, then load
        // and stop.
        do {
            std::shared_ptr<ConsentForm> form;
            std::optional<FormError> loadError;
            // A failed load hands over a null form, so the form itself cannot tell a failure from
            // an answer still to come.
            bool loaded = false;
            consent().loadConsentForm([&](std::shared_ptr<ConsentForm> f, const std::optional<FormError>& e) {
                loaded = true;
                form = std::move(f);
                loadError = e;
            });
            ASSERT_TRUE(stepUntil([&] { return loaded; }));
            EXPECT_EQ(form == nullptr, loadError.has_value()) << "a form or an error, never both";
            if (!c.loadError.empty()) {
                ASSERT_TRUE(loadError);
                EXPECT_EQ(loadError->message, c.loadError);
                break;
            }
            // Must come before the show: it also keeps the index into c.shows below in range.
            if (shows == c.shows.size()) break;
            ASSERT_TRUE(form);
            std::optional<std::optional<FormError>> dismissed;
            const double put = now();
            form->show([&](const std::optional<FormError>& e) { dismissed = e; });
            ASSERT_TRUE(stepUntil([&] { return dismissed.has_value(); }));
            // Reads the entry first and counts afterwards, so the first show uses entry 0 and
            // leaves shows at 1.
            const Shown& expected = c.shows[shows++];
            EXPECT_EQ(dismissed->has_value() ? (*dismissed)->message : "dismissed", expected.outcome);
            // An error has no such minimum, since a form that never came up has not used any of
            // the user's time.
            if (!dismissed->has_value()) {
                EXPECT_GE(now(), put + 3) << "the user takes the form's time";
            }
            EXPECT_EQ(consent().consentStatus(), expected.after);
        } while (shows <= c.shows.size());
        EXPECT_EQ(consent().canRequestAds(), c.canRequestAds);
    }
}

// Runs whose consent update finds a form.
class ConsentFormTest : public AdSimTest {
protected:
    // The form loaded, with the settings' answers and times; null when it never loads.
    std::shared_ptr<ConsentForm> formOfARequiredConsent(ConsentSimSettings settings) {
        // These three fields replace whatever the caller passed, so a test can vary the others,
        // such as the form's seconds on screen, but not the answer, which is a dismissal.
        settings.statusAfterUpdate = ConsentStatus::Required;
        settings.formAvailable = true;
        settings.choices = {ConsentChoice::Dismiss};
        start({}, settings);
        consent().requestConsentInfoUpdate(gameParameters(), {});
        std::shared_ptr<ConsentForm> form;
        // The update has an empty callback, so nothing signals its answer. Time moves on by a
        // fixed amount instead, and a latency beyond that would have the form requested too early.
        world().advance(1);
        consent().loadConsentForm(
            [&](std::shared_ptr<ConsentForm> f, const std::optional<FormError>&) { form = f; });
        // The result is dropped on purpose of the return value: a load error leaves form null too,
        // and callers check for null before they use it.
        stepUntil([&] { return form != nullptr; });
        return form;
    }
};

// Calls show() twice on one form object. The second call must fail without disturbing the form
// that is already up.
TEST_F(ConsentFormTest, AConsentFormShowsOnceAndTheRequestIsRecorded) {
    const std::shared_ptr<ConsentForm> form = formOfARequiredConsent({});
    ASSERT_TRUE(form);

    std::vector<std::string> outcomes;
    auto note = [&](const std::optional<FormError>& e) { outcomes.push_back(e ? e->message : "dismissed"); };
    form->show(note);
    EXPECT_TRUE(consent().formOnScreen());
    form->show(note);
    ASSERT_TRUE(stepUntil([&] { return outcomes.size() == 2; }));
    // The refusal comes first although its call came second, because the first show is answered
    // only once the form's time on screen is over.
    EXPECT_THAT(outcomes, ElementsAre("The consent form has already been shown.", "dismissed"));
    EXPECT_FALSE(consent().formOnScreen());

    ASSERT_TRUE(consent().lastParameters());
    EXPECT_EQ(consent().lastParameters()->debugSettings.geography, DebugGeography::Eea);
    EXPECT_THAT(consent().lastParameters()->debugSettings.testDeviceHashedIds,
                ElementsAre("0123456789ABCDEF0123456789ABCDEF"));
    // The refused show counts as well: the record is of calls made, not of forms that appeared.
    EXPECT_EQ(consent().callCount("form.show"), 2);
    EXPECT_THAT(timelineText.str(), ::testing::HasSubstr("call requestConsentInfoUpdate"));

    // The update had left Required and an available form, so both checks below would fail if
    // reset() did nothing.
    consent().reset();
    EXPECT_EQ(consent().consentStatus(), ConsentStatus::Unknown);
    EXPECT_FALSE(consent().isConsentFormAvailable());
}

// A window's player answers the form himself: with no time on screen it waits for him, and an
// answer given before the settings' time is the only one the game hears.
TEST_F(ConsentFormTest, TheUsersOwnAnswerTakesTheFormDownAndIsHeardOnce) {
    struct Case {
        const char* name;
        // Empty leaves the form up until someone answers. A number is the time after which the
        // settings' own answer, a dismissal, would take it down.
        std::optional<double> formSeconds;
        bool consent;
        ConsentStatus after;
    };
    const Case cases[] = {
        {"waits for the user, who consents", std::nullopt, true, ConsentStatus::Obtained},
        {"waits for the user, who closes it", std::nullopt, false, ConsentStatus::Required},
        {"answered before the settings' dismissal", 3.0, true, ConsentStatus::Obtained},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsentSimSettings settings;
        settings.formSecondsOnScreen = c.formSeconds;
        // The helper sets the scripted choice to Dismiss, so a row that ends Obtained can owe that
        // only to answerForm(true).
        const std::shared_ptr<ConsentForm> form = formOfARequiredConsent(settings);
        ASSERT_TRUE(form);
        EXPECT_FALSE(consent().answerForm(true)) << "a loaded form is not up until shown";

        int dismissals = 0;
        form->show([&](const std::optional<FormError>& error) {
            EXPECT_FALSE(error);
            ++dismissals;
        });
        // Less than the 3 seconds of the last row, so its form is still up when the player
        // answers.
        world().advance(1);
        EXPECT_TRUE(consent().formOnScreen());
        ASSERT_TRUE(consent().answerForm(c.consent));
        EXPECT_FALSE(consent().formOnScreen());
        EXPECT_EQ(dismissals, 0) << "the game hears of it with the next frame's answers";
        // In the last row this takes the time since the show to 6, past the settings' dismissal at
        // 3. If that were still pending, the count would reach 2.
        world().advance(5);
        EXPECT_EQ(dismissals, 1);
        EXPECT_EQ(consent().consentStatus(), c.after);
        EXPECT_FALSE(consent().answerForm(true));
    }
}

TEST(AdSimSettingsTest, ReadsEveryKeyOfAScenarioFile) {
    // Mixes the accepted spellings: a state by name and by number, and an answer as a word and as
    // an object. The null values stand for settings that are switched off.
    const auto json = nlohmann::json::parse(R"({
        "timing": "realtime",
        "adapters": [{"name": "com.example.ExampleClass", "state": "notReady", "description": "Timeout"},
                     {"name": "com.google.android.gms.ads.MobileAds", "state": 1}],
        "initializationLatency": 1.5, "network": false, "fullScreenPausesApplication": false,
        "defaultUnit": {"latency": 2, "expiry": null},
        "units": {"ca-app-pub-1/2": {"answers": ["noFill", "fill", {"fill": false, "error": {"code": 0,
                  "domain": "d", "message": "Internal error."}, "latency": 4}], "otherwise": "noFill",
                  "expiry": 3600, "refuseShow": true, "failToOpen": {"code": 4, "message": "Gone."},
                  "refresh": 60, "paid": {"micros": 2500, "currency": "EUR", "precision": 3},
                  "reward": {"type": "Coins", "amount": 10}, "adapter": "com.example.Adapter"}},
        "user": {"closeAfter": null, "rewarded": "skip", "bannerTaps": [{"unit": "u", "at": 30, "returnAfter": 6}]}
    })");
    AdSimSettings settings;
    std::string error;
    ASSERT_TRUE(readAdSimSettings(json, settings, error)) << error;
    EXPECT_EQ(settings.timing, AnswerTiming::RealTime);
    ASSERT_EQ(settings.adapters.size(), 2u);
    EXPECT_EQ(settings.adapters[0].second.state, AdapterState::NotReady);
    EXPECT_EQ(settings.adapters[0].second.description, "Timeout");
    EXPECT_EQ(settings.adapters[1].second.state, AdapterState::Ready);
    EXPECT_EQ(settings.initializationLatencySeconds, 1.5);
    EXPECT_EQ(settings.networkReachable, false);
    EXPECT_FALSE(settings.fullScreenPausesApplication);
    EXPECT_EQ(settings.defaultUnit.latencySeconds, 2);
    // The unit's JSON gives no latency of its own, so the 2 comes from defaultUnit. The 4 belongs
    // to its third answer and must stay there.
    const AdUnitBehaviour& unit = settings.unit("ca-app-pub-1/2");
    EXPECT_EQ(unit.latencySeconds, 2) << "a listed unit starts from the default unit";
    ASSERT_EQ(unit.answers.size(), 3u);
    EXPECT_FALSE(unit.answers[0].fill);
    // The bare word stands for a ready-made error, while the object form below carries its own
    // code, domain and message.
    EXPECT_EQ(unit.answers[0].error, adsim::noFill());
    EXPECT_TRUE(unit.answers[1].fill);
    EXPECT_EQ(unit.answers[2].error, (AdError{0, "d", "Internal error."}));
    EXPECT_EQ(unit.answers[2].latencySeconds, 4);
    EXPECT_FALSE(unit.otherwise.fill);
    EXPECT_EQ(unit.expirySeconds, 3600);
    EXPECT_TRUE(unit.refuseShow);
    ASSERT_TRUE(unit.failToOpen);
    EXPECT_EQ(unit.failToOpen->code, 4);
    EXPECT_EQ(unit.failToOpen->message, "Gone.");
    EXPECT_EQ(unit.refreshSeconds, 60);
    EXPECT_EQ(unit.paid, (AdValue{2500, "EUR", AdValue::Precision::Precise}));
    EXPECT_EQ(unit.reward, (Reward{"Coins", 10}));
    EXPECT_EQ(unit.adapterClassName, "com.example.Adapter");
    // Compares addresses: an unlisted unit must yield the default unit itself and not an equal
    // copy.
    EXPECT_EQ(&settings.unit("unlisted"), &settings.defaultUnit);
    EXPECT_FALSE(settings.user.closeFullScreenAfterSeconds);
    EXPECT_FALSE(settings.user.watchRewardedToEnd);
    ASSERT_EQ(settings.user.bannerTaps.size(), 1u);
    EXPECT_EQ(settings.user.bannerTaps[0].adUnitId, "u");
    EXPECT_EQ(settings.user.bannerTaps[0].atSeconds, 30);
    EXPECT_EQ(settings.user.bannerTaps[0].returnAfterSeconds, 6);
}

TEST(AdSimSettingsTest, ABadKeyIsNamedAndChangesNothing) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each expected text gives the full path to the bad key, with list positions counted from 0:
    // "maybe" is the second answer, hence answers[1].
    const Case cases[] = {
        {R"({"netwrok": false})", "netwrok is not a known key"},
        {R"({"timing": "fast"})", "timing must be \"deterministic\" or \"realtime\""},
        {R"({"initializationLatency": -1})", "initializationLatency must not be negative"},
        {R"({"units": {"u": {"answers": ["fill", "maybe"]}}})",
         "units.u.answers[1] must be \"fill\", \"noFill\" or an object"},
        {R"({"units": {"u": {"paid": {"precision": 9}}}})", "units.u.paid.precision must be 0 to 3"},
        {R"({"units": {"u": {"failToOpen": {"text": "x"}}}})", "units.u.failToOpen.text is not a known key"},
        {R"({"user": {"bannerTaps": [{"at": 3}]}})", "user.bannerTaps[0].unit must name an ad unit"},
        {R"({"adapters": [{"name": 3}]})", "adapters[0].name must be a text"},
        {R"([1, 2])", "settings must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        AdSimSettings settings;
        // A marker that no row sets. The row with -1 aims at this very field, so a reader that
        // stored before checking would lose the 9.
        settings.initializationLatencySeconds = 9;
        std::string error;
        EXPECT_FALSE(readAdSimSettings(nlohmann::json::parse(c.json), settings, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(settings.initializationLatencySeconds, 9);
        // Some rows fail inside unit "u". An entry left behind by the half-read text would show up
        // here.
        EXPECT_TRUE(settings.units.empty());
    }
}

TEST(ConsentSimSettingsTest, ReadsItsKeysAndNamesABadOne) {
    ConsentSimSettings settings;
    std::string error;
    // Statuses are given as numbers here: 3 reads as Obtained and 2 as Required. The null for
    // formLoadError means that there is no error.
    ASSERT_TRUE(readConsentSimSettings(nlohmann::json::parse(R"({"storedStatus": 3, "statusAfterUpdate": 2,
        "updateError": {"code": 1, "message": "Offline."}, "formAvailable": true, "formLoadError": null,
        "choices": ["dismiss", "consent"], "showError": {"message": "No window."}, "latency": 1, "formSeconds": 4})"),
                                       settings, error))
        << error;
    EXPECT_EQ(settings.storedStatus, ConsentStatus::Obtained);
    EXPECT_EQ(settings.statusAfterUpdate, ConsentStatus::Required);
    EXPECT_EQ(settings.updateError, (FormError{1, "Offline."}));
    EXPECT_TRUE(settings.formAvailable);
    EXPECT_FALSE(settings.formLoadError);
    EXPECT_THAT(settings.choices, ElementsAre(ConsentChoice::Dismiss, ConsentChoice::Consent));
    EXPECT_EQ(settings.showError.message, "No window.");
    EXPECT_EQ(settings.latencySeconds, 1);
    EXPECT_EQ(settings.formSecondsOnScreen, 4);
    // Reads into the same struct, which holds 4 from the first text, so the null has to clear a
    // value and not merely leave a default.
    ASSERT_TRUE(readConsentSimSettings(nlohmann::json::parse(R"({"formSeconds": null})"), settings, error));
    EXPECT_FALSE(settings.formSecondsOnScreen) << "null: the form waits for the user";

    const ConsentSimSettings before = settings;
    // The latency is valid and stands before the bad status. If keys were stored as they are read,
    // it would now be 2.
    EXPECT_FALSE(readConsentSimSettings(nlohmann::json::parse(R"({"latency": 2, "statusAfterUpdate": 5})"),
                                        settings, error));
    EXPECT_EQ(error, "statusAfterUpdate must be 0 to 3");
    EXPECT_EQ(settings.latencySeconds, before.latencySeconds);
    EXPECT_FALSE(readConsentSimSettings(nlohmann::json::parse(R"({"choices": ["agree"]})"), settings, error));
    EXPECT_EQ(error, "choices holds something other than \"consent\", \"dismiss\" or \"showError\"");
}

} // namespace
} // namespace patrol::test
