#include "game/services/LevelLengthTimer.h"

#include "engine/core/Engine.h"
#include "game/services/MyAnalyticsManager.h"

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
    StopAllTimers();
    Value = 0;
    StartTimer<&LevelLengthTimer::Count>(1.0f);
}

void LevelLengthTimer::LevelFinished() {
    StopAllTimers();
}

void LevelLengthTimer::Count() {
    Value.Get() += 1;
}

}  // namespace horde
