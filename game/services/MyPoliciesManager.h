#pragma once

#include <memory>

#include "engine/content/Fields.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "game/services/MyPoliciesPopUp.h"
#include "game/services/PoliciesSettings.h"
#include "game/services/SharedInstance.h"

namespace horde {

// Asks once for the acceptance of the privacy policy and the terms of use: on its first update it shows the
// pop-up (under this object, a screen canvas over the game) unless the platform switch is off, the build
// switch Policies is off or both flags are already stored. Accepting stores both flags and removes the
// pop-up and the manager. The switches and the two addresses are the policies settings record's.
class MyPoliciesManager : public SharedInstance<MyPoliciesManager> {
    HORDE_COMPONENT(MyPoliciesManager)
public:
    // Raised when the manager closes (accepted now or before).
    Event<> OnPoliciesAccepted;

    static void Describe(Fields<MyPoliciesManager>& f) {
        f.Field("policiesPopUpPrefab", &MyPoliciesManager::policiesPopUpPrefab)
            .Field("_settings", &MyPoliciesManager::_settings);
    }

    // Both flags are stored true.
    static bool IsPoliciesAccepted();

    void Start() override;
    void PoliciesAccepted();
    void Close();

    MyPoliciesPopUp* CurrentPopUp() const { return _currentPopUp.Get(); }

    void SetUp(std::shared_ptr<Prefab> popUpTemplate, std::shared_ptr<const PoliciesSettings> settings) {
        policiesPopUpPrefab = std::move(popUpTemplate);
        _settings = std::move(settings);
    }

private:
    std::shared_ptr<Prefab> policiesPopUpPrefab;
    std::shared_ptr<const PoliciesSettings> _settings;
    Ref<MyPoliciesPopUp> _currentPopUp;
    bool _closed = false;
};

}  // namespace horde
