#pragma once

#include "engine/content/Fields.h"
#include "game/ui/SettingSwitchButton.h"

namespace horde {

// The vibration switch of the settings panel: each click flips the saved setting. Either way the player feels
// one pulse (the click's before switching off, a new one after switching on).
class VibroButton : public SettingSwitchButton {
    HORDE_COMPONENT(VibroButton)
public:
    static void Describe(Fields<VibroButton>& f) { f.Inherit<SettingSwitchButton>(); }

    void ClickButton() override;

protected:
    bool IsOn() const override;
};

}  // namespace horde
