#include <gtest/gtest.h>

#include <string>

#include "engine/core/Transform.h"
#include "tests/game/flow/FlowTestScene.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

const char* const kInterstitialRequest =
    "[MyAds] InterstitialShow isInterstitialLoaded - FalseisShowingAds - False interstitialTimerOver - False";

// The game scene built in code; results arrive through the level manager's events, as a level reports them.
class ResultWindowsTest : public FlowFixture {
protected:
    ResultWindowsTest() {
        scene = BuildGameScene(MakeContainer({"Level_1", "Level_2"}));
        Frames(2);
    }
    static float Scale(const Component& c) { return c.transform().localScale().x; }

    GameScene scene;
};

TEST_F(ResultWindowsTest, AWinFillsTheVictoryWindowAndContinueShrinksItThenAsksForTheInterstitial) {
    LogCapture log;
    scene.manager->OnLevelCompleted.Raise(0.5f, 35);
    EXPECT_TRUE(scene.victoryWindow->IsShown());
    EXPECT_FALSE(scene.gameWindow->IsShown());
    EXPECT_EQ(scene.victoryWindow->ShownDistanceMoney(), 17) << "17.5 truncated";
    EXPECT_EQ(scene.victoryWindow->ShownKillMoney(), 35);
    EXPECT_EQ(scene.victoryWindow->ShownTotalMoney(), 52);
    EXPECT_FLOAT_EQ(scene.victoryWindow->ShownProgress(), 0.5f);
    EXPECT_TRUE(scene.continueButton->Interactable());
    Seconds(0.6);
    EXPECT_FLOAT_EQ(Scale(*scene.continueButton), 1.0f) << "the button popped in";

    // Raised straight from the manager's event, so the saved index has not moved: the same level comes again.
    Level* won = scene.CurrentLevel();
    scene.continueButton->ClickButton();
    EXPECT_FALSE(scene.continueButton->Interactable());
    Seconds(0.1);
    EXPECT_GT(Scale(*scene.victoryWindow), 0.0f);
    EXPECT_LT(Scale(*scene.victoryWindow), 1.0f);
    Seconds(0.1);
    EXPECT_FALSE(log.Contains(kInterstitialRequest));
    EXPECT_EQ(scene.CurrentLevel(), won);
    Seconds(0.05);
    EXPECT_FLOAT_EQ(Scale(*scene.victoryWindow), 0.0f) << "shrunk away in 0.21 s";
    EXPECT_TRUE(log.Contains(kInterstitialRequest)) << "0.23 s after the button";
    EXPECT_NE(scene.CurrentLevel(), won);

    // The next result shows the window at full size again, with a button that takes clicks.
    scene.manager->OnLevelCompleted.Raise(1.0f, 10);
    EXPECT_FLOAT_EQ(Scale(*scene.victoryWindow), 1.0f);
    EXPECT_TRUE(scene.continueButton->Interactable());
    EXPECT_EQ(scene.victoryWindow->ShownTotalMoney(), 20);
}

// The level pays nothing for a distance that ended behind the start: the window shows what was paid.
TEST_F(ResultWindowsTest, ALossShowsTheMoneyPaidAndRestartsTheSameLevelAfterTheDelay) {
    LogCapture log;
    scene.manager->OnLevelNotPassed.Raise(-0.1f, 20);
    EXPECT_TRUE(scene.losingWindow->IsShown());
    EXPECT_EQ(scene.losingWindow->ShownDistanceMoney(), 0);
    EXPECT_EQ(scene.losingWindow->ShownKillMoney(), 20);
    EXPECT_EQ(scene.losingWindow->ShownTotalMoney(), 20);
    EXPECT_FLOAT_EQ(scene.losingWindow->ShownProgress(), 0.0f);

    Level* lost = scene.CurrentLevel();
    scene.loseRestart->ClickButton();
    EXPECT_TRUE(log.Contains("you lose"));
    EXPECT_FALSE(scene.loseRestart->Interactable());
    Seconds(0.2);
    EXPECT_FALSE(log.Contains(kInterstitialRequest));
    EXPECT_TRUE(scene.losingWindow->IsShown());
    Seconds(0.05);
    EXPECT_TRUE(log.Contains(kInterstitialRequest));
    EXPECT_FALSE(scene.losingWindow->IsShown());
    EXPECT_NE(scene.CurrentLevel(), lost);
    EXPECT_EQ(scene.CurrentLevel()->name(), "Level_1");
}

TEST_F(ResultWindowsTest, ASecondResultDuringTheShrinkStillShowsTheWindowAtFullSize) {
    scene.manager->OnLevelCompleted.Raise(0.5f, 35);
    scene.victoryWindow->HideButton();
    Seconds(0.1);
    scene.victoryWindow->Set(0.5f, 35);
    Seconds(0.3);
    EXPECT_FLOAT_EQ(Scale(*scene.victoryWindow), 1.0f);
}

}  // namespace
}  // namespace horde::testing
