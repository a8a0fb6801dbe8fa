/*
 * Simulates a consent SDK for the game. A call is logged at once, and its answer is put on a
 * schedule that later changes the state and runs the game's completion; beforeFrame() has the
 * schedule post what is due. The usual path is an information update, which sets the status and
 * whether a form is available, then loading a form, showing it, and an answer from either a timer
 * or answerForm(). All state sits in one shared Core, which scheduled answers and loaded forms
 * refer to weakly, so they do not keep it alive once the simulation is destroyed.
 */
#include "engine/consentsim/ConsentSimulation.h"

#include "engine/adsim/SettingsReader.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

namespace patrol {

namespace {

// Calls a copy, so the handler may replace or destroy the original while it runs. An empty handler
// is skipped.
template <class Handler, class... Args> void notify(const Handler& handler, Args&&... args) {
    if (Handler copy = handler) copy(std::forward<Args>(args)...);
}

} // namespace

struct ConsentSimulation::Core : std::enable_shared_from_this<Core> {
    // The parameters have the same names as the members and are already moved from when the later
    // members are set up, hence `this->`. It works because `host` and `settings` are declared
    // before `status` and `schedule`, and members are initialised in that order.
    Core(SimHost host, ConsentSimSettings settings)
        : host(std::move(host)), settings(std::move(settings)), status(this->settings.storedStatus),
          schedule(this->host.handOver, this->host.clock, this->settings.timing) {}

    SimHost host;
    ConsentSimSettings settings;
    ConsentStatus status;
    bool formAvailable = false;
    bool formUp = false;
    // The position in settings.choices. A choice of ShowError uses up an entry too, although no
    // form appears.
    std::size_t formsShown = 0;
    ConsentCompletion onFormDismissed; // the game's completion for the form on screen
    std::optional<ConsentRequestParameters> parameters;
    std::vector<SdkEvent> events;
    AnswerSchedule schedule;

    // `answer` is true for what the simulation tells the game and false for what the game asks.
    // The host's recorder is optional, but `events` is always filled, and callCount() depends on
    // it.
    void log(bool answer, std::string name, std::string detail = {}) {
        if (host.record)
            host.record("consent",
                        (answer ? "answer " : "call ") + name + (detail.empty() ? "" : " (" + detail + ")"),
                        detail.empty()
                            ? nlohmann::json{{"direction", answer ? "answer" : "call"}, {"event", name}}
                            : nlohmann::json{{"direction", answer ? "answer" : "call"},
                                             {"event", name},
                                             {"detail", detail}});
        events.push_back({schedule.now(), answer, std::move(name), {}, std::move(detail)});
    }

    // The form, answered, is gone: the status and the game's completion follow the answer.
    void dismissForm(bool consented, const ConsentCompletion& onDismissed) {
        // The status changes before the completion runs, so a completion that asks canRequestAds()
        // already sees the consent. A dismissal leaves the status as it was and is not reported as
        // an error.
        if (consented) {
            status = ConsentStatus::Obtained;
            log(true, "consented");
        } else {
            log(true, "dismissed");
        }
        notify(onDismissed, std::optional<FormError>{});
    }

    // The last choice repeats once the list is used up: with Dismiss, Consent the first showing is
    // dismissed and all later ones are consented to. An empty list means Dismiss.
    ConsentChoice nextChoice() {
        if (settings.choices.empty()) return ConsentChoice::Dismiss;
        const std::size_t index = std::min(formsShown++, settings.choices.size() - 1);
        return settings.choices[index];
    }
};

namespace {

class SimConsentForm final : public ConsentForm {
public:
    explicit SimConsentForm(std::weak_ptr<ConsentSimulation::Core> core) : m_core(std::move(core)) {}

