/*
 * Checks what MyAnalyticsManager reports as the game starts, plays and finishes levels. Its static
 * methods are called as the game would call them, and the results are read from three places: the
 * calls recorded by the services fixture, the captured log lines, and the preference store that
 * outlives a run. Launch imitates closing and reopening the game, which separates counters that
 * are saved from state that starts afresh. Expected log lines are compared literally, so a change
 * of wording or spacing in a report fails here.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "game/services/LevelLengthTimer.h"
#include "game/services/MyAnalyticsManager.h"
#include "tests/game/services/ServicesFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

class MyAnalyticsManagerTest : public ServicesFixture {
protected:
    // Every test therefore begins after a first launch, with session_first and session_start
    // already recorded.
    MyAnalyticsManagerTest() { Launch(); }
    // A run of the game: a fresh engine (so fresh process state) over the same preference store.
    void Launch() {
        // The first call uses the engine the fixture already has; only later calls restart it.
        if (launched) {
            std::unique_ptr<PrefsStore> kept = PlayerPrefs::Release();  // the store goes with the engine
            RestartEngine();
            // Must come before the analytics component is made, which counts the new session on
            // top of the saved number. Only ownership moves, so it is the same store object
            // throughout.
            PlayerPrefs::Use(std::move(kept));
        }
        launched = true;
        Make("Analytics")->AddComponent<MyAnalyticsManager>();
        Make("Timer")->AddComponent<LevelLengthTimer>();
        Frames(1);
    }
    std::vector<std::string> LevelIds(const std::string& call) const {
        std::vector<std::string> ids;
        // Expects level_id to be present and to be text; the JSON library throws if it is missing
        // or of another type.
        for (const auto& c : Calls(call)) ids.push_back(c.at("level_id").get<std::string>());
        return ids;
    }

    bool launched = false;
};

TEST_F(MyAnalyticsManagerTest, TheFirstLaunchSendsSessionFirstAndLaterOnesOnlySessionStart) {
    EXPECT_EQ(MyAnalyticsManager::SessionCounter(), 1);
    EXPECT_EQ(store->GetInt("Analytics_SessionCounter"), 1);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"session_first", "session_start"}));
    Launch();
    Launch();
    EXPECT_EQ(MyAnalyticsManager::SessionCounter(), 3);
    // The recorded events span all three launches, since the recorder is not cleared by an engine
    // restart.
    EXPECT_EQ(EventNames(),
              (std::vector<std::string>{"session_first", "session_start", "session_start", "session_start"}));
    // A second façade component is not the instance and counts nothing.
    Make("Analytics 2")->AddComponent<MyAnalyticsManager>();
    EXPECT_EQ(MyAnalyticsManager::SessionCounter(), 3);
}

TEST_F(MyAnalyticsManagerTest, LevelStartsCountEveryStartButOnlyNewLevelsAsNewNumbers) {
    LogCapture log;
    MyAnalyticsManager::SetUniqueLevelsCount(20);
    MyAnalyticsManager::LevelStart("0", "default", "easy");
    EXPECT_TRUE(
        log.Contains("Analytics - LevelStart: currentLevel: 1 levelName: 0 totalLevelsPlayed: 1 levelLoop: 1 "
                     "levelDiff: easy levelRandom: False"));
    MyAnalyticsManager::LevelStart("0", "default", "easy");  // a restart of the same level
    EXPECT_TRUE(
        log.Contains("Analytics - LevelStart: currentLevel: 1 levelName: 0 totalLevelsPlayed: 2 levelLoop: 1 "
                     "levelDiff: easy levelRandom: False"));
    // A different name makes this a new level: the level number goes from 1 to 2 while the count
    // of starts goes from 2 to 3.
    MyAnalyticsManager::LevelStart("1", "default", "easy");
    EXPECT_EQ(MyAnalyticsManager::LevelIncrementalNumber(), 2);
    EXPECT_EQ(LevelIds("level_start"), (std::vector<std::string>{"1", "1", "2"}));
    EXPECT_EQ(store->GetInt("Analytics_LevelIncrementalNumber"), 2);
    EXPECT_EQ(store->GetInt("Analytics_TotalLevelStartCounter"), 3);
    // This key holds the name of the level last started, here "1", and not its number, which is 2.
    EXPECT_EQ(store->GetString("Analytics_LevelPreviousNumber"), "1");

    // The counters persist: the next run goes on from them.
    Launch();
    // The saved name is still "1", so this start counts as a repeat even in a new run: the number
    // stays 2 and the starts rise to 4.
    MyAnalyticsManager::LevelStart("1", "default", "easy");
    EXPECT_EQ(MyAnalyticsManager::LevelIncrementalNumber(), 2);
    EXPECT_EQ(MyAnalyticsManager::TotalLevelStartCounter(), 4);
}

TEST_F(MyAnalyticsManagerTest, LoopAndRandomFollowTheUniqueLevelCount) {
    struct Case {
        int unique;
        bool randomizer;
        int starts;
        int loop;
        bool random;
    };
    // With 3 unique levels, the third start already belongs to loop 2 but is not random; the
    // fourth is random, provided the randomizer is on. With no unique levels set, the loop stays
    // at 1 and the second start counts as random.
    const Case cases[] = {
        {3, true, 3, 2, false},
        {3, true, 4, 2, true},
        {3, false, 4, 2, false},
        {0, true, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.unique << " " << c.randomizer << " " << c.starts);
        // Without the reset the counts would run on from case to case: the second would end at 7
        // starts instead of 4 and no longer match its row.
        Session::Current().Reset<MyAnalyticsManager::State>();
        MyAnalyticsManager::SetUniqueLevelsCount(c.unique);
        MyAnalyticsManager::SetLevelsRandomizer(c.randomizer);
        // A new name each time makes every start a new level; repeated names would not raise the
        // level number.
        for (int i = 0; i < c.starts; ++i)
            MyAnalyticsManager::LevelStart(std::to_string(i), "default", "easy");
        EXPECT_EQ(MyAnalyticsManager::LevelLoop(), c.loop);
        EXPECT_EQ(MyAnalyticsManager::LevelRandom(), c.random);
    }
}

TEST_F(MyAnalyticsManagerTest, ALossRightAfterARestartReportIsARestart) {
    LogCapture log;
    MyAnalyticsManager::LevelStart("0", "default", "easy");
    MyAnalyticsManager::LevelRestart(false);
    MyAnalyticsManager::LevelFailed(0, 0);
    EXPECT_TRUE(
        log.Contains("Analytics - LevelFailed: currentLevel: 1 levelName: 0 totalLevelsPlayed: 1 levelDiff: "
                     "easy levelLoop: 1 levelRandom: False score: 0 time: 0 progress: 0Result: restart"));
    MyAnalyticsManager::LevelStart("0", "default", "easy");
    EXPECT_FALSE(MyAnalyticsManager::IsRestart()) << "the next start clears the restart";
    MyAnalyticsManager::LevelFailed(0, 0);
    // Only the beginning is matched here; the result at the end of the line is checked separately
    // below.
    EXPECT_TRUE(
        log.ContainsPrefix("Analytics - LevelFailed: currentLevel: 1 levelName: 0 totalLevelsPlayed: 2"));
    // Reads the newest line, so it relies on the loss report being the last thing logged.
    EXPECT_TRUE(log.lines().back().ends_with("progress: 0Result: lose"));
    EXPECT_EQ(EventNames().back(), "level_failed");
}

// Past the unique levels a start is a random one; the start that follows a restart reports that, then clears
// it: the restarted level is no longer counted as random.
TEST_F(MyAnalyticsManagerTest, TheStartAfterARestartClearsLevelRandom) {
    // One unique level is the quickest way to a random one: the second new level is already past
    // the limit.
    MyAnalyticsManager::SetUniqueLevelsCount(1);
    MyAnalyticsManager::SetLevelsRandomizer(true);
    MyAnalyticsManager::LevelStart("0", "default", "easy");
    MyAnalyticsManager::LevelStart("1", "default", "easy");
    ASSERT_TRUE(MyAnalyticsManager::LevelRandom()) << "the second level of one unique level is a random one";

    // Capturing starts only now, so the last line can be taken as the report of the call just
    // made.
    LogCapture log;
    MyAnalyticsManager::LevelRestart(false);
    MyAnalyticsManager::LevelStart("1", "default", "easy");
    // The line still says True while the state read afterwards is False, so the report must be
    // written before the flag is cleared.
    EXPECT_TRUE(log.lines().back().ends_with("levelRandom: True")) << log.lines().back();
    EXPECT_FALSE(MyAnalyticsManager::LevelRandom()) << "the start after a restart kept levelRandom";
    MyAnalyticsManager::LevelFailed(0, 0);
    EXPECT_TRUE(log.lines().back().find(" levelRandom: False ") != std::string::npos) << log.lines().back();

    // Without a restart in between, the next start of the same level stays random.
    MyAnalyticsManager::LevelStart("1", "default", "easy");
    // The level number is still 2, above the single unique level, so the flag is worked out as
    // true again.
    EXPECT_TRUE(MyAnalyticsManager::LevelRandom());
}

TEST_F(MyAnalyticsManagerTest, OnlyTheInGameRestartFinishesTheLevelAsAManualRestart) {
    MyAnalyticsManager::LevelStart("0", "default", "easy");
    MyAnalyticsManager::LevelRestart(false);
    EXPECT_TRUE(Calls("level_finished").empty());
    MyAnalyticsManager::LevelRestart(true);
    const auto finished = Calls("level_finished");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0]["result"], "manual_restart");
    EXPECT_EQ(finished[0]["game_type"], "default");
    EXPECT_EQ(finished[0]["level_id"], "1");
    // Both restarts send level_restart; the argument decides only whether level_finished goes out
    // as well. Level starts are recorded as a call of their own kind and so do not appear among
    // the event names.
    EXPECT_EQ(EventNames(),
              (std::vector<std::string>{"session_first", "session_start", "level_restart", "level_restart"}));
}

TEST_F(MyAnalyticsManagerTest, LevelCompletedIsRelayedFromTheSecondCountedLevelOn) {
    for (int level = 0; level < 3; ++level) {
        MyAnalyticsManager::LevelStart(std::to_string(level), "default", "easy");
        MyAnalyticsManager::LevelWin(0);
    }
    std::vector<int> completed;
    // In this event level_id is a number, while in level_start and level_finished it is text.
    for (const auto& c : Calls("event"))
        if (c["name"] == "level_completed") completed.push_back(c["level_id"].get<int>());
    // Three wins give only two events, for levels 2 and 3; the first level still gets its
    // level_finished below.
    EXPECT_EQ(completed, (std::vector<int>{2, 3}));
    const auto finished = Calls("level_finished");
    ASSERT_EQ(finished.size(), 3u);
    EXPECT_EQ(finished[0]["result"], "win");
    // A win sends an empty game type, unlike a manual restart, which sends the one given at the
    // start.
    EXPECT_EQ(finished[0]["game_type"], "");
}

TEST_F(MyAnalyticsManagerTest, TheLevelLengthIsCountedInWholeSecondsFromStartToFinish) {
    LogCapture log;
    MyAnalyticsManager::LevelStart("0", "default", "easy");
    Seconds(12.5);
    MyAnalyticsManager::LevelWin(7);
    Seconds(3);
    // The half second is dropped, and the three seconds after the win are not counted because
    // finishing the level stops the timer. Only whole seconds are stored, so an exact comparison
    // of floats works here.
    EXPECT_EQ(LevelLengthTimer::Value, 12.0f);
    EXPECT_TRUE(
        log.Contains("Analytics - LevelWin: currentLevel: 1 levelName: 0 totalLevelsPlayed: 1 score: 7 "
                     "time: 12 progress: 100 levelDiff: easy"));
    MyAnalyticsManager::LevelStart("1", "default", "easy");
    // The next start sets the length back to zero instead of adding to the 12 seconds.
    EXPECT_EQ(LevelLengthTimer::Value, 0.0f);
}

TEST_F(MyAnalyticsManagerTest, FunnelStepsAreNumberedFromZeroInEveryRun) {
    LogCapture log;
    MyAnalyticsManager::FunnelEvent("BuyFirstZombie");
    MyAnalyticsManager::FunnelEvent("MergeZombies");
    EXPECT_TRUE(log.Contains("Analytics - Funnel: BuyFirstZombie"));
    // Two steps, numbered 0 and 1, leave 2 in the store. The step after the relaunch is numbered 0
    // all the same.
    EXPECT_EQ(store->GetInt("TutorialStepNumber"), 2);
    Launch();
    MyAnalyticsManager::FunnelEvent("StartFirstLevel");
    const auto steps = Calls("tutorial_step");
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0]["number"], 0);
    EXPECT_EQ(steps[1]["number"], 1);
    EXPECT_EQ(steps[2]["number"], 0) << "the step number is never read back";
    EXPECT_EQ(steps[2]["step"], "StartFirstLevel");
}

TEST_F(MyAnalyticsManagerTest, LogOnlyReportsWriteTheirLines) {
    LogCapture log;
    MyAnalyticsManager::LevelUp(4);
    MyAnalyticsManager::Log("Shop", "open");
    MyAnalyticsManager::LogItemUpgrade("Claws", 2);
    MyAnalyticsManager::SkinUnlockEvent("Green", "ad");
    // Comparing the whole list also proves that no other line was written. The second argument of
    // Log and both arguments of LogItemUpgrade do not appear in the lines, and the skin line has
    // no "Analytics - " in front.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Analytics - LevelUp: 4", "Analytics - Log: Shop",
                                        "Analytics - Log: LogItemUpgrade", "SkinUnlockEvent: Green ad"}));
}

}  // namespace
}  // namespace horde::testing
