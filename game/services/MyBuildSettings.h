#pragma once

#include <memory>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "game/services/PoliciesSettings.h"
#include "game/services/RateUsSettings.h"
#include "game/ui/DevPanelSettings.h"

namespace horde {

// Copies the build's three switches from their settings records into static properties when it is created,
// so that the services decide on their first update. Without one in the scene the switches keep the records'
// defaults (developer panel off, policies and rate-us on).
class MyBuildSettings : public Component {
    HORDE_COMPONENT(MyBuildSettings)
public:
    static void Describe(Fields<MyBuildSettings>& f) {
        f.Field("_devPanel", &MyBuildSettings::_devPanel)
            .Field("_policies", &MyBuildSettings::_policies)
            .Field("_rateUs", &MyBuildSettings::_rateUs);
    }

    void Awake() override;

    static bool DevPanel() { return _devPanelOn; }
    static bool Policies() { return _policiesOn; }
    static bool RateUs() { return _rateUsOn; }
    static void SetSwitches(bool devPanel, bool policies, bool rateUs) {
        _devPanelOn = devPanel;
        _policiesOn = policies;
        _rateUsOn = rateUs;
    }

    static void ResetProcessState() { SetSwitches(false, true, true); }

private:
    std::shared_ptr<const DevPanelSettings> _devPanel;
    std::shared_ptr<const PoliciesSettings> _policies;
    std::shared_ptr<const RateUsSettings> _rateUs;

    static inline bool _devPanelOn = false;
    static inline bool _policiesOn = true;
    static inline bool _rateUsOn = true;
};

}  // namespace horde