    void show(ConsentCompletion onDismissed) override {
        const auto core = m_core.lock();
        // Once the simulation is gone, showing a form does nothing and the completion is not
        // called.
        if (!core) return;
        core->log(false, "form.show");
        const std::weak_ptr<ConsentSimulation::Core> weakCore = m_core;
        // A loaded form is good for one showing, like the SDK's.
        std::optional<FormError> refusal;
        if (m_used)
            refusal = FormError{5, "The consent form has already been shown."};
        else if (core->formUp)
            refusal = FormError{5, "Another consent form is on screen."};
        // A refusal takes no entry from the choices and does not mark the form as used, so a form
        // refused because another was up can still be shown later.
        if (refusal) {
            core->schedule.after(0, [weakCore, error = *refusal, onDismissed] {
                if (const auto live = weakCore.lock()) live->log(true, "showFailed", error.text());
                notify(onDismissed, std::optional<FormError>(error));
            });
            return;
        }
        // Set before the choice is looked at, so a showing that ends in ShowError spends the form
        // as well; showing it again is refused with code 5.
        m_used = true;
        const ConsentChoice choice = core->nextChoice();
        if (choice == ConsentChoice::ShowError) {
            core->schedule.after(0, [weakCore, onDismissed] {
                const auto live = weakCore.lock();
                if (!live) return;
                // The error is read when the answer runs, so a change to the settings made in the
                // meantime counts.
                live->log(true, "showFailed", live->settings.showError.text());
                notify(onDismissed, std::optional<FormError>(live->settings.showError));
            });
            return;
        }
        core->formUp = true;
        // The completion waits in the Core because either the timer or answerForm() may end the
        // showing; whichever comes first takes it.
        core->onFormDismissed = onDismissed;
        if (!core->settings.formSecondsOnScreen) return; // the user answers it
        const std::size_t form = core->formsShown;
        core->schedule.after(*core->settings.formSecondsOnScreen, [weakCore, choice, form] {
            const auto live = weakCore.lock();
            // A form the user answered first has its answer already.
            if (!live || !live->formUp || live->formsShown != form) return;
            // Cleared before the completion runs, so the completion can show another form straight
            // away. The exchange empties the stored completion, which keeps it from being called
            // twice.
            live->formUp = false;
            live->dismissForm(choice == ConsentChoice::Consent, std::exchange(live->onFormDismissed, {}));
        });
    }

private:
    std::weak_ptr<ConsentSimulation::Core> m_core;
    bool m_used = false;
};

} // namespace

ConsentSimulation::ConsentSimulation(SimHost host, ConsentSimSettings settings)
    : m_core(std::make_shared<Core>(std::move(host), std::move(settings))) {}

ConsentSimulation::~ConsentSimulation() = default;

void ConsentSimulation::requestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                                 ConsentCompletion onComplete) {
    // Kept as soon as the call is made, so lastParameters() shows them even before the answer or
    // if the update fails.
    m_core->parameters = parameters;
    m_core->log(false, "requestConsentInfoUpdate",
                std::string("under age ") + (parameters.tagForUnderAgeOfConsent ? "true" : "false") +
                    ", geography " + std::to_string(static_cast<int>(parameters.debugSettings.geography)) +
                    ", " + std::to_string(parameters.debugSettings.testDeviceHashedIds.size()) +
                    " test devices");
    const std::weak_ptr<Core> weakCore = m_core;
    // The latency is fixed at the time of the call, while the result is taken from the settings as
    // they are when the answer runs.
    m_core->schedule.after(m_core->settings.latencySeconds, [weakCore, onComplete] {
        const auto core = weakCore.lock();
        if (!core) return;
        // A failed update leaves the status and the form's availability as they were.
        if (core->settings.updateError) {
            core->log(true, "updateFailed", core->settings.updateError->text());
            notify(onComplete, core->settings.updateError);
            return;
        }
        // The new state is in place before the completion runs, so the game can read it from
        // there.
        core->status = core->settings.statusAfterUpdate;
        core->formAvailable = core->settings.formAvailable;
        core->log(true, "updated", "status " + std::to_string(static_cast<int>(core->status)));
        notify(onComplete, std::optional<FormError>{});
    });
}

ConsentStatus ConsentSimulation::consentStatus() const {
    return m_core->status;
}

bool ConsentSimulation::isConsentFormAvailable() const {
    return m_core->formAvailable;
}

bool ConsentSimulation::canRequestAds() const {
    return m_core->status == ConsentStatus::Obtained || m_core->status == ConsentStatus::NotRequired;
}

void ConsentSimulation::loadConsentForm(
    std::function<void(std::shared_ptr<ConsentForm> form, const std::optional<FormError>& error)>
        onComplete) {
    m_core->log(false, "loadConsentForm");
    const std::weak_ptr<Core> weakCore = m_core;
    m_core->schedule.after(m_core->settings.latencySeconds, [weakCore, onComplete] {
        const auto core = weakCore.lock();
        if (!core) return;
        std::optional<FormError> error = core->settings.formLoadError;
        // This is the availability taken over by the last successful update, not the one in the
        // settings. Loading a form before any update therefore fails with code 3, unless a
        // configured load error takes precedence.
        if (!error && !core->formAvailable) error = FormError{3, "No available form can be built."};
        if (error) {
            core->log(true, "formLoadFailed", error->text());
            notify(onComplete, std::shared_ptr<ConsentForm>{}, error);
            return;
        }
        core->log(true, "formLoaded");
        // Each load makes a new form object, and with it the right to one more showing.
        notify(onComplete, std::shared_ptr<ConsentForm>(std::make_shared<SimConsentForm>(weakCore)),
               std::optional<FormError>{});
    });
}

// Touches only the status and the availability. Scheduled answers, a form on screen, the position
// in the choices and the event log stay, so an update still pending can set the status again.
void ConsentSimulation::reset() {
    m_core->log(false, "reset");
    m_core->status = ConsentStatus::Unknown;
    m_core->formAvailable = false;
}

void ConsentSimulation::beforeFrame() {
    m_core->schedule.postDue();
}

ConsentSimSettings& ConsentSimulation::settings() {
    return m_core->settings;
}

