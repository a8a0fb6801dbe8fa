#pragma once

#include "platform/object/Component.h"
#include "platform/object/ProcessState.h"
#include "platform/services/ConsentSdk.h"

#include <memory>
#include <optional>
#include <string>

namespace patrol {

// Asks the consent SDK whether the player must agree to personalised ads, keeps showing the consent
// form while agreement is required, and once consent is obtained (or there is no form to show)
// initialises the ad SDK again through the ad manager and removes itself. It survives scene loads
// meanwhile, so the flow goes on while the game moves to the splash and the menus.
class GDPRController : public Component {
public:
    static const ComponentType& componentType();

    // The controller that survives; reads empty once it has removed itself.
    static inline ProcessWide<Handle<GDPRController>> _instance;

    // The consent SDK pretends this device is in the EEA, so the form can be tried anywhere: its
    // hashed identifier, 32 upper-case hexadecimal digits, as the SDK logs it on the device. Empty:
    // the debug geography applies to no device.
    std::string testDeviceHashedId;

    // The surviving controller; with none, the first one in the loaded scenes, which is then kept
    // across scene loads.
    static GDPRController* Instance(Runtime& runtime);
    static bool CheckIfConsentObtained(Runtime& runtime);

    // What the flow has done, for tests and the scenario runner.
    bool removing() const { return m_removing; }
    bool holdsForm() const { return _consentForm != nullptr; }

protected:
    void onCreated() override;
    void onStarted() override;
    void onFrameUpdate() override;

private:
    void OnConsentInfoUpdated(const std::optional<FormError>& error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<ConsentForm> consentForm, const std::optional<FormError>& error);
    void OnShowForm(const std::optional<FormError>& error);
    // Initialises the ads once more and destroys the controller's object.
    void finish();

    std::shared_ptr<ConsentForm> _consentForm;
    bool avoidRep = false;
    // Set once the controller has asked for its object to go (or, as a second controller, at once):
    // the object lasts to the end of the frame, and nothing may act again meanwhile.
    bool m_removing = false;
};

} // namespace patrol
