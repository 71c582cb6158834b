#include "game/flow/LevelManagerBase.h"

#include <algorithm>

#include "engine/core/Math.h"
#include "game/common/Statistics.h"
#include "game/flow/Level.h"
#include "game/services/MyAnalyticsManager.h"

namespace horde {

namespace {
// The first index of the levels that come back after the list is done; a loop start past the list's end
// keeps the last level.
int LoopStart(int loopFrom, int count) {
    return std::clamp(loopFrom, 0, std::max(count - 1, 0));
}
}  // namespace

void LevelManagerBase::Start() {
    const int count = LevelCount();
    _randomLevelNumber.Init(count - LoopStart(_loopFromLevelIndex, count));
    MyAnalyticsManager::SetUniqueLevelsCount(count);
    MyAnalyticsManager::SetLevelsRandomizer(_levelRandomizerAfterAllLevelsCompleted);
}

void LevelManagerBase::IncreaseLevelNumber() {
    Statistics::SetPlayerLevel(math::AddSaturated(Statistics::PlayerLevel(), 1));
    const int count = LevelCount();
    const int loopStart = LoopStart(_loopFromLevelIndex, count);
    // A random draw never repeats the level just won, also when it is the first draw of this run.
    auto draw = [this, loopStart] {
        _randomLevelNumber.Avoid(_currentLevelIndex - loopStart);
        const int drawn = _randomLevelNumber.GetAvailable();
        return drawn < 0 ? loopStart : drawn + loopStart;
    };
    if (Statistics::AllLevelsCompleted() && _levelRandomizerAfterAllLevelsCompleted) {
        _currentLevelIndex = draw();
    } else if (_currentLevelIndex > count - 2) {
        // The level just won is the last of the list (or beyond it).
        _currentLevelIndex = _levelRandomizerAfterAllLevelsCompleted ? draw() : loopStart;
        Statistics::SetAllLevelsCompleted(true);
    } else {
        ++_currentLevelIndex;
    }
    Statistics::SetCurrentLevelIndex(_currentLevelIndex);
}

void LevelManagerBase::NotifyOnLevelCompleted(float completePercent, int moneyForKills) {
    OnLevelCompleted.Raise(completePercent, moneyForKills);
}

void LevelManagerBase::NotifyOnLevelNotPassed(float completePercent, int moneyForKills) {
    OnLevelNotPassed.Raise(completePercent, moneyForKills);
}

void LevelManagerBase::NotifyOnLevelLoaded() {
    OnLevelLoaded.Raise();
}

void LevelManagerBase::SubscribeResults() {
    Level* level = _currentLevel.Get();
    if (!level) return;
    level->OnLevelCompleted.Subscribe(this, &LevelManagerBase::CurrentLevel_OnLevelCompleted);
    level->OnLevelLosing.Subscribe(this, &LevelManagerBase::CurrentLevel_OnLevelLosing);
}

void LevelManagerBase::UnsubscribeFromLevel() {
    Level* level = _currentLevel.Get();
    if (!level) return;
    level->OnLevelCompleted.Unsubscribe(this, &LevelManagerBase::CurrentLevel_OnLevelCompleted);
    level->OnLevelLosing.Unsubscribe(this, &LevelManagerBase::CurrentLevel_OnLevelLosing);
}

// Both handlers unsubscribe before forwarding, so only the first result of a level reaches the controller.
void LevelManagerBase::CurrentLevel_OnLevelCompleted(float completePercent, int moneyForKills) {
    UnsubscribeFromLevel();
    IncreaseLevelNumber();
    NotifyOnLevelCompleted(completePercent, moneyForKills);
}

void LevelManagerBase::CurrentLevel_OnLevelLosing(float completePercent, int moneyForKills) {
    UnsubscribeFromLevel();
    NotifyOnLevelNotPassed(completePercent, moneyForKills);
}

}  // namespace horde
