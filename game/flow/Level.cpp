#include "game/flow/Level.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshGround.h"
#include "game/common/DistanceMoney.h"
#include "game/common/ResourceHandler.h"
#include "game/horde/TouchInput.h"
#include "game/opposition/Enemy.h"
#include "game/services/MyAnalyticsManager.h"
#include "game/views/Helper.h"

namespace horde {

std::string Level::FailFunnelStep(const std::string& levelName, float progress) {
    // Rounded to 3 decimals in double precision, ties to even (the default rounding mode of nearbyint), then
    // written as the shortest text that reads back the same: 0.457, 0.5, 1.
    const double rounded = std::nearbyint(static_cast<double>(progress) * 1000.0) / 1000.0;
    return fmt::format("Fail{}On_{}", levelName, rounded);
}

void Level::Start() {
    _begun = true;
    // The level's ground becomes the walkable mesh before the horde's agents step onto it (they are enabled
    // from their own first update, after this one).
    if (gameObject().GetComponentInChildren<NavMeshGround>())
        if (NavMesh* mesh = Engine::Current().FindService<NavMesh>()) mesh->BuildFromScene();
    // First: through the manager, the game controller subscribes to the progress events in this call.
    OnLevelLoaded.Raise();

    _lastTryProgress = std::make_unique<FloatDataValueSavable>("lastTry_" + name());
    OnSetLastLevelProgress.Raise(_lastTryProgress->Value());

    _levelProgress = LevelProgress(0, 0, 1);

    if (!_unit || !_levelEndTrigger) {
        Log::Error("Level '{}': set _unit and _levelEndTrigger in the level template; the level cannot end",
                   name());
        return;
    }
    _levelEndTrigger->OnUnitReachLevelEnd.Subscribe(this, &Level::WinLevel);
    _unit->OnAllInfestedsKilled.Subscribe(this, &Level::LooseLevel);

    // Started before the distance is measured; its first sample comes after its first wait.
    _levelProgressCheckRoutine = StartRoutine(LevelProgressCheck());
    _startLevelDistance = DistanceToEnd();

    // The level's own people: a restart starts this level while the old one, with its people, still exists
    // until the end of the frame.
    _allLevelEnemies.clear();
    std::vector<Enemy*> enemies;
    gameObject().GetComponentsInChildren<Enemy>(enemies);
    for (Enemy* enemy : enemies) {
        _allLevelEnemies.emplace_back(enemy);
        enemy->OnLooseAllHp.Subscribe(this, &Level::AddMoneyToFinalSum);
    }

    if (TouchInput* input = TouchInput::Instance()) input->TurnOnInput();
}

float Level::DistanceToEnd() const {
    return math::Distance(_unit->transform().position(), _levelEndTrigger->transform().position());
}

// A routine, not a timer: a loss that a timed routine raises in the frame a sample falls due stops the
// check, so which of the two runs first decides the progress the loss saves; they keep the order they fell
// due.
Routine Level::LevelProgressCheck() {
    for (;;) {
        co_await Helper::GetWait(0.1f);
        if (!_unit || !_levelEndTrigger) co_return;
        // Not clamped: below 0 when the horde is farther from the end than it started. A horde that starts on
        // the finish line has nothing to cover and stays at 0.
        const float d = DistanceToEnd();
        _levelProgress.CurrentValue = _startLevelDistance > 0 ? 1.0f - d / _startLevelDistance : 0.0f;
        OnProgressUpdated.Raise(LevelProgress(_levelProgress.CurrentValue, 0, 1));
    }
}

void Level::AddMoneyToFinalSum(IEnemy* enemy) {
    if (!enemy) return;
    enemy->OnLooseAllHp.Unsubscribe(this, &Level::AddMoneyToFinalSum);
    // Kill money set high in content stops at the largest amount instead of wrapping around.
    const int64_t sum = static_cast<int64_t>(_moneyForKills) + enemy->Money();
    _moneyForKills = static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

void Level::CalculateMoney() {
    const int amount = DistanceMoney(_levelProgress.CurrentValue, _moneyForKills);
    // A horde that ended farther away than it started earns nothing for distance (the store refuses negative
    // amounts); the level still reports its result.
    if (amount < 0) return;
    ResourceHandler::AddResource(Enums::ResourceType::Money, amount, false);
}

void Level::StopProgressCheck() {
    if (_levelProgressCheckRoutine) StopRoutine(_levelProgressCheckRoutine);
}

void Level::WinLevel() {
    // Only the first ending counts: a second entry into the end trigger, or the horde dying after the win,
    // adds no money and reports nothing.
    if (_ended) return;
    _ended = true;
    _won = true;
    StopProgressCheck();
    // Reaching the end is the whole way: the last sample is up to 0.1 s old and measures to the trigger's
    // centre, which the horde touches before it gets there, so it would show and pay about 4% short.
    _levelProgress.CurrentValue = 1.0f;
    OnProgressUpdated.Raise(LevelProgress(_levelProgress.CurrentValue, 0, 1));
    if (TouchInput* input = TouchInput::Instance()) input->TurnOffInput();
    CalculateMoney();
    _endRoutine = StartRoutine(RaiseCompleted());
}

void Level::LooseLevel() {
    if (_ended) return;
    _ended = true;
    StopProgressCheck();
    if (TouchInput* input = TouchInput::Instance()) input->TurnOffInput();
    CalculateMoney();
    // The best try of the next attempt, whatever it was before.
    _lastTryProgress->SetValue(_levelProgress.CurrentValue);
    _lastTryProgress->Save();
    MyAnalyticsManager::FunnelEvent(FailFunnelStep(name(), _levelProgress.CurrentValue));
    _endRoutine = StartRoutine(RaiseLosing());
}

Routine Level::RaiseCompleted() {
    co_await Helper::GetWait(0.1f);
    OnLevelCompleted.Raise(_levelProgress.CurrentValue, _moneyForKills);
}

Routine Level::RaiseLosing() {
    co_await Helper::GetWait(0.75f);
    OnLevelLosing.Raise(_levelProgress.CurrentValue, _moneyForKills);
}

}  // namespace horde
