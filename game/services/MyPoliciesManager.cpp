/*
 * Decides at Start whether the player must accept the policies, and shows the pop-up only when no
 * earlier check settles it. Acceptance, whether from the pop-up or a shortcut in Start, passes
 * through PoliciesAccepted, which stores both flags before Close raises the event and destroys the
 * objects.
 */
#include "game/services/MyPoliciesManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/services/MyBuildSettings.h"
#include "game/services/MyPoliciesHandler.h"

namespace horde {

bool MyPoliciesManager::IsPoliciesAccepted() {
    return MyPoliciesHandler::PrivacyPolicyAccepted() && MyPoliciesHandler::TermsOfServiceAccepted();
}

void MyPoliciesManager::Start() {
    const PoliciesSettings defaults;
    const PoliciesSettings& settings = _settings ? *_settings : defaults;
    if (!settings.android) {
        PoliciesAccepted();
        return;
    }
    // Leaves without storing the flags or raising OnPoliciesAccepted, unlike the other shortcuts.
    if (!MyBuildSettings::Policies()) {
        Unregister();
        Destroy(&gameObject());
        return;
    }
    if (IsPoliciesAccepted()) {
        PoliciesAccepted();
        return;
    }
    if (!policiesPopUpPrefab) {
        Log::Warning("MyPoliciesManager: set policiesPopUpPrefab; the policies cannot be asked for");
        return;
    }
    GameObject* object = policiesPopUpPrefab->Instantiate(&transform());
    MyPoliciesPopUp* popUp = object ? object->GetComponent<MyPoliciesPopUp>() : nullptr;
    if (!popUp) {
        Log::Warning("MyPoliciesManager: the pop-up template '{}' has no MyPoliciesPopUp",
                     policiesPopUpPrefab->name());
        // The object was already created under this one, so it is removed rather than left on
        // screen.
        if (object) Destroy(object);
        return;
    }
    _currentPopUp = popUp;
    // The callback holds a Ref and checks it, so accepting does nothing once the manager is gone.
    Ref<MyPoliciesManager> self(this);
    popUp->Init(settings.privacyPolicyURL, settings.termsOfServictyURL, [self] {
        if (MyPoliciesManager* manager = self.Get()) manager->PoliciesAccepted();
    });
}

void MyPoliciesManager::PoliciesAccepted() {
    MyPoliciesHandler::SetPrivacyPolicyAccepted(true);
    MyPoliciesHandler::SetTermsOfServiceAccepted(true);
    Close();
}

void MyPoliciesManager::Close() {
    // The pop-up and the manager go at the end of the frame: a second accept in this frame is the same one.
    if (_closed) return;
    // Set before the event, so a subscriber that calls Close again returns at once.
    _closed = true;
    OnPoliciesAccepted.Raise();
    if (MyPoliciesPopUp* popUp = _currentPopUp.Get()) Destroy(&popUp->gameObject());
    _currentPopUp.Reset();
    Unregister();
    Destroy(&gameObject());
}

}  // namespace horde
