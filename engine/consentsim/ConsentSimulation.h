#pragma once

#include "engine/BetweenFrames.h"
#include "engine/adsim/AdSimulation.h"
#include "platform/services/ConsentSdk.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace patrol {

// What the user does with a consent form that is put up.
enum class ConsentChoice {
    Consent,   // gives consent: the status becomes obtained, then the form is dismissed
    Dismiss,   // closes the form without consenting: the status stays as it was
    ShowError, // the form cannot be shown: the dismissal reports ConsentSimSettings::showError
};

struct ConsentSimSettings {
    AnswerTiming timing = AnswerTiming::Deterministic;
    ConsentStatus storedStatus = ConsentStatus::Unknown; // what an earlier run left on the device
    ConsentStatus statusAfterUpdate = ConsentStatus::NotRequired;
    std::optional<FormError> updateError; // the update fails with it and changes nothing
    bool formAvailable = false;
    std::optional<FormError> formLoadError;
    std::vector<ConsentChoice> choices{ConsentChoice::Consent}; // one per form shown; the last repeats
    FormError showError{2, "The consent form could not be presented."};
    double latencySeconds = 0.3; // update and form load answers
    // From a show to the user's choice; none: the form stays up until the user answers it (a window).
    std::optional<double> formSecondsOnScreen = 2.0;
};

// Reads settings from a scenario's JSON object; keys left out keep their value. False with `error`
// naming the first bad key; `settings` is then unchanged.
//   {"timing": "deterministic" | "realtime", "storedStatus": 0..3, "statusAfterUpdate": 0..3,
//    "updateError": ERROR | null, "formAvailable": false, "formLoadError": ERROR | null,
//    "choices": ["consent" | "dismiss" | "showError", ...], "showError": ERROR,
//    "latency": 0.3, "formSeconds": 2 | null}
//   ERROR: {"code": 1, "message": "..."}
bool readConsentSimSettings(const nlohmann::json& json, ConsentSimSettings& settings, std::string& error);

// The simulated consent SDK, one per world. Calls and answers are recorded like the ad simulation's
// (calls: requestConsentInfoUpdate, loadConsentForm, form.show, reset; answers: updated,
// updateFailed, formLoaded, formLoadFailed, consented, dismissed, showFailed), and go on the
// timeline as kind "consent".
class ConsentSimulation final : public ConsentSdk, public BetweenFrames {
public:
    ConsentSimulation(SimHost host, ConsentSimSettings settings);
    ~ConsentSimulation() override;

    // ConsentSdk
    void requestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                  ConsentCompletion onComplete) override;
    ConsentStatus consentStatus() const override;
    bool isConsentFormAvailable() const override;
    bool canRequestAds() const override;
    void loadConsentForm(
        std::function<void(std::shared_ptr<ConsentForm> form, const std::optional<FormError>& error)>
            onComplete) override;
    void reset() override;

    // Hands over the answers that are due; called by the world at the start of each frame.
    void beforeFrame() override;

    ConsentSimSettings& settings();
    const std::vector<SdkEvent>& events() const;
    int callCount(std::string_view name) const;
    // The parameters of the latest update request, if any was made.
    const std::optional<ConsentRequestParameters>& lastParameters() const;
    bool formOnScreen() const;
    // The user answers the form on screen, consenting or closing it: the form goes down at once and
    // the game hears of it with the next frame's answers. False when no form is up.
    bool answerForm(bool consent);
    std::size_t pendingAnswers() const;

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

} // namespace patrol
