#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/common/DataValueSavable.h"
#include "game/common/LevelProgress.h"
#include "game/flow/LevelEndTrigger.h"
#include "game/horde/Unit.h"

namespace horde {

class Enemy;
class IEnemy;

// The root of one playable level: measures how far the horde has come, counts the money the killed enemies
// were worth, and ends exactly once, won at the end trigger or lost with the horde, reporting the result
// after a short wait. Keeps the level's best-try marker ("DataValue lastTry_" + the level object's name), the
// progress of the last loss.
class Level : public Component {
    HORDE_COMPONENT(Level)
public:
    // First thing when the level begins (its first update).
    Event<> OnLevelLoaded;
    // (completePercent, moneyForKills), 0.1 s after the win.
    Event<float, int> OnLevelCompleted;
    // (completePercent, moneyForKills), 0.75 s after the loss.
    Event<float, int> OnLevelLosing;
    // Every progress sample (every 0.1 s from the start).
    Event<LevelProgress> OnProgressUpdated;
    // Once at the start, with the saved best try (0 when the level was never lost).
    Event<float> OnSetLastLevelProgress;

    static void Describe(Fields<Level>& f) {
        f.Field("_levelEndTrigger", &Level::_levelEndTrigger)
            .Field("_levelNumber", &Level::_levelNumber)
            .Field("_unit", &Level::_unit);
    }

    void Start() override;

    // Whether the player has started playing; set by the game controller.
    bool LevelStarted() const { return _levelStarted; }
    void SetLevelStarted(bool value) { _levelStarted = value; }
    // For the scene to bind (a button, for example); no game code calls it.
    void StartGameProcess() { _levelStarted = true; }

    const LevelProgress& Progress() const { return _levelProgress; }
    int MoneyForKills() const { return _moneyForKills; }
    // Whether the level has won or lost (its first ending; later ones are ignored).
    bool HasEnded() const { return _ended; }
    // Whether that ending was the win.
    bool HasWon() const { return _won; }
    // Whether the level's first update has run (until then it is loading).
    bool HasBegun() const { return _begun; }

    // Code-built levels set the references here; content sets them through Describe.
    void SetReferences(Unit* unit, LevelEndTrigger* levelEndTrigger) {
        _unit = unit;
        _levelEndTrigger = levelEndTrigger;
    }

    // The funnel step of a loss at `progress`: "Fail" + level name + "On_" + the progress to 3 decimals.
    static std::string FailFunnelStep(const std::string& levelName, float progress);

private:
    void WinLevel();
    void LooseLevel();
    void AddMoneyToFinalSum(IEnemy* enemy);
    void CalculateMoney();
    void StopProgressCheck();
    float DistanceToEnd() const;
    Routine LevelProgressCheck();
    Routine RaiseCompleted();
    Routine RaiseLosing();

    Ref<LevelEndTrigger> _levelEndTrigger;
    int _levelNumber = 0;
    Ref<Unit> _unit;
    LevelProgress _levelProgress;
    RoutineHandle _levelProgressCheckRoutine;
    RoutineHandle _endRoutine;
    float _startLevelDistance = 0;
    std::vector<Ref<Enemy>> _allLevelEnemies;
    std::unique_ptr<FloatDataValueSavable> _lastTryProgress;
    int _moneyForKills = 0;
    bool _levelStarted = false;
    bool _ended = false;
    bool _won = false;
    bool _begun = false;
};

}  // namespace horde
