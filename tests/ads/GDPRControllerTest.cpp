// The consent flow against the simulated consent SDK: every outcome of the update, the form loop,
// errors, and a second controller that must not start a flow of its own.

#include "ads/GDPRController.h"

#include "ads/AdmobAdsManager.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace patrol::test {
namespace {

const char* const testDevice = "0123456789ABCDEF0123456789ABCDEF";

// The ad manager beside the consent controller, as the first scene has them.
nlohmann::json consentScene() {
    return nlohmann::json::parse(R"({"objects": [
        {"name": "AdManager", "components": [{"type": "AdmobAdsManager", "Loading": "AdManager/Loading"}],
         "children": [{"name": "Loading", "active": false,
                       "components": [{"type": "LoadingAds", "handler": "AdManager"}]}]},
        {"name": "Consent", "components": [{"type": "GDPRController",
                                            "testDeviceHashedId": "0123456789ABCDEF0123456789ABCDEF"}]}
    ]})");
}

struct ConsentWorld {
    explicit ConsentWorld(const ConsentSimSettings& consent) : test({}, settings(consent)) {
        test.load(consentScene());
    }
    static HeadlessHost::Settings settings(const ConsentSimSettings& consent) {
        HeadlessHost::Settings settings;
        settings.consent = consent;
        return settings;
    }

    World& world() { return test.world; }
    ConsentSimulation& sdk() { return test.headless.consent(); }
    // Initialisations of the ad SDK: the manager's own at start, and one more from a finished flow.
    int initializations() { return test.headless.ads().callCount("initialize"); }
    bool controllerAlive() { return test.find("Consent") != nullptr; }
    bool logged(LogLevel level, const std::string& text) {
        const auto& lines = test.world.logHub().captured();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const auto& line) { return line.level == level && line.text == text; });
    }

    TestWorld test;
};

struct Outcome {
    const char* name;
    ConsentStatus storedStatus;
    ConsentStatus afterUpdate;
    bool formAvailable;
    std::optional<FormError> updateError;
    std::optional<FormError> formLoadError;
    std::vector<ConsentChoice> choices;
    // What the run comes to.
    int initializations;
    bool removed;
    int formLoads;
    int formShows;
    std::optional<std::string> errorLine;
};

const FormError updateFailure{7, "Update failed."};
const FormError loadFailure{8, "Form load failed."};
const ConsentSimSettings defaults;

