#include "game/services/LevelLengthTimer.h"

#include "engine/core/Engine.h"
#include "game/services/MyAnalyticsManager.h"
#include "game/views/Helper.h"

namespace horde {

void LevelLengthTimer::OnEnable() {
    MyAnalyticsManager::OnLevelStart.Subscribe(this, &LevelLengthTimer::LevelStarted);
    MyAnalyticsManager::OnLevelFinish.Subscribe(this, &LevelLengthTimer::LevelFinished);
}

void LevelLengthTimer::OnDisable() {
    MyAnalyticsManager::OnLevelStart.Unsubscribe(this, &LevelLengthTimer::LevelStarted);
    MyAnalyticsManager::OnLevelFinish.Unsubscribe(this, &LevelLengthTimer::LevelFinished);
}

void LevelLengthTimer::LevelStarted() {
    // A start can follow another without a finish, and two running counts would add 2 each second.
    StopAllRoutines();
    Value = 0;
    StartRoutine(Count());
}

void LevelLengthTimer::LevelFinished() {
    StopAllRoutines();
}

// A routine, not a timer: the level's result reads the count from a timed routine's handler, and a second
// that falls due in that same frame must keep its place among the timed routines.
Routine LevelLengthTimer::Count() {
    for (;;) {
        co_await Helper::GetWait(1.0f);
        Value.Get() += 1;
    }
}

}  // namespace horde
