#pragma once

#include <cstddef>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace horde {

// The analytics façade. The first component created takes the shared instance and loads the persisted funnel
// counters; every report is static, writes a readable log line and goes on to the publisher layer
// (PublisherSdk) or its event relay. State is process-wide and kept across level loads; the process-state
// reset brings it back to the static defaults between engines.
class MyAnalyticsManager : public Component {
    HORDE_COMPONENT(MyAnalyticsManager)
public:
    static inline Event<> OnLevelStart;
    static inline Event<> OnLevelFinish;

    void Awake() override;
    void Start() override;

    // A level has loaded (levelRealName: the saved level index as text).
    static void LevelStart(const std::string& levelRealName, const std::string& levelType,
                           const std::string& levelDiff);
    static void LevelWin(int score);
    static void LevelFailed(int progress, int score);
    static void LevelRestart(bool gameScreen);
    static void FunnelEvent(const std::string& currentStepName);

    static void SetUniqueLevelsCount(int value);
    static void SetLevelsRandomizer(bool value);

    // Reports of the ads façade.
    static void InterstitialShow(const std::string& placement);
    static void InterstitialClosed(const std::string& placement);
    static void RewardedShow(const std::string& placement);
    static void RewardedClosed(const std::string& placement, bool gotReward);
    static void BannerShow();
    static void BannerClosed();
    static void AdsEvent(const std::string& name, const std::string& adType, const std::string& placement,
                         const std::string& result, bool connection);

    // Log-only reports; the game does not call them.
    static void LevelUp(int newLevel);
    static void Log(const std::string& name, const std::string& param1);
    static void LogItemUpgrade(const std::string& itemName, int newLevel);
    static void SkinUnlockEvent(const std::string& skinName, const std::string& unlockType);

    // Read-only views of the shared counters (snapshots and tests).
    static MyAnalyticsManager* Instance() { return _instance.Get(); }
    static int LevelIncrementalNumber() { return _levelIncrementalNumber; }
    static int TotalLevelStartCounter() { return _totalLevelStartCounter; }
    static int SessionCounter() { return _sessionCounter; }
    static int TutorialStepNumber() { return _tutorialStepNumber; }
    static int LevelLoop() { return _levelLoop; }
    static bool LevelRandom() { return _levelRandom; }
    static bool IsRestart() { return _isRestart; }

    static void ResetProcessState();

private:
    static inline Ref<MyAnalyticsManager> _instance;
    static inline int _totalLevelStartCounter = 1;
    static inline int _totalUniqueLevelsCount = 2147483647;
    static inline int _levelIncrementalNumber = 0;
    static inline std::string _levelCurrentName;
    static inline std::string _levelDifficulty;
    static inline bool _levelRandomizer = true;
    static inline std::string _levelPreviousNumber;
    static inline int _levelLoop = 0;
    static inline bool _levelRandom = false;
    static inline bool _isRestart = false;
    static inline std::string _levelType;
    static inline int _sessionCounter = 0;
    static inline int _tutorialStepNumber = 0;

    bool _isGameStarted = false;
};

}  // namespace horde
