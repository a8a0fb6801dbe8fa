/*
 * Runs the consent flow as a chain of callbacks: the start asks for the consent info, whose answer
 * either loads a form or finishes, and a dismissed form leads to loading the next one. Alongside,
 * the frame update polls the consent status and finishes once it reads obtained. Both routes end
 * in finish(), which raises m_removing, the flag that later steps test before they act. An error
 * is logged and ends the callback chain, leaving only the poll to finish the flow.
 */
#include "ads/GDPRController.h"

#include "ads/AdmobAdsManager.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Log.h"

namespace patrol {

const ComponentType& GDPRController::componentType() {
    static const ComponentType type =
        TypeBuilder<GDPRController>("GDPRController")
            .summary("Asks the consent SDK whether the player must agree to personalised ads, shows the form "
                     "until consent is given, then starts the ads again and removes itself.")
            .field("testDeviceHashedId", &GDPRController::testDeviceHashedId)
            .build();
    return type;
}

GDPRController* GDPRController::Instance(Runtime& runtime) {
    if (GDPRController* current = _instance.get()) return current;
    GDPRController* found = findFirst<GDPRController>(runtime);
    if (!found) return nullptr;
    // Recording the found controller here is why onCreated must accept finding itself as the
    // current one.
    _instance = Handle<GDPRController>(found);
    runtime.keepAcrossLoads(found->object());
    return found;
}

bool GDPRController::CheckIfConsentObtained(Runtime& runtime) {
    return runtime.consent().consentStatus() == ConsentStatus::Obtained;
}

void GDPRController::onCreated() {
    // Three cases: with no current controller this one takes the place; with another one it
    // removes itself; when Instance() has already recorded this one, nothing is left to do.
    GDPRController* current = _instance.get();
    if (!current) {
        _instance = Handle<GDPRController>(this);
        runtime().keepAcrossLoads(object());
    } else if (current != this) {
        // The first controller's flow is still running; this one must not start a second.
        m_removing = true;
        runtime().destroy(object());
    }
}

void GDPRController::onStarted() {
    if (m_removing) return;
    ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    parameters.debugSettings.geography = DebugGeography::Eea;
    if (!testDeviceHashedId.empty())
        parameters.debugSettings.testDeviceHashedIds.push_back(testDeviceHashedId);
    // Answers that arrive after the controller has gone find an empty handle and are dropped.
    runtime().consent().requestConsentInfoUpdate(
        parameters, [self = Handle<GDPRController>(this)](const std::optional<FormError>& error) {
            if (GDPRController* controller = self.get()) controller->OnConsentInfoUpdated(error);
        });
}

void GDPRController::onFrameUpdate() {
    if (m_removing || avoidRep || !CheckIfConsentObtained(runtime())) return;
    avoidRep = true;
    finish();
}

void GDPRController::OnConsentInfoUpdated(const std::optional<FormError>& error) {
    if (m_removing) return;
    if (error) {
        runtime().log().error(error->text());
        return;
    }
    if (runtime().consent().isConsentFormAvailable()) {
        LoadConsentForm();
        return;
    }
    // With no form on offer the flow ends here, whatever the consent status reads.
    finish();
}

void GDPRController::LoadConsentForm() {
    runtime().consent().loadConsentForm(
        [self = Handle<GDPRController>(this)](std::shared_ptr<ConsentForm> form,
                                              const std::optional<FormError>& error) {
            if (GDPRController* controller = self.get())
                controller->OnLoadConsentForm(std::move(form), error);
        });
}

void GDPRController::OnLoadConsentForm(std::shared_ptr<ConsentForm> consentForm,
                                       const std::optional<FormError>& error) {
    if (m_removing) return;
    if (error) {
        runtime().log().error(error->text());
        return;
    }
    // The member shares ownership of the form, so it outlives this callback while it is on the
    // screen.
    _consentForm = std::move(consentForm);
    // This test ends the show-and-reload loop: a form reloaded after consent was given is kept but
    // not shown, and onFrameUpdate does the finishing.
    if (!_consentForm || runtime().consent().consentStatus() != ConsentStatus::Required) return;
    _consentForm->show([self = Handle<GDPRController>(this)](const std::optional<FormError>& dismissError) {
        if (GDPRController* controller = self.get()) controller->OnShowForm(dismissError);
    });
}

void GDPRController::OnShowForm(const std::optional<FormError>& error) {
    if (m_removing) return;
    if (error) {
        runtime().log().error(error->text());
        return;
    }
    // While consent is still required, the reloaded form goes up again.
    LoadConsentForm();
}

void GDPRController::finish() {
    m_removing = true;
    if (AdmobAdsManager* manager = AdmobAdsManager::Instance.get()) manager->InitializeallAds();
    runtime().destroy(object());
}

} // namespace patrol
