#pragma once

#include <cstddef>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/flow/RandomNoRepeate.h"

namespace horde {

class Level;

// Base of the two level managers: which level is played, in which order (also after the whole list has been
// played), and the forwarding of each level's first result. The saved index (Statistics::CurrentLevelIndex)
// is the level to load next; it advances only after a win, before the controller hears of it.
class LevelManagerBase : public Component {
    HORDE_COMPONENT(LevelManagerBase)
public:
    // (completePercent, moneyForKills): a level was won; the level number has already advanced.
    Event<float, int> OnLevelCompleted;
    // (completePercent, moneyForKills): a level was lost.
    Event<float, int> OnLevelNotPassed;
    // A level has begun.
    Event<> OnLevelLoaded;

    static void Describe(Fields<LevelManagerBase>& f) {
        f.Field("_levelRandomizerAfterAllLevelsCompleted",
                &LevelManagerBase::_levelRandomizerAfterAllLevelsCompleted)
            .Field("_loopFromLevelIndex", &LevelManagerBase::_loopFromLevelIndex, {.min = 0, .max = 100000});
    }

    Level* CurrentLevel() const { return _currentLevel.Get(); }

    // Loads the level of the saved index.
    virtual void LoadLevel() = 0;
    // Loads the level at `id` (developer tools), leaving the saved index alone.
    virtual void LoadLevel(int id) = 0;
    virtual void UnloadLevel(bool editor) = 0;
    // Advances the saved level index after a win.
    virtual void IncreaseLevelNumber();

    // Prepares the random level source and tells analytics about the list.
    void Start() override;

    // The number of levels in the manager's list.
    virtual int LevelCount() const = 0;
    int CurrentLevelIndex() const { return _currentLevelIndex; }
    const RandomNoRepeate& RandomLevelNumber() const { return _randomLevelNumber; }

    void SetLevelRandomizerAfterAllLevelsCompleted(bool value) {
        _levelRandomizerAfterAllLevelsCompleted = value;
    }
    void SetLoopFromLevelIndex(int value) { _loopFromLevelIndex = value; }

protected:
    void NotifyOnLevelCompleted(float completePercent, int moneyForKills);
    void NotifyOnLevelNotPassed(float completePercent, int moneyForKills);
    void NotifyOnLevelLoaded();

    // Subscribes the two result handlers to the current level.
    void SubscribeResults();
    // Unsubscribes every handler of this manager from the current level.
    void UnsubscribeFromLevel();

    void CurrentLevel_OnLevelCompleted(float completePercent, int moneyForKills);
    void CurrentLevel_OnLevelLosing(float completePercent, int moneyForKills);

    Ref<Level> _currentLevel;
    bool _levelRandomizerAfterAllLevelsCompleted = false;
    // Once the list has been played through, the levels before this index (the tutorial and the first
    // lessons) are not played again: the list repeats, or the randomizer draws, from here on. 0: the whole
    // list.
    int _loopFromLevelIndex = 0;
    int _currentLevelIndex = 0;
    RandomNoRepeate _randomLevelNumber;
};

}  // namespace horde