const std::vector<SdkEvent>& ConsentSimulation::events() const {
    return m_core->events;
}

// Counts calls, not answers, by exact name. A refused showing counts under "form.show" too, since
// show() logs before it checks.
int ConsentSimulation::callCount(std::string_view name) const {
    return static_cast<int>(
        std::count_if(m_core->events.begin(), m_core->events.end(),
                      [&](const SdkEvent& event) { return !event.answer && event.name == name; }));
}

const std::optional<ConsentRequestParameters>& ConsentSimulation::lastParameters() const {
    return m_core->parameters;
}

bool ConsentSimulation::formOnScreen() const {
    return m_core->formUp;
}

bool ConsentSimulation::answerForm(bool consent) {
    if (!m_core->formUp) return false;
    // Cleared at once, although the completion only runs from the schedule: a second answer
    // returns false, and the timer finds no form to close. The completion moves into the scheduled
    // answer, so a form shown in between keeps its own.
    m_core->formUp = false;
    const std::weak_ptr<Core> weakCore = m_core;
    m_core->schedule.after(0, [weakCore, consent, onDismissed = std::exchange(m_core->onFormDismissed, {})] {
        if (const auto live = weakCore.lock()) live->dismissForm(consent, onDismissed);
    });
    return true;
}

std::size_t ConsentSimulation::pendingAnswers() const {
    return m_core->schedule.pending();
}

namespace {

using adsim::SettingsReader;

void readStatus(SettingsReader& reader, std::string_view key, ConsentStatus& status) {
    int value = static_cast<int>(status);
    reader.integer(key, value);
    // The check is made on the integer, before the cast, so `status` never takes a number outside
    // 0 to 3; a 4 is reported and the old status stays.
    if (value < 0 || value > 3) return reader.fail(key, "must be 0 to 3");
    status = static_cast<ConsentStatus>(value);
}

// A missing key keeps the current error, null removes it, and an object changes it field by field.
// With no error set before, {"code": 7} gives code 7 with the message "Consent error.".
void readFormError(SettingsReader& reader, std::string_view key, std::optional<FormError>& out,
                   std::string& failure) {
    const nlohmann::json* json = reader.find(key);
    if (!json) return;
    if (json->is_null()) {
        out.reset();
        return;
    }
    FormError error = out.value_or(FormError{1, "Consent error."});
    SettingsReader fields(*json, reader.path(key), failure);
    fields.only({"code", "message"});
    fields.integer("code", error.code);
    fields.text("message", error.message);
    out = error;
}

} // namespace

// All or nothing: values are read into a copy, which replaces `settings` only if no failure was
// noted. On failure `settings` is untouched and `error` tells why; on success `error` is left
// alone.
bool readConsentSimSettings(const nlohmann::json& json, ConsentSimSettings& settings, std::string& error) {
    ConsentSimSettings read = settings;
    std::string failure;
    SettingsReader reader(json, "", failure);
    reader.only({"timing", "storedStatus", "statusAfterUpdate", "updateError", "formAvailable",
                 "formLoadError", "choices", "showError", "latency", "formSeconds"});
    reader.timing("timing", read.timing);
    readStatus(reader, "storedStatus", read.storedStatus);
    readStatus(reader, "statusAfterUpdate", read.statusAfterUpdate);
    readFormError(reader, "updateError", read.updateError, failure);
    reader.boolean("formAvailable", read.formAvailable);
    readFormError(reader, "formLoadError", read.formLoadError, failure);
    if (const nlohmann::json* choices = reader.find("choices")) {
        if (!choices->is_array()) {
            reader.fail("choices", "must be a list");
        } else {
            // A given list replaces the old one instead of adding to it.
            read.choices.clear();
            for (const nlohmann::json& choice : *choices) {
                if (choice == "consent")
                    read.choices.push_back(ConsentChoice::Consent);
                else if (choice == "dismiss")
                    read.choices.push_back(ConsentChoice::Dismiss);
                else if (choice == "showError")
                    read.choices.push_back(ConsentChoice::ShowError);
                else
                    reader.fail("choices",
                                "holds something other than \"consent\", \"dismiss\" or \"showError\"");
            }
        }
    }
    // This setting always has a value, so it is wrapped in an optional to share readFormError(). A
    // null empties only the wrapper, and the previous error stays.
    std::optional<FormError> showError = read.showError;
    readFormError(reader, "showError", showError, failure);
    if (showError) read.showError = *showError;
    reader.number("latency", read.latencySeconds);
    if (const nlohmann::json* seconds = reader.find("formSeconds"); seconds && seconds->is_null()) {
        // Null means no timer: the form stays up until answerForm() is called.
        read.formSecondsOnScreen.reset();
    } else {
        double onScreen = read.formSecondsOnScreen.value_or(2.0);
        reader.number("formSeconds", onScreen);
        read.formSecondsOnScreen = onScreen;
    }
    if (!failure.empty()) {
        error = failure;
        return false;
    }
    settings = std::move(read);
    return true;
}

} // namespace patrol
