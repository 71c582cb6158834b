#include "game/common/Settings.h"

#include "engine/prefs/PlayerPrefs.h"

namespace horde {

bool Settings::VibrationEnabled() {
    return PlayerPrefs::GetInt(Vibration, 1) == 1;
}

void Settings::SetVibrationEnabled(bool value) {
    PlayerPrefs::SetInt(Vibration, value ? 1 : 0);
}

}  // namespace horde