const Outcome outcomes[] = {
    // No form: the ads are initialised once more and the controller goes, whatever the status.
    {"NoFormNotRequired",
     ConsentStatus::Unknown,
     ConsentStatus::NotRequired,
     false,
     {},
     {},
     {},
     2,
     true,
     0,
     0,
     {}},
    {"NoFormRequired", ConsentStatus::Unknown, ConsentStatus::Required, false, {}, {}, {}, 2, true, 0, 0, {}},
    {"NoFormUnknown", ConsentStatus::Unknown, ConsentStatus::Unknown, false, {}, {}, {}, 2, true, 0, 0, {}},
    // Obtained in the same answer: the update and the frame check must not both initialise.
    {"NoFormObtained", ConsentStatus::Unknown, ConsentStatus::Obtained, false, {}, {}, {}, 2, true, 0, 0, {}},
    // Required: the form comes back after each dismissal until the user consents; the reload asked
    // for by the last dismissal is never acted on.
    {"RequiredFormUntilConsent",
     ConsentStatus::Unknown,
     ConsentStatus::Required,
     true,
     {},
     {},
     {ConsentChoice::Dismiss, ConsentChoice::Dismiss, ConsentChoice::Consent},
     2,
     true,
     4,
     3,
     {}},
    {"RequiredFormNeverConsented",
     ConsentStatus::Unknown,
     ConsentStatus::Required,
     true,
     {},
     {},
     {ConsentChoice::Dismiss},
     1,
     false,
     -1,
     -1,
     {}},
    // Obtained with a form: loaded, never shown; the frame check initialises once and removes.
    {"ObtainedWithForm",
     ConsentStatus::Unknown,
     ConsentStatus::Obtained,
     true,
     {},
     {},
     {},
     2,
     true,
     1,
     0,
     {}},
    // Not required or undetermined with a form: the controller stays and never initialises.
    {"NotRequiredWithForm",
     ConsentStatus::Unknown,
     ConsentStatus::NotRequired,
     true,
     {},
     {},
     {},
     1,
     false,
     1,
     0,
     {}},
    {"UnknownWithForm", ConsentStatus::Unknown, ConsentStatus::Unknown, true, {}, {}, {}, 1, false, 1, 0, {}},
    // Errors end their branch with the SDK's text as an error line; the controller stays.
    {"UpdateError",
     ConsentStatus::Unknown,
     ConsentStatus::Required,
     true,
     updateFailure,
     {},
     {},
     1,
     false,
     0,
     0,
     updateFailure.text()},
    {"FormLoadError",
     ConsentStatus::Unknown,
     ConsentStatus::Required,
     true,
     {},
     loadFailure,
     {},
     1,
     false,
     1,
     0,
     loadFailure.text()},
    {"FormShowError",
     ConsentStatus::Unknown,
     ConsentStatus::Required,
     true,
     {},
     {},
     {ConsentChoice::ShowError},
     1,
     false,
     1,
     1,
     defaults.showError.text()},
    // Consent from an earlier run: the first frame acts before the update answers, and the late
    // answer (or its error) does nothing more.
    {"StoredObtained",
     ConsentStatus::Obtained,
     ConsentStatus::NotRequired,
     true,
     {},
     {},
     {},
     2,
     true,
     0,
     0,
     {}},
    {"StoredObtainedUpdateError",
     ConsentStatus::Obtained,
     ConsentStatus::Obtained,
     false,
     updateFailure,
     {},
     {},
     2,
     true,
     0,
     0,
     {}},
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << outcome.name;
}

class ConsentOutcome : public testing::TestWithParam<Outcome> {};

TEST_P(ConsentOutcome, EndsAsTheUpdateAndTheUserDecide) {
    const Outcome& outcome = GetParam();
    ConsentSimSettings consent;
    consent.storedStatus = outcome.storedStatus;
    consent.statusAfterUpdate = outcome.afterUpdate;
    consent.formAvailable = outcome.formAvailable;
    consent.updateError = outcome.updateError;
    consent.formLoadError = outcome.formLoadError;
    if (!outcome.choices.empty()) consent.choices = outcome.choices;
    ConsentWorld run(consent);

    run.world().advance(20);

    EXPECT_EQ(run.initializations(), outcome.initializations);
    EXPECT_EQ(!run.controllerAlive(), outcome.removed);
    EXPECT_EQ(GDPRController::_instance.get() == nullptr, outcome.removed);
    EXPECT_EQ(run.sdk().callCount("requestConsentInfoUpdate"), 1);
    if (outcome.formLoads >= 0) {
        EXPECT_EQ(run.sdk().callCount("loadConsentForm"), outcome.formLoads);
    }
    if (outcome.formShows >= 0) {
        EXPECT_EQ(run.sdk().callCount("form.show"), outcome.formShows);
    }
    if (outcome.errorLine) {
        EXPECT_TRUE(run.logged(LogLevel::Error, *outcome.errorLine)) << run.test.faults();
    }

    // Nothing more happens once the flow has settled.
    const int settled = run.initializations();
    run.world().advance(10);
    EXPECT_EQ(run.initializations(), settled);
}

INSTANTIATE_TEST_SUITE_P(Consent, ConsentOutcome, testing::ValuesIn(outcomes),
                         [](const testing::TestParamInfo<Outcome>& info) {
                             return std::string(info.param.name);
                         });

