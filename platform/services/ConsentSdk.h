#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace patrol {

// The game's view of the user-consent SDK that asks for consent to personalised advertising.
//
// Threads: as for the ad SDK (platform/AdSdk.h), every call is made on the game thread and every
// completion is delivered on the game thread between frames, never from inside the call that caused
// it. Each request is answered exactly once.

enum class ConsentStatus : int { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };

// Where the SDK pretends the device is, for testing the flow away from the region.
enum class DebugGeography : int { Disabled = 0, Eea = 1, NotEea = 2 };

struct ConsentDebugSettings {
    DebugGeography geography = DebugGeography::Disabled;
    // Hashed device identifiers (32 upper-case hexadecimal digits) the debug geography applies to.
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings debugSettings;
};

struct FormError {
    int code = 0;
    std::string message;

    // The error in its text form, as the game writes it to its log.
    std::string text() const {
        return "FormError{code=" + std::to_string(code) + ", message=" + message + "}";
    }
    bool operator==(const FormError&) const = default;
};

using ConsentCompletion = std::function<void(const std::optional<FormError>& error)>;

class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    // Puts the form up; `onDismissed` runs when the user has left it (no error) or when it could not
    // be shown (an error). The consent status reflects the user's choice by then.
    virtual void show(ConsentCompletion onDismissed) = 0;
};

class ConsentSdk {
public:
    virtual ~ConsentSdk() = default;

    // Asks whether consent is needed; afterwards consentStatus and isConsentFormAvailable say so.
    virtual void requestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                          ConsentCompletion onComplete) = 0;
    // What is known now: the stored status of an earlier run until an update has answered.
    virtual ConsentStatus consentStatus() const = 0;
    virtual bool isConsentFormAvailable() const = 0;
    // True when ads may be requested: consent obtained, or not required.
    virtual bool canRequestAds() const = 0;
    virtual void loadConsentForm(
        std::function<void(std::shared_ptr<ConsentForm> form, const std::optional<FormError>& error)>
            onComplete) = 0;
    // Forgets the consent information, stored status included; for testing.
    virtual void reset() = 0;
};

} // namespace patrol
