#pragma once

#include <memory>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Session.h"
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

    static bool DevPanel() { return Switches().devPanelOn; }
    static bool Policies() { return Switches().policiesOn; }
    static bool RateUs() { return Switches().rateUsOn; }
    static void SetSwitches(bool devPanel, bool policies, bool rateUs) {
        Switches() = {devPanel, policies, rateUs};
    }

private:
    std::shared_ptr<const DevPanelSettings> _devPanel;
    std::shared_ptr<const PoliciesSettings> _policies;
    std::shared_ptr<const RateUsSettings> _rateUs;

    // The build switches of the engine's run; a new engine starts from these defaults.
    struct State {
        bool devPanelOn = false;
        bool policiesOn = true;
        bool rateUsOn = true;
    };
    static State& Switches() { return Session::Current().Get<State>(); }
};

}  // namespace horde
