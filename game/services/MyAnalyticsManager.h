#pragma once

#include <cstddef>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Session.h"

namespace horde {

// The analytics façade. The first component created takes the shared instance and loads the persisted funnel
// counters; every report is static, writes a readable log line and goes on to the publisher layer
// (PublisherSdk) or its event relay. The counters are the engine session's, kept across level loads; a new
// engine starts from the defaults.
class MyAnalyticsManager : public Component {
    HORDE_COMPONENT(MyAnalyticsManager)
public:
    struct State {
        Event<> onLevelStart;
        Event<> onLevelFinish;
        Ref<MyAnalyticsManager> instance;
        int totalLevelStartCounter = 1;
        int totalUniqueLevelsCount = 2147483647;
        int levelIncrementalNumber = 0;
        std::string levelCurrentName;
        std::string levelDifficulty;
        bool levelRandomizer = true;
        std::string levelPreviousNumber;
        int levelLoop = 0;
        bool levelRandom = false;
        bool isRestart = false;
        std::string levelType;
        int sessionCounter = 0;
        int tutorialStepNumber = 0;
    };

    static constexpr SessionEvent<&State::onLevelStart> OnLevelStart{};
    static constexpr SessionEvent<&State::onLevelFinish> OnLevelFinish{};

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
    static MyAnalyticsManager* Instance() { return Current().instance.Get(); }
    static int LevelIncrementalNumber() { return Current().levelIncrementalNumber; }
    static int TotalLevelStartCounter() { return Current().totalLevelStartCounter; }
    static int SessionCounter() { return Current().sessionCounter; }
    static int TutorialStepNumber() { return Current().tutorialStepNumber; }
    static int LevelLoop() { return Current().levelLoop; }
    static bool LevelRandom() { return Current().levelRandom; }
    static bool IsRestart() { return Current().isRestart; }

private:
    static State& Current() { return Session::Current().Get<State>(); }

    bool _isGameStarted = false;
};

}  // namespace horde
