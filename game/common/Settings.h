#pragma once

namespace horde {

// The player's settings in the preference store, read and written on every access.
class Settings {
public:
    Settings() = delete;

    // Store key of the vibration switch.
    static constexpr const char* Vibration = "Vibration";

    // Absent reads as on; a stored value reads as on only when it is 1.
    static bool VibrationEnabled();
    // Not flushed here: the next Statistics write (every won level) carries it to disk.
    static void SetVibrationEnabled(bool value);
};

}  // namespace horde
