/*
 * Connects the three buttons to their handlers in Awake and disconnects them in OnDestroy,
 * skipping a button that is not set. Init supplies what the handlers use, so it has to run before
 * a click can open a page or reach the manager.
 */
#include "game/services/MyPoliciesPopUp.h"

#include "engine/core/GameObject.h"
#include "engine/platform/UrlOpener.h"

namespace horde {

void MyPoliciesPopUp::Awake() {
    if (MyButton* b = _acceptButton.Get()) b->OnClick.Subscribe(this, &MyPoliciesPopUp::AcceptClicked);
    if (MyButton* b = _privacyPolicyButton.Get())
        b->OnClick.Subscribe(this, &MyPoliciesPopUp::PrivacyClicked);
    if (MyButton* b = _termsOfUseButton.Get()) b->OnClick.Subscribe(this, &MyPoliciesPopUp::TermsClicked);
}

// Mirrors Awake pair by pair, so a button that outlives the pop-up no longer holds its handlers.
void MyPoliciesPopUp::OnDestroy() {
    if (MyButton* b = _acceptButton.Get()) b->OnClick.Unsubscribe(this, &MyPoliciesPopUp::AcceptClicked);
    if (MyButton* b = _privacyPolicyButton.Get())
        b->OnClick.Unsubscribe(this, &MyPoliciesPopUp::PrivacyClicked);
    if (MyButton* b = _termsOfUseButton.Get()) b->OnClick.Unsubscribe(this, &MyPoliciesPopUp::TermsClicked);
}

void MyPoliciesPopUp::Init(std::string privacyPolicyURL, std::string termsOfServiceURL,
                           std::function<void()> accepted) {
    _privacyPolicyURL = std::move(privacyPolicyURL);
    _termsOfServiceURL = std::move(termsOfServiceURL);
    // An empty callback is not subscribed, so accepting then reaches only the other subscribers.
    // The content is shown last, when addresses and callback are in place.
    if (accepted) Accepted.Subscribe(std::move(accepted), this);
    if (Transform* content = _content.Get()) content->gameObject().SetActive(true);
}

void MyPoliciesPopUp::PrivacyClicked() {
    UrlOpener::Open(_privacyPolicyURL);
}

void MyPoliciesPopUp::TermsClicked() {
    UrlOpener::Open(_termsOfServiceURL);
}

}  // namespace horde
