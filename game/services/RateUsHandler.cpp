/*
 * Reads and writes two PlayerPrefs integers directly and caches nothing; a missing key reads as 0,
 * meaning the pop-up is allowed and no wins are counted.
 */
#include "game/services/RateUsHandler.h"

#include "engine/prefs/PlayerPrefs.h"

namespace horde {

bool RateUsHandler::NeverShowPopup() {
    return PlayerPrefs::GetInt(NEVER_SHOW_POPUP, 0) == 1;
}
void RateUsHandler::SetNeverShowPopup(bool value) {
    PlayerPrefs::SetInt(NEVER_SHOW_POPUP, value ? 1 : 0);
}
int RateUsHandler::NumberOfSessions() {
    return PlayerPrefs::GetInt(NUMBER_OF_SESSIONS, 0);
}
void RateUsHandler::SetNumberOfSessions(int value) {
    PlayerPrefs::SetInt(NUMBER_OF_SESSIONS, value);
}

}  // namespace horde
