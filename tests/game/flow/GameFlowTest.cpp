/*
 * Plays the game loop from start-up through wins, losses and restarts by pressing the scene's
 * buttons and raising its end events, then checks the levels, windows, saved values, log lines and
 * publisher calls that result. Start builds the scene and runs it until the first level has begun;
 * WinAndContinue carries a test on to the next level. Much of what is checked is timing, so the
 * tests step in frames or seconds chosen to fall just before or just after a delay. Log and
 * publisher captures have to exist before the action whose output they check, and preferences that
 * affect start-up must be set before Start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "game/common/ResourceHandler.h"
#include "game/common/Settings.h"
#include "game/common/Statistics.h"
#include "game/ui/MyVibration.h"
#include "game/ui/ResultWindow.h"
#include "game/ui/VibrationHandler.h"
#include "tests/game/flow/FlowTestScene.h"
#include "tests/game/services/PublisherCapture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

using Enums::ResourceType;

// The controller acts 0.23 s after the continue and restart buttons. Headless frames are 1/60 s and a click
// lands between two frames, so the step runs in the 14th frame after it (13/60 < 0.23 <= 14/60).
constexpr int kFramesBeforeTheDelayedStep = 13;

// The game scene with the template-based manager and three levels, driven through its buttons.
class GameFlowTest : public FlowFixture {
protected:
    void Start(std::vector<std::string> names = {"Level_1", "Level_2", "Level_3"}, bool randomizer = false) {
        // The same names serve as template names and level names, which is why LevelName can tell
        // the tests which template was picked.
        scene = BuildGameScene(MakeContainer(names), randomizer);
        Frames(2);  // start-up, then the level's first update
    }
    std::string LevelName() const { return scene.CurrentLevel() ? scene.CurrentLevel()->name() : "<none>"; }
    // Counts among all living levels and not just the current one, so a copy that should have been
    // destroyed shows up.
    int LevelsNamed(const std::string& name) const {
        int n = 0;
        for (Level* level : FindObjectsOfType<Level>()) n += level->name() == name ? 1 : 0;
        return n;
    }
    // Wins the current level and presses continue; returns when the next level has begun.
    void WinAndContinue() {
        scene.Win();
        // Covers the level's 0.1 s wait, so the victory window is up before its button is pressed.
        // The 0.3 s below covers the 0.23 s delay and the frames in which the next level begins.
        Seconds(0.15);
        scene.continueButton->ClickButton();
        Seconds(0.3);
    }

    GameScene scene;
};

TEST_F(GameFlowTest, StartUpShowsTheGameWindowAndReportsTheZeroBasedIndex) {
    // The capture starts before the scene is built because the LevelStart line is logged during
    // start-up.
    LogCapture log;
    Start();
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_EQ(LevelName(), "Level_1");
    EXPECT_TRUE(scene.gameWindow->IsShown());
    EXPECT_FALSE(scene.victoryWindow->IsShown());
    EXPECT_FALSE(scene.losingWindow->IsShown());
    EXPECT_EQ(scene.gameWindow->LevelText(), "LEVEL 1");
    EXPECT_TRUE(scene.CurrentLevel()->LevelStarted()) << "the controller marks the level started once loaded";
    // Two ways of counting meet in this line: currentLevel begins at 1, while levelName is the
    // index beginning at 0.
    EXPECT_TRUE(
        log.Contains("Analytics - LevelStart: currentLevel: 1 levelName: 0 totalLevelsPlayed: 1 "
                     "levelLoop: 1 levelDiff: easy levelRandom: False"));
    EXPECT_EQ(scene.gameWindow->LastTryProgress(), 0.0f);
}

TEST_F(GameFlowTest, ThreeLevelsPlayInOrderThenTheListRepeatsWithAGrowingNumber) {
    Start();
    std::vector<std::string> played;
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        played.push_back(LevelName());
        shown.push_back(scene.gameWindow->LevelText());
        // Read before the win of this round, so i is the number of wins so far: the flag turns
        // true once three levels have been won.
        EXPECT_EQ(Statistics::AllLevelsCompleted(), i >= 3) << "after win " << i;
        WinAndContinue();
    }
    EXPECT_EQ(played, (std::vector<std::string>{"Level_1", "Level_2", "Level_3", "Level_1", "Level_2"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"LEVEL 1", "LEVEL 2", "LEVEL 3", "LEVEL 4", "LEVEL 5"}));
    // Five wins take the player level from 1 to 6, while the index wraps round the three levels: 5
    // mod 3 = 2.
    EXPECT_EQ(Statistics::PlayerLevel(), 6);
    EXPECT_EQ(Statistics::CurrentLevelIndex(), 2);
    // Level_2 was the level won last and Level_3 is now current, so a surviving Level_2 would be a
    // leftover.
    EXPECT_EQ(LevelsNamed("Level_2"), 0) << "the won level is destroyed when the next one is loaded";
    EXPECT_EQ(FindObjectsOfType<Level>().size(), 1u);
}

TEST_F(GameFlowTest, WithTheRandomizerEveryLevelAfterTheListComesFromTheNoRepeatSource) {
    Start({"Level_1", "Level_2", "Level_3"}, true);
    // Three wins finish the list, so the nine levels sampled below are all random ones, making
    // three cycles of three.
    for (int i = 0; i < 3; ++i) WinAndContinue();
    ASSERT_TRUE(Statistics::AllLevelsCompleted());
    std::vector<int> indices;
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(scene.gameWindow->LevelText(), "LEVEL " + std::to_string(4 + i));
        indices.push_back(Statistics::CurrentLevelIndex());
        // Indices begin at 0 and the level names at 1.
        EXPECT_EQ(LevelName(), "Level_" + std::to_string(indices.back() + 1));
        WinAndContinue();
    }
    // Cycles of three draws: each a permutation, and no cycle begins with the value the last one ended on.
    for (size_t c = 0; c < indices.size(); c += 3) {
        // Sorting a copy of the three draws turns a permutation into 0, 1, 2, while a repeat
        // within the cycle would leave a gap.
        std::vector<int> cycle(indices.begin() + static_cast<long>(c),
                               indices.begin() + static_cast<long>(c + 3));
        std::sort(cycle.begin(), cycle.end());
        EXPECT_EQ(cycle, (std::vector<int>{0, 1, 2})) << "cycle at " << c;
        if (c > 0) {
            // Compares across the seam between cycles, for example draw 3 with draw 2. Within a
            // cycle the permutation check already rules out repeats.
            EXPECT_NE(indices[c], indices[c - 1]);
        }
    }
}

TEST_F(GameFlowTest, ASavedIndexPastTheEndPlaysTheLastLevelAndKeepsTheIndex) {
    // Has to be stored before Start, which reads it when picking the first level. The value is an
    // index beginning at 0, so 7 lies past the five levels.
    PlayerPrefs::SetInt("CurrentLevelNumber", 7);
    Start({"Level_1", "Level_2", "Level_3", "Level_4", "Level_5"});
    EXPECT_EQ(LevelName(), "Level_5");
    EXPECT_EQ(Statistics::CurrentLevelIndex(), 7);
    // Winning it counts as winning the last level: the list starts over.
    WinAndContinue();
    EXPECT_TRUE(Statistics::AllLevelsCompleted());
    EXPECT_EQ(Statistics::CurrentLevelIndex(), 0);
    EXPECT_EQ(LevelName(), "Level_1");
}

TEST_F(GameFlowTest, AWinShowsTheVictoryWindowPlaysOneHapticAndWaitsForTheInterstitial) {
    LogCapture log;
    Start();
    ResourceHandler::AddResource(ResourceType::Money, 50, false);
    scene.Win();
    // Five frames are about 0.083 s, short of the 0.1 s wait; the three after them bring it to
    // about 0.133 s.
    Frames(5);
    EXPECT_TRUE(scene.gameWindow->IsShown()) << "nothing happens before the level's 0.1 s wait";
    Frames(3);
    EXPECT_FALSE(scene.gameWindow->IsShown());
    EXPECT_TRUE(scene.victoryWindow->IsShown());
    EXPECT_EQ(Statistics::CurrentLevelIndex(), 1)
        << "the index advances before the controller hears of the win";
    EXPECT_EQ(log.Count("Haptic: Selection"), 1u);
    EXPECT_TRUE(
        log.Contains("Analytics - LevelWin: currentLevel: 1 levelName: 0 totalLevelsPlayed: 1 score: 0 "
                     "time: 0 progress: 100 levelDiff: easy"));

    log.Clear();
    scene.continueButton->ClickButton();
    // Read from the store with no frame in between, so the save has to happen within the click
    // itself.
    EXPECT_EQ(store->GetInt("DataValue Money"), 50) << "continue saves the money at once";
    const std::string request =
        "[MyAds] InterstitialShow isInterstitialLoaded - FalseisShowingAds - False interstitialTimerOver - "
        "False";
    // The frames are split into 13 and 1 so that a step that runs too early and one that runs too
    // late both fail.
    Frames(kFramesBeforeTheDelayedStep);
    EXPECT_FALSE(log.Contains(request)) << "the interstitial was asked for before 0.23 s had passed";
    EXPECT_EQ(LevelName(), "Level_1");
    Frames(1);
    EXPECT_TRUE(log.Contains(request)) << "the interstitial was not asked for in the first frame past 0.23 s";
    // No interstitial is ready: the façade calls back at once and the next level is created.
    EXPECT_EQ(LevelName(), "Level_2");
    // The new level exists already, but the windows change over one frame later, when it begins.
    Frames(1);
    EXPECT_TRUE(scene.gameWindow->IsShown());
    EXPECT_FALSE(scene.victoryWindow->IsShown());
}

TEST_F(GameFlowTest, TheNextLevelWaitsForTheInterstitialCallback) {
    scene = BuildGameScene(MakeContainer({"Level_1", "Level_2"}));
    // Shortens the wait before the first interstitial to one second, and is set before the first
    // frame runs.
    scene.ads->interstitialFirstTimer = 1.0f;
    std::vector<std::string> shown;
    // Records the request and leaves the advertisement open, so the game keeps waiting until the
    // test reports it closed.
    MyAdsManager::InterstitialShowAction = [&](const std::string& placement) { shown.push_back(placement); };
    Frames(2);
    // An interstitial is shown when one is loaded and the timer has run out; the second of waiting
    // below provides the other half.
    MyAdsManager::InterstitialLoaded();
    Seconds(1.0);
    ASSERT_TRUE(MyAdsManager::InterstitialTimerOver());

    scene.Win();
    Seconds(0.15);
    scene.continueButton->ClickButton();
    Seconds(0.3);
    EXPECT_EQ(shown, std::vector<std::string>{"Next Level"});
    Seconds(2.0);
    EXPECT_EQ(LevelName(), "Level_1") << "the game waits while the advertisement is on screen";
    // The closing callback creates the next level within this call, so no frame is needed before
    // the check.
    scene.ads->InterstitialClosed(Enums::AdsResult::Watched);
    EXPECT_EQ(LevelName(), "Level_2");
}

TEST_F(GameFlowTest, AFailedInterstitialDoesNotLeaveTheGameWaiting) {
    scene = BuildGameScene(MakeContainer({"Level_1", "Level_2"}));
    scene.ads->interstitialFirstTimer = 1.0f;
    Frames(2);
    MyAdsManager::InterstitialLoaded();
    Seconds(1.0);
    scene.Win();
    Seconds(0.15);
    scene.continueButton->ClickButton();
    Seconds(0.3);
    // Shows that the game really is waiting. Had the façade called back at once, Level_2 would be
    // here already and the check after the failure would prove nothing.
    ASSERT_EQ(LevelName(), "Level_1");
    LogCapture log;
    scene.ads->FailedToShow("NoFill");
    EXPECT_TRUE(log.Contains("[MyAds] NoFill"));
    EXPECT_EQ(LevelName(), "Level_2");
    EXPECT_FALSE(MyAdsManager::IsShowingAds());
}

TEST_F(GameFlowTest, ALossShowsTheLosingWindowAndTheRestartReplaysTheSameLevelWithTheBestTry) {
    LogCapture log;
    Start();
    // At 40 of the 100 units the progress is 0.4, the value expected of the marker after the
    // restart. The 0.2 s that follow give the level time to sample it.
    scene.CurrentUnit()->transform().SetPosition(Vec3(0, 0, 40));
    Seconds(0.2);
    scene.Lose();
    // The checks stand at 0.7 s and 0.8 s, on either side of the level's 0.75 s wait.
    Seconds(0.7);
    EXPECT_TRUE(scene.gameWindow->IsShown()) << "nothing happens before the level's 0.75 s wait";
    Seconds(0.1);
    EXPECT_FALSE(scene.gameWindow->IsShown());
    EXPECT_TRUE(scene.losingWindow->IsShown());
    EXPECT_EQ(log.Count("Haptic: Selection"), 1u);
    EXPECT_TRUE(
        log.Contains("Analytics - LevelFailed: currentLevel: 1 levelName: 0 totalLevelsPlayed: 1 "
                     "levelDiff: easy levelLoop: 1 levelRandom: False score: 0 time: 0 progress: 0Result: "
                     "lose"));
    // A loss moves neither the index nor the player level, so the restart brings back the same
    // level.
    EXPECT_EQ(Statistics::CurrentLevelIndex(), 0);
    EXPECT_EQ(Statistics::PlayerLevel(), 1);

    log.Clear();
    // Kept for comparing addresses only; the object behind it goes away with the restart.
    Level* lost = scene.CurrentLevel();
    scene.loseRestart->ClickButton();
    EXPECT_TRUE(log.Contains("you lose"));
    Frames(kFramesBeforeTheDelayedStep);
    EXPECT_TRUE(scene.losingWindow->IsShown()) << "the restart began before 0.23 s had passed";
    EXPECT_EQ(scene.CurrentLevel(), lost);
    Frames(1);
    EXPECT_FALSE(scene.losingWindow->IsShown()) << "the restart did not begin in the first frame past 0.23 s";
    EXPECT_NE(scene.CurrentLevel(), lost) << "the new copy of the level is created with the restart";
    Frames(1);
    EXPECT_EQ(LevelName(), "Level_1");
    EXPECT_EQ(LevelsNamed("Level_1"), 1);
    EXPECT_NEAR(scene.gameWindow->LastTryProgress(), 0.4f, 1e-6f)
        << "the marker sits where the loss happened";
    // Compared with the first start, totalLevelsPlayed has gone from 1 to 2 while currentLevel is
    // still 1.
    EXPECT_TRUE(
        log.Contains("Analytics - LevelStart: currentLevel: 1 levelName: 0 totalLevelsPlayed: 2 "
                     "levelLoop: 1 levelDiff: easy levelRandom: False"))
        << "a restart counts a start but not a new level";
    EXPECT_FALSE(scene.CurrentLevel()->HasEnded());
}

TEST_F(GameFlowTest, TheInGameRestartWorksOnlyOnceTheLevelHasLoaded) {
    Start();
    Level* first = scene.CurrentLevel();
    LogCapture log;
    // Unlike the losing window's button, this one acts without the 0.23 s delay.
    scene.restart->ClickButton();
    // No interstitial is ready, so the same level is created afresh within the click; it begins next frame.
    Level* second = scene.CurrentLevel();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->name(), "Level_1");
    EXPECT_TRUE(log.ContainsPrefix("[MyAds] InterstitialShow"));
    EXPECT_FALSE(second->LevelStarted());

    scene.restart->ClickButton();
    // A second restart here would have replaced the level again, so an unchanged pointer means
    // that the click was ignored.
    EXPECT_EQ(scene.CurrentLevel(), second) << "the restart button does nothing before the level has loaded";
    Frames(1);
    EXPECT_EQ(LevelsNamed("Level_1"), 1) << "the restarted level object is gone";
    EXPECT_TRUE(second->LevelStarted());
    EXPECT_TRUE(scene.gameWindow->IsShown());
    // The same button works again once the level has started, so the refusal above came from the
    // loading state.
    scene.restart->ClickButton();
    EXPECT_NE(scene.CurrentLevel(), second);
}

TEST_F(GameFlowTest, TapToPlayHidesTheLevelTextAfterItsInterval) {
    Start();
    scene.tapToPlay->ClickButton();
    // Checked straight after the click, to show that the text goes with time and not with the tap.
    EXPECT_TRUE(scene.gameWindow->IsLevelTextVisible());
    Seconds(1.05);
    EXPECT_FALSE(scene.gameWindow->IsLevelTextVisible());
}

TEST_F(GameFlowTest, ProgressSamplesReachTheGameWindow) {
    Start();
    scene.CurrentUnit()->transform().SetPosition(Vec3(0, 0, 30));
    // Progress reaches the window in samples and not on each move, so the test waits 0.2 s after
    // each change of position.
    Seconds(0.2);
    EXPECT_NEAR(scene.gameWindow->ProgressFill(), 0.3f, 1e-6f);
    scene.CurrentUnit()->transform().SetPosition(Vec3(0, 0, -30));
    Seconds(0.2);
    EXPECT_EQ(scene.gameWindow->ProgressFill(), 0.0f) << "the bar keeps the value clamped";
}

TEST_F(GameFlowTest, EveryThirdWinOffersTheRateUsPopUp) {
    Start();
    // Seven wins pass the third and the sixth, hence two offers.
    for (int i = 0; i < 7; ++i) WinAndContinue();
    EXPECT_EQ(scene.rateUs->DisplayCount(), 2);
    EXPECT_EQ(store->GetInt("NumberOfSessions"), 1);
}

TEST_F(GameFlowTest, AnEndingLevelReportsOnlyItsFirstResultToTheController) {
    LogCapture log;
    Start();
    scene.Win();
    scene.Win();
    scene.Lose();
    // Outlasts both the 0.1 s wait of a win and the 0.75 s wait of a loss, so a second result that
    // was merely late would still be caught.
    Seconds(1.0);
    EXPECT_EQ(Statistics::PlayerLevel(), 2) << "one win, one advance";
    EXPECT_EQ(log.Count("Haptic: Selection"), 1u);
    EXPECT_FALSE(log.ContainsPrefix("Analytics - LevelFailed"));
    EXPECT_FALSE(log.ContainsPrefix("Analytics - Funnel"));
    EXPECT_TRUE(scene.victoryWindow->IsShown());
    EXPECT_FALSE(scene.losingWindow->IsShown());
}

TEST_F(GameFlowTest, TheResultWindowsShowTheDistanceKillAndTotalMoneyOfTheLevel) {
    struct Case {
        const char* name;
        bool win;
        float z;  // where the horde ends, of the 100 units to the finish line
        int distance, kills, total;
    };
    // Enemies worth 10 and 25, all killed: 35 for kills; the distance pays 35 x progress, truncated, and a
    // win is the whole way wherever the trigger caught the horde.
    const Case cases[] = {
        {"victory", true, 60, 35, 35, 70},
        {"losing", false, 50, 17, 35, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh engine and an empty store, so money and level numbers from the
        // case before cannot leak into the sums.
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        scene = BuildGameScene(MakeContainer({"Level_1", "Level_2"}, {10, 25}));
        Frames(2);
        // The kills come before the end of the level, because the distance money is worked out
        // from the kill money.
        scene.KillAll();
        scene.CurrentUnit()->transform().SetPosition(Vec3(0, 0, c.z));
        Seconds(0.2);
        c.win ? scene.Win() : scene.Lose();
        Seconds(1.0);
        // The casts give both branches of the conditional one common type, as pointers to two
        // different windows do not convert to each other.
        const ResultWindow* window = c.win ? static_cast<ResultWindow*>(scene.victoryWindow)
                                           : static_cast<ResultWindow*>(scene.losingWindow);
        ASSERT_TRUE(window->IsShown());
        // For the loss at z = 50 this is 35 * 0.5 = 17.5, cut to 17, and the total is 17 + 35 =
        // 52. The win at z = 60 pays the full 35.
        EXPECT_EQ(window->ShownDistanceMoney(), c.distance)
            << "the distance money is the kill money x progress";
        EXPECT_EQ(window->ShownProgress(), c.win ? 1.0f : 0.5f);
        EXPECT_EQ(window->ShownKillMoney(), c.kills) << "the kill money is what the level's kills paid";
        EXPECT_EQ(window->ShownTotalMoney(), c.total) << "the total is the distance and the kill money";
    }
}

// Both restarts save the money and go through the analytics restart; only the one from the game screen tells
// the publisher that the level was finished by hand.
TEST_F(GameFlowTest, ARestartSavesTheMoneyAndReportsWhichScreenItCameFrom) {
    struct Case {
        const char* name;
        bool fromGameScreen;
    };
    for (const Case& c : {Case{"in game", true}, Case{"losing window", false}}) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        auto fresh = std::make_unique<MemoryPrefsStore>();
        // The fixture's pointer follows the new store, since the checks on the saved money read
        // through it.
        store = fresh.get();
        PlayerPrefs::Use(std::move(fresh));
        // Created before Start so that it also sees calls made while the level begins.
        PublisherCapture publisher;
        Start();
        // The losing window's button is reached by losing first, and that loss is what reports the
        // single result lose expected below.
        if (!c.fromGameScreen) {
            scene.Lose();
            Seconds(1.0);
            ASSERT_TRUE(scene.losingWindow->IsShown());
        }
        ResourceHandler::AddResource(ResourceType::Money, 40, false);
        // The result saved the money it paid (none here); the 40 added since is not saved yet.
        ASSERT_NE(store->GetInt("DataValue Money"), std::optional<int>(40));
        Level* before = scene.CurrentLevel();
        if (c.fromGameScreen) {
            scene.restart->ClickButton();
        } else {
            scene.loseRestart->ClickButton();
            // One frame more than the constant, so the delayed restart has just run.
            Frames(kFramesBeforeTheDelayedStep + 1);
        }
        ASSERT_NE(scene.CurrentLevel(), before) << "the restart did not happen";
        EXPECT_EQ(store->GetInt("DataValue Money"), 40) << "the restart did not save the money";
        const std::vector<std::string> events = publisher.EventNames();
        EXPECT_EQ(std::count(events.begin(), events.end(), "level_restart"), 1)
            << "the restart was not reported to analytics";

        std::vector<std::string> results;
        for (const auto& call : publisher.Calls("level_finished"))
            results.push_back(call.at("result").get<std::string>());
        const std::vector<std::string> expected =
            c.fromGameScreen ? std::vector<std::string>{"manual_restart"} : std::vector<std::string>{"lose"};
        // Comparing the whole list also catches a result that is reported twice.
        EXPECT_EQ(results, expected)
            << "an in-game restart, and only that one, finishes the level as a manual "
               "restart (the analytics restart must say which screen it came from)";
    }
}

TEST_F(GameFlowTest, TheHighestRankedHapticOfAFrameWinsWhateverTheOrderOfTheRequests) {
    using H = MyHapticTypes;
    struct Case {
        std::vector<H> requests;
        const char* played;
    };
    // The winner stands first, last or in the middle of the requests, so a rule that took the
    // first or the last one would fail. The opening two cases hold the same pair in both orders.
    const Case cases[] = {
        {{H::LightImpact, H::Selection}, "Selection"},
        {{H::Selection, H::LightImpact}, "Selection"},
        {{H::LightImpact, H::Warning, H::HeavyImpact}, "Warning"},
        {{H::Success, H::Failure, H::SoftImpact}, "Success"},
        {{H::MediumImpact}, "MediumImpact"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.played);
        // A new capture for each case keeps the pulses of the previous one out of the count.
        LogCapture log;
        for (H request : c.requests) MyVibration::Haptic(request);
        Frames(1);
        std::vector<std::string> played;
        // Other lines may be logged in the same frame, so just the haptic ones are collected.
        // Comparing the full list then catches a second pulse as well as a wrong one.
        for (const std::string& line : log.lines())
            if (line.starts_with("Haptic: ")) played.push_back(line);
        EXPECT_EQ(played, std::vector<std::string>{std::string("Haptic: ") + c.played})
            << "one pulse a frame, the highest ranked of the frame's requests";
    }
}

TEST_F(GameFlowTest, AtMostOneHapticPlaysPerFrameAndNoneWhenSwitchedOff) {
    Start();
    LogCapture log;
    // A win reported in the same frame as two button clicks: one pulse, the Selection.
    scene.Win();
    // Five frames bring the level to the edge of its 0.1 s wait, so the two clicks below fall into
    // the frame in which the win is reported.
    Frames(5);
    scene.settings->ClickButton();
    scene.settings->ClickButton();
    Frames(3);
    EXPECT_EQ(log.Count("Haptic: Selection"), 1u);
    EXPECT_EQ(log.Count("Haptic: LightImpact"), 0u);
    // A click on its own does play LightImpact, which shows that the zero above came from the
    // ranking and not from a silent button.
    scene.settings->ClickButton();
    Frames(1);
    EXPECT_EQ(log.Count("Haptic: LightImpact"), 1u);

    Settings::SetVibrationEnabled(false);
    scene.settings->ClickButton();
    Frames(2);
    // The count stays at the one pulse from before the switch, as this capture has been running
    // since the start of the test.
    EXPECT_EQ(log.Count("Haptic: LightImpact"), 1u) << "vibration off: nothing is queued";
}

}  // namespace
}  // namespace horde::testing
