#pragma once

#include <functional>
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/ui/MyButton.h"

namespace horde {

// The policy pop-up: two buttons open the privacy policy and the terms of use in the browser, the accept
// button raises Accepted.
class MyPoliciesPopUp : public Component {
    HORDE_COMPONENT(MyPoliciesPopUp)
public:
    Event<> Accepted;

    static void Describe(Fields<MyPoliciesPopUp>& f) {
        f.Field("_content", &MyPoliciesPopUp::_content)
            .Field("_acceptButton", &MyPoliciesPopUp::_acceptButton)
            .Field("_privacyPolicyButton", &MyPoliciesPopUp::_privacyPolicyButton)
            .Field("_termsOfUseButton", &MyPoliciesPopUp::_termsOfUseButton);
    }

    void Awake() override;
    void OnDestroy() override;

    // Keeps the addresses, subscribes `accepted` to Accepted and shows the content.
    void Init(std::string privacyPolicyURL, std::string termsOfServiceURL, std::function<void()> accepted);

    void SetButtons(Transform* content, MyButton* accept, MyButton* privacy, MyButton* terms) {
        _content = content;
        _acceptButton = accept;
        _privacyPolicyButton = privacy;
        _termsOfUseButton = terms;
    }

private:
    void AcceptClicked() { Accepted.Raise(); }
    void PrivacyClicked();
    void TermsClicked();

    Ref<Transform> _content;
    Ref<MyButton> _acceptButton;
    Ref<MyButton> _privacyPolicyButton;
    Ref<MyButton> _termsOfUseButton;
    std::string _privacyPolicyURL;
    std::string _termsOfServiceURL;
};

}  // namespace horde
