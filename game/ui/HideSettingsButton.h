#pragma once

#include "game/ui/MyButton.h"

namespace horde {

// Marks the button that closes the settings panel; the settings button listens to its clicks.
class HideSettingsButton : public MyButton {
    HORDE_COMPONENT(HideSettingsButton)
public:
    static void Describe(Fields<HideSettingsButton>& f) { f.Inherit<MyButton>(); }
};

}  // namespace horde
