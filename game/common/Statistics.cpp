#include "game/common/Statistics.h"

#include <algorithm>

#include "engine/prefs/PlayerPrefs.h"

namespace horde {

namespace {
constexpr const char* kPlayerLevelKey = "Level";
constexpr const char* kCurrentLevelIndexKey = "CurrentLevelNumber";
constexpr const char* kAllLevelsCompletedKey = "AllLevelsCompleted";

// A failed flush keeps the writes pending in the store and is retried by the next one; the store logs it.
void Flush() {
    static_cast<void>(PlayerPrefs::Save());
}
}  // namespace

int Statistics::PlayerLevel() {
    // Levels are numbered from 1; a store written by hand may hold less.
    return std::max(1, PlayerPrefs::GetInt(kPlayerLevelKey, 1));
}

void Statistics::SetPlayerLevel(int value) {
    PlayerPrefs::SetInt(kPlayerLevelKey, value);
    Flush();
}

int Statistics::CurrentLevelIndex() {
    return PlayerPrefs::GetInt(kCurrentLevelIndexKey, 0);
}

void Statistics::SetCurrentLevelIndex(int value) {
    PlayerPrefs::SetInt(kCurrentLevelIndexKey, value);
    Flush();
}

bool Statistics::AllLevelsCompleted() {
    return PlayerPrefs::GetInt(kAllLevelsCompletedKey, 0) == 1;
}

void Statistics::SetAllLevelsCompleted(bool value) {
    PlayerPrefs::SetInt(kAllLevelsCompletedKey, value ? 1 : 0);
    Flush();
}

}  // namespace horde
