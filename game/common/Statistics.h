#pragma once

namespace horde {

// The player's level counters, read from and written to the preference store on every access (nothing is
// cached, so developer tools that write the store directly are seen at once). Every setter flushes the store:
// these writes happen once per won level and carry every other pending saved value to disk with them.
class Statistics {
public:
    Statistics() = delete;

    // The number shown to the player; starts at 1 and only grows.
    static int PlayerLevel();
    static void SetPlayerLevel(int value);

    // Zero-based index, in the running level manager's list, of the level to load next (not the shown
    // number).
    static int CurrentLevelIndex();
    static void SetCurrentLevelIndex(int value);

    // True once the last level of the list has been won; the game never resets it. Only a stored 1 reads
    // true.
    static bool AllLevelsCompleted();
    static void SetAllLevelsCompleted(bool value);
};

}  // namespace horde
