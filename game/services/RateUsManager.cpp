#include "game/services/RateUsManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/services/RateUsHandler.h"

namespace horde {

HORDE_PROCESS_STATE_RESET(RateUsManager::ResetProcessState);

bool RateUsManager::NeverShowPopup() const {
    return RateUsHandler::NeverShowPopup();
}

void RateUsManager::Awake() {
    if (_instance && _instance.Get() != this) {
        Log::Warning("[Singleton] Trying to instantiate a second instance of a singleton class.");
        return;
    }
    _instance = this;
}

void RateUsManager::IncreaseNumberOfSessions() {
    RateUsManager* instance = Instance();
    if (!instance) return;
    const int sessions = RateUsHandler::NumberOfSessions() + 1;
    RateUsHandler::SetNumberOfSessions(sessions);
    if (sessions >= instance->numberOfSessionsToShow) {
        RateUsHandler::SetNumberOfSessions(0);
        instance->Display();
    }
}

void RateUsManager::Display() {
    if (NeverShowPopup()) return;
    ++_displayCount;
}

}  // namespace horde
