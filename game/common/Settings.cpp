/*
 * Maps the vibration and sound switches to integers in PlayerPrefs: setters write 1 or 0, getters
 * compare with 1, which is also their default.
 */
#include "game/common/Settings.h"

#include "engine/prefs/PlayerPrefs.h"

namespace horde {

bool Settings::VibrationEnabled() {
    return PlayerPrefs::GetInt(Vibration, 1) == 1;
}

void Settings::SetVibrationEnabled(bool value) {
    PlayerPrefs::SetInt(Vibration, value ? 1 : 0);
}

bool Settings::SoundEnabled() {
    return PlayerPrefs::GetInt(Sound, 1) == 1;
}

void Settings::SetSoundEnabled(bool value) {
    PlayerPrefs::SetInt(Sound, value ? 1 : 0);
}

}  // namespace horde
