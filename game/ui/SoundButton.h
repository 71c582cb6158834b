#pragma once

#include "engine/content/Fields.h"
#include "game/ui/SettingSwitchButton.h"

namespace horde {

// The sound switch of the settings panel, beside the vibration switch: each click flips the saved setting and
// starts or stops the music. Either way the player hears one click (the one before switching off, a new one
// after switching on).
class SoundButton : public SettingSwitchButton {
    HORDE_COMPONENT(SoundButton)
public:
    static void Describe(Fields<SoundButton>& f) { f.Inherit<SettingSwitchButton>(); }

    void ClickButton() override;

protected:
    bool IsOn() const override;
};

}  // namespace horde
