#include "game/services/MyAnalyticsManager.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/services/LevelLengthTimer.h"
#include "game/services/PublisherEventRelay.h"
#include "game/services/PublisherSdk.h"

namespace horde {

namespace {

constexpr const char* kLevelIncrementalNumberKey = "Analytics_LevelIncrementalNumber";
constexpr const char* kTotalLevelStartCounterKey = "Analytics_TotalLevelStartCounter";
constexpr const char* kLevelPreviousNumberKey = "Analytics_LevelPreviousNumber";
constexpr const char* kSessionCounterKey = "Analytics_SessionCounter";
constexpr const char* kTutorialStepNumberKey = "TutorialStepNumber";

const char* Flag(bool value) {
    return value ? "True" : "False";
}

}  // namespace

HORDE_PROCESS_STATE_RESET(MyAnalyticsManager::ResetProcessState);

void MyAnalyticsManager::ResetProcessState() {
    OnLevelStart.Clear();
    OnLevelFinish.Clear();
    _instance.Reset();
    _totalLevelStartCounter = 1;
    _totalUniqueLevelsCount = 2147483647;
    _levelIncrementalNumber = 0;
    _levelCurrentName.clear();
    _levelDifficulty.clear();
    _levelRandomizer = true;
    _levelPreviousNumber.clear();
    _levelLoop = 0;
    _levelRandom = false;
    _isRestart = false;
    _levelType.clear();
    _sessionCounter = 0;
    _tutorialStepNumber = 0;
}

void MyAnalyticsManager::Awake() {
    if (_instance) return;
    _instance = this;
    _levelIncrementalNumber = PlayerPrefs::GetInt(kLevelIncrementalNumberKey, 0);
    _totalLevelStartCounter = PlayerPrefs::GetInt(kTotalLevelStartCounterKey, 0);
    _levelPreviousNumber = PlayerPrefs::GetString(kLevelPreviousNumberKey, "");
    _sessionCounter = math::AddSaturated(PlayerPrefs::GetInt(kSessionCounterKey, 0), 1);
    PlayerPrefs::SetInt(kSessionCounterKey, _sessionCounter);
}

void MyAnalyticsManager::Start() {
    if (_isGameStarted) return;
    if (_sessionCounter == 1) PublisherEventRelay::SendEvent("session_first");
    PublisherEventRelay::SendEvent("session_start");
    _isGameStarted = true;
}

void MyAnalyticsManager::LevelStart(const std::string& levelRealName, const std::string& levelType,
                                    const std::string& levelDiff) {
    _levelCurrentName = levelRealName;
    _levelType = levelType;
    _levelDifficulty = levelDiff;

    _totalLevelStartCounter = math::AddSaturated(_totalLevelStartCounter, 1);
    PlayerPrefs::SetInt(kTotalLevelStartCounterKey, _totalLevelStartCounter);

    // A restart of the same level is not a new level.
    if (_levelPreviousNumber != levelRealName) {
        _levelPreviousNumber = levelRealName;
        PlayerPrefs::SetString(kLevelPreviousNumberKey, _levelPreviousNumber);
        _levelIncrementalNumber = math::AddSaturated(_levelIncrementalNumber, 1);
        PlayerPrefs::SetInt(kLevelIncrementalNumberKey, _levelIncrementalNumber);
    }

    _levelLoop = _totalUniqueLevelsCount == 0
                     ? 1
                     : math::AddSaturated(_levelIncrementalNumber / _totalUniqueLevelsCount, 1);
    _levelRandom = _levelRandomizer && _levelIncrementalNumber > _totalUniqueLevelsCount;

    horde::Log::Info(
        "Analytics - LevelStart: currentLevel: {} levelName: {} totalLevelsPlayed: {} levelLoop: {} "
        "levelDiff: {} levelRandom: {}",
        _levelIncrementalNumber, _levelCurrentName, _totalLevelStartCounter, _levelLoop, _levelDifficulty,
        Flag(_levelRandom));
    OnLevelStart.Raise();
    PublisherSdk::LevelStart(std::to_string(_levelIncrementalNumber), true, "", "");

    if (_isRestart) {
        _levelRandom = false;
        _isRestart = false;
    }
}

void MyAnalyticsManager::LevelWin(int score) {
    horde::Log::Info(
        "Analytics - LevelWin: currentLevel: {} levelName: {} totalLevelsPlayed: {} score: {} time: {} "
        "progress: 100 levelDiff: {}",
        _levelIncrementalNumber, _levelCurrentName, _totalLevelStartCounter, score, LevelLengthTimer::Value,
        _levelDifficulty);
    OnLevelFinish.Raise();
    PublisherSdk::LevelFinished(std::to_string(_levelIncrementalNumber), PublisherSdk::LevelResult::Win, "",
                                "", "");
    // From the second counted level on: the publisher counts the first level apart.
    if (_levelIncrementalNumber >= 2) PublisherEventRelay::LevelCompleted(_levelIncrementalNumber);
}

void MyAnalyticsManager::LevelFailed(int progress, int score) {
    const char* result = _isRestart ? "restart" : "lose";
    // No space before "Result": log readers match this line exactly as it is.
    horde::Log::Info(
        "Analytics - LevelFailed: currentLevel: {} levelName: {} totalLevelsPlayed: {} levelDiff: {} "
        "levelLoop: {} levelRandom: {} score: {} time: {} progress: {}Result: {}",
        _levelIncrementalNumber, _levelCurrentName, _totalLevelStartCounter, _levelDifficulty, _levelLoop,
        Flag(_levelRandom), score, LevelLengthTimer::Value, progress, result);
    OnLevelFinish.Raise();
    PublisherSdk::LevelFinished(std::to_string(_levelIncrementalNumber), PublisherSdk::LevelResult::Lose, "",
                                "", "");
    PublisherEventRelay::LevelFailed(_levelIncrementalNumber);
}

void MyAnalyticsManager::LevelRestart(bool gameScreen) {
    _isRestart = true;
    PublisherEventRelay::LevelRestart(_levelIncrementalNumber);
    if (gameScreen) {
        PublisherSdk::LevelFinished(std::to_string(_levelIncrementalNumber),
                                    PublisherSdk::LevelResult::ManualRestart, "", "", _levelType);
    }
}

void MyAnalyticsManager::FunnelEvent(const std::string& currentStepName) {
    horde::Log::Info("Analytics - Funnel: {}", currentStepName);
    PublisherSdk::TutorialStep(currentStepName, _tutorialStepNumber);
    _tutorialStepNumber = math::AddSaturated(_tutorialStepNumber, 1);
    PlayerPrefs::SetInt(kTutorialStepNumberKey, _tutorialStepNumber);
}

void MyAnalyticsManager::SetUniqueLevelsCount(int value) {
    _totalUniqueLevelsCount = value;
}
void MyAnalyticsManager::SetLevelsRandomizer(bool value) {
    _levelRandomizer = value;
}

void MyAnalyticsManager::InterstitialShow(const std::string& placement) {
    PublisherEventRelay::InterstitialStarted(placement);
}
void MyAnalyticsManager::InterstitialClosed(const std::string& placement) {
    PublisherEventRelay::InterstitialComplete(placement);
}
void MyAnalyticsManager::RewardedShow(const std::string& placement) {
    PublisherEventRelay::RewardedStarted(placement);
}
void MyAnalyticsManager::RewardedClosed(const std::string& placement, bool gotReward) {
    if (gotReward) PublisherEventRelay::RewardedComplete(placement);
}
void MyAnalyticsManager::BannerShow() {
    PublisherEventRelay::BannerStarted();
}
void MyAnalyticsManager::BannerClosed() {
    PublisherEventRelay::BannerCompleted();
}

void MyAnalyticsManager::AdsEvent(const std::string& name, const std::string& adType,
                                  const std::string& placement, const std::string& /*result*/,
                                  bool connection) {
    horde::Log::Info("Ads Event: {} {} {} {}", name, adType, placement, Flag(connection));
}

void MyAnalyticsManager::LevelUp(int newLevel) {
    horde::Log::Info("Analytics - LevelUp: {}", newLevel);
}
void MyAnalyticsManager::Log(const std::string& name, const std::string& /*param1*/) {
    horde::Log::Info("Analytics - Log: {}", name);
}
void MyAnalyticsManager::LogItemUpgrade(const std::string& /*itemName*/, int /*newLevel*/) {
    horde::Log::Info("Analytics - Log: LogItemUpgrade");
}
void MyAnalyticsManager::SkinUnlockEvent(const std::string& skinName, const std::string& unlockType) {
    horde::Log::Info("SkinUnlockEvent: {} {}", skinName, unlockType);
}

}  // namespace horde