TEST(GDPRController, AsksAsAnAdultInTheEeaForTheBuildsTestDevice) {
    ConsentWorld run(ConsentSimSettings{});
    run.world().step();

    const auto& parameters = run.sdk().lastParameters();
    ASSERT_TRUE(parameters.has_value());
    EXPECT_FALSE(parameters->tagForUnderAgeOfConsent);
    EXPECT_EQ(parameters->debugSettings.geography, DebugGeography::Eea);
    EXPECT_EQ(parameters->debugSettings.testDeviceHashedIds, std::vector<std::string>{testDevice});
}

TEST(GDPRController, PutsTheFormBackAsSoonAsItIsDismissedWhileConsentIsRequired) {
    ConsentSimSettings consent;
    consent.statusAfterUpdate = ConsentStatus::Required;
    consent.formAvailable = true;
    consent.choices = {ConsentChoice::Dismiss};
    consent.latencySeconds = 0.3;
    consent.formSecondsOnScreen = 2;
    ConsentWorld run(consent);

    // Update at 0.3 s, form loaded and up at 0.6 s, dismissed at 2.6 s, reloaded and up at 2.9 s.
    run.world().advance(1);
    EXPECT_TRUE(run.sdk().formOnScreen());
    run.world().advance(1.65);
    EXPECT_FALSE(run.sdk().formOnScreen());
    run.world().advance(0.35);
    EXPECT_TRUE(run.sdk().formOnScreen());
    EXPECT_EQ(run.sdk().callCount("form.show"), 2);
    EXPECT_TRUE(run.controllerAlive());
}

TEST(GDPRController, SurvivesSceneLoadsWhileItsFlowRuns) {
    ConsentSimSettings consent;
    consent.statusAfterUpdate = ConsentStatus::Required;
    consent.formAvailable = true;
    consent.choices = {ConsentChoice::Dismiss, ConsentChoice::Consent};
    ConsentWorld run(consent);
    run.world().advance(1);

    run.test.load(nlohmann::json::parse(R"({"objects": [{"name": "Menu"}]})"));
    EXPECT_TRUE(run.controllerAlive());
    run.world().advance(10);

    // The flow finished in the new scene.
    EXPECT_FALSE(run.controllerAlive());
    EXPECT_EQ(run.initializations(), 2);
}

TEST(GDPRController, ASecondControllerRemovesItselfAndLeavesTheFirstRunning) {
    ConsentSimSettings consent;
    consent.statusAfterUpdate = ConsentStatus::Required;
    consent.formAvailable = true;
    consent.choices = {ConsentChoice::Dismiss};
    ConsentWorld run(consent);
    run.world().advance(1);
    GDPRController* first = GDPRController::_instance.get();
    ASSERT_NE(first, nullptr);

    run.test.load(nlohmann::json::parse(R"({"objects": [
        {"name": "Consent2", "components": [{"type": "GDPRController"}]}]})"));
    ASSERT_NE(run.test.find("Consent2"), nullptr);
    run.world().step();

    EXPECT_EQ(run.test.find("Consent2"), nullptr);
    EXPECT_EQ(GDPRController::_instance.get(), first);
    EXPECT_EQ(run.sdk().callCount("requestConsentInfoUpdate"), 1);
    const int shows = run.sdk().callCount("form.show");
    run.world().advance(6);
    EXPECT_GT(run.sdk().callCount("form.show"), shows);
    EXPECT_TRUE(run.controllerAlive());
}

TEST(GDPRController, ReportsWhetherConsentIsObtained) {
    ConsentSimSettings consent;
    consent.statusAfterUpdate = ConsentStatus::Required;
    consent.formAvailable = true;
    consent.choices = {ConsentChoice::Consent};
    ConsentWorld run(consent);
    EXPECT_EQ(GDPRController::Instance(run.world()), GDPRController::_instance.get());

    run.world().advance(1);
    EXPECT_FALSE(GDPRController::CheckIfConsentObtained(run.world()));
    run.world().advance(3);
    EXPECT_TRUE(GDPRController::CheckIfConsentObtained(run.world()));
    EXPECT_EQ(GDPRController::Instance(run.world()), nullptr);
}

} // namespace
} // namespace patrol::test
