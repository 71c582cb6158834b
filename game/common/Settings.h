#pragma once

namespace horde {

// The player's settings in the preference store, read and written on every access.
class Settings {
public:
    Settings() = delete;

    // Store keys of the vibration and sound switches.
    static constexpr const char* Vibration = "Vibration";
    static constexpr const char* Sound = "Sound";

    // Absent reads as on; a stored value reads as on only when it is 1.
    static bool VibrationEnabled();
    // Not flushed here: the next Statistics write (every won level) carries it to disk.
    static void SetVibrationEnabled(bool value);

    // The sound switch, stored as the vibration switch is.
    static bool SoundEnabled();
    static void SetSoundEnabled(bool value);
};

}  // namespace horde
