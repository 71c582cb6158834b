/*
 * Turns level, tutorial, session and advertisement reports into log lines and publisher calls,
 * numbering levels with counters held in session state and written to PlayerPrefs as they change.
 * Awake loads the saved counters before Start reports the session. LevelStart then sets the
 * numbers and texts that LevelWin, LevelFailed and LevelRestart reuse, so it has to run before
 * them. LevelRestart leaves a flag that changes the result LevelFailed logs, and the next
 * LevelStart clears it.
 */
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

// These keys name values already saved on players' devices; with a changed key the reads in Awake
// fall back to 0 or empty text and counting starts again.
constexpr const char* kLevelIncrementalNumberKey = "Analytics_LevelIncrementalNumber";
constexpr const char* kTotalLevelStartCounterKey = "Analytics_TotalLevelStartCounter";
constexpr const char* kLevelPreviousNumberKey = "Analytics_LevelPreviousNumber";
constexpr const char* kSessionCounterKey = "Analytics_SessionCounter";
constexpr const char* kTutorialStepNumberKey = "TutorialStepNumber";

const char* Flag(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void MyAnalyticsManager::Awake() {
    // A later component stops here, so one run does not count as two sessions.
    if (Current().instance) return;
    Current().instance = this;
    Current().levelIncrementalNumber = PlayerPrefs::GetInt(kLevelIncrementalNumberKey, 0);
    Current().totalLevelStartCounter = PlayerPrefs::GetInt(kTotalLevelStartCounterKey, 0);
    Current().levelPreviousNumber = PlayerPrefs::GetString(kLevelPreviousNumberKey, "");
    // Counted and stored at launch: a saved 4 becomes 5, and a first launch gives 1, which Start
    // uses to recognise the first session.
    Current().sessionCounter = math::AddSaturated(PlayerPrefs::GetInt(kSessionCounterKey, 0), 1);
    PlayerPrefs::SetInt(kSessionCounterKey, Current().sessionCounter);
}

void MyAnalyticsManager::Start() {
    if (_isGameStarted) return;
    if (Current().sessionCounter == 1) PublisherEventRelay::SendEvent("session_first");
    PublisherEventRelay::SendEvent("session_start");
    _isGameStarted = true;
}

// Restarts add to the total but not to the level number. From fresh counters, starting "3", "3"
// and "4" gives a total of 3 and a level number of 2.
void MyAnalyticsManager::LevelStart(const std::string& levelRealName, const std::string& levelType,
                                    const std::string& levelDiff) {
    Current().levelCurrentName = levelRealName;
    Current().levelType = levelType;
    Current().levelDifficulty = levelDiff;

    Current().totalLevelStartCounter = math::AddSaturated(Current().totalLevelStartCounter, 1);
    PlayerPrefs::SetInt(kTotalLevelStartCounterKey, Current().totalLevelStartCounter);

    // A restart of the same level is not a new level.
    if (Current().levelPreviousNumber != levelRealName) {
        // The name is stored as well, so resuming the same level after a relaunch is not counted
        // as a new one.
        Current().levelPreviousNumber = levelRealName;
        PlayerPrefs::SetString(kLevelPreviousNumberKey, Current().levelPreviousNumber);
        Current().levelIncrementalNumber = math::AddSaturated(Current().levelIncrementalNumber, 1);
        PlayerPrefs::SetInt(kLevelIncrementalNumberKey, Current().levelIncrementalNumber);
    }

    // Integer division gives the pass through the level set: with 10 unique levels, level number
    // 25 gives 25 / 10 + 1 = 3. A count of 0 is answered with 1 to avoid dividing by zero. Until
    // SetUniqueLevelsCount is called the count is the largest int, so level 25 stays in loop 1 and
    // is not random.
    Current().levelLoop = Current().totalUniqueLevelsCount == 0
                     ? 1
                     : math::AddSaturated(Current().levelIncrementalNumber / Current().totalUniqueLevelsCount, 1);
    Current().levelRandom = Current().levelRandomizer && Current().levelIncrementalNumber > Current().totalUniqueLevelsCount;

    horde::Log::Info(
        "Analytics - LevelStart: currentLevel: {} levelName: {} totalLevelsPlayed: {} levelLoop: {} "
        "levelDiff: {} levelRandom: {}",
        Current().levelIncrementalNumber, Current().levelCurrentName, Current().totalLevelStartCounter,
        Current().levelLoop, Current().levelDifficulty, Flag(Current().levelRandom));
    // Raised after the counters are updated, so subscribers read the new level's numbers.
    OnLevelStart.Raise();
    PublisherSdk::LevelStart(std::to_string(Current().levelIncrementalNumber), true, "", "");

    // The flag is cleared only here, after the log line and the event, so both still see the
    // computed levelRandom and subscribers can still tell a restart.
    if (Current().isRestart) {
        Current().levelRandom = false;
        Current().isRestart = false;
    }
}

// The score, time and fixed progress of 100 go only to the log; the publisher receives the level
// number and the result.
void MyAnalyticsManager::LevelWin(int score) {
    horde::Log::Info(
        "Analytics - LevelWin: currentLevel: {} levelName: {} totalLevelsPlayed: {} score: {} time: {} "
        "progress: 100 levelDiff: {}",
        Current().levelIncrementalNumber, Current().levelCurrentName, Current().totalLevelStartCounter, score,
        LevelLengthTimer::Value.Get(), Current().levelDifficulty);
    OnLevelFinish.Raise();
    PublisherSdk::LevelFinished(std::to_string(Current().levelIncrementalNumber),
                                PublisherSdk::LevelResult::Win, "", "", "");
    // From the second counted level on: the publisher counts the first level apart.
    if (Current().levelIncrementalNumber >= 2)
        PublisherEventRelay::LevelCompleted(Current().levelIncrementalNumber);
}

void MyAnalyticsManager::LevelFailed(int progress, int score) {
    // Only the log tells a restart from a loss; the publisher calls below are the same for both.
    // After LevelRestart, LevelFailed(40, 0) logs "progress: 40Result: restart".
    const char* result = Current().isRestart ? "restart" : "lose";
    // No space before "Result": log readers match this line exactly as it is.
    horde::Log::Info(
        "Analytics - LevelFailed: currentLevel: {} levelName: {} totalLevelsPlayed: {} levelDiff: {} "
        "levelLoop: {} levelRandom: {} score: {} time: {} progress: {}Result: {}",
        Current().levelIncrementalNumber, Current().levelCurrentName, Current().totalLevelStartCounter,
        Current().levelDifficulty, Current().levelLoop, Flag(Current().levelRandom), score,
        LevelLengthTimer::Value.Get(), progress, result);
    OnLevelFinish.Raise();
    PublisherSdk::LevelFinished(std::to_string(Current().levelIncrementalNumber),
                                PublisherSdk::LevelResult::Lose, "", "", "");
    PublisherEventRelay::LevelFailed(Current().levelIncrementalNumber);
}

// The relay is told of every restart, while the manual-restart finish is sent only when gameScreen
// is true. OnLevelFinish is not raised here.
void MyAnalyticsManager::LevelRestart(bool gameScreen) {
    Current().isRestart = true;
    PublisherEventRelay::LevelRestart(Current().levelIncrementalNumber);
    if (gameScreen) {
        PublisherSdk::LevelFinished(std::to_string(Current().levelIncrementalNumber),
                                    PublisherSdk::LevelResult::ManualRestart, "", "", Current().levelType);
    }
}

void MyAnalyticsManager::FunnelEvent(const std::string& currentStepName) {
    horde::Log::Info("Analytics - Funnel: {}", currentStepName);
    // Sent before the increment, so the first step of a new session state goes out as 0 and 1 is
    // then stored.
    PublisherSdk::TutorialStep(currentStepName, Current().tutorialStepNumber);
    Current().tutorialStepNumber = math::AddSaturated(Current().tutorialStepNumber, 1);
    PlayerPrefs::SetInt(kTutorialStepNumberKey, Current().tutorialStepNumber);
}

// Takes effect at the next LevelStart; the current loop and random values are not recomputed.
void MyAnalyticsManager::SetUniqueLevelsCount(int value) {
    Current().totalUniqueLevelsCount = value;
}
// With false, the next LevelStart reports levelRandom as false whatever the level number.
void MyAnalyticsManager::SetLevelsRandomizer(bool value) {
    Current().levelRandomizer = value;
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
    // An advertisement closed without its reward sends nothing to the relay.
    if (gotReward) PublisherEventRelay::RewardedComplete(placement);
}
void MyAnalyticsManager::BannerShow() {
    PublisherEventRelay::BannerStarted();
}
void MyAnalyticsManager::BannerClosed() {
    PublisherEventRelay::BannerCompleted();
}

// Log only: nothing goes to the publisher, and the result argument is ignored.
void MyAnalyticsManager::AdsEvent(const std::string& name, const std::string& adType,
                                  const std::string& placement, const std::string& /*result*/,
                                  bool connection) {
    horde::Log::Info("Ads Event: {} {} {} {}", name, adType, placement, Flag(connection));
}

void MyAnalyticsManager::LevelUp(int newLevel) {
    horde::Log::Info("Analytics - LevelUp: {}", newLevel);
}
// Only the name is logged; the second argument is dropped.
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
