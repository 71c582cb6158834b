/*
 * Builds the window's object tree by hand, drives it through simulated frames and checks the
 * label, the bar and the two markers on the bar. The fixture keeps raw pointers to these objects,
 * so a test calls the window and then mostly reads the outcome from the objects themselves. Fill
 * and marker positions are expected right after the call, with no frame in between. The fade tests
 * move time forward and depend on the one-second interval passed in when the window is assembled.
 */
#include "game/ui/GameWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "game/common/Statistics.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

// The game window with its label and a 640-wide bar whose pivot is in its middle, built before it wakes.
class GameWindowTest : public EngineFixture {
protected:
    GameWindowTest() {
        // An in-memory store gives each test its own saved values, so a level or best try from
        // another run cannot leak in.
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        Engine::Current().world().BeginBatch();
        GameObject* root = Make("GameWindow");
        text = Make("LevelText", &root->transform())->AddComponent<Text>();
        GameObject* bar = Make("Bar", &root->transform());
        RectTransform::Ensure(*bar).SetSizeDelta(Vec2(640, 28));
        barImage = bar->AddComponent<Image>();
        indicator = Make("Indicator", &bar->transform());
        // The two markers get different, non-zero heights (7 and 3), so code that resets y while
        // moving x would fail the tests.
        RectTransform::Ensure(*indicator).SetAnchoredPosition(Vec2(0, 7));
        indicator->AddComponent<Image>();
        lastTry = Make("LastTry", &bar->transform());
        RectTransform::Ensure(*lastTry).SetAnchoredPosition(Vec2(0, 3));
        lastTry->AddComponent<Image>();
        window = root->AddComponent<GameWindow>();
        // The interval is 1 second: the fade tests find the label opaque at 0.95 s and partly
        // faded at 1.10 s.
        window->SetParts(text, 1.0f, barImage, indicator->GetComponent<Image>(),
                         lastTry->GetComponent<Image>());
        Engine::Current().world().EndBatch();
    }
    Vec2 Anchored(GameObject* o) { return o->GetComponent<RectTransform>()->anchoredPosition(); }

    GameWindow* window = nullptr;
    Text* text = nullptr;
    Image* barImage = nullptr;
    GameObject* indicator = nullptr;
    GameObject* lastTry = nullptr;
};

TEST_F(GameWindowTest, ShowingWritesTheDisplayedLevelNumberAndEmptiesTheBar) {
    Statistics::SetPlayerLevel(12);
    // Fills the bar first, so the zero expected below proves that showing the window resets it.
    window->UpdateProgressBar(LevelProgress(0.6f, 0, 1));
    window->Enable(true, -1, -1);
    EXPECT_EQ(text->text(), "LEVEL 12");
    EXPECT_EQ(barImage->fillAmount(), 0.0f);
}

TEST_F(GameWindowTest, TheIndicatorFollowsTheClampedFill) {
    struct Case {
        float progress;
        float fill;
        float indicatorX;
    };
    // With the pivot in the middle, x is fill * 640 - 320: a fill of 0.25 gives 160 - 320 = -160.
    for (const Case c : {Case{-0.2f, 0, -320}, Case{0.25f, 0.25f, -160}, Case{1.3f, 1, 320}}) {
        SCOPED_TRACE(c.progress);
        window->UpdateProgressBar(LevelProgress(c.progress, 0, 1));
        EXPECT_FLOAT_EQ(barImage->fillAmount(), c.fill);
        EXPECT_FLOAT_EQ(Anchored(indicator).x, c.indicatorX);
        EXPECT_FLOAT_EQ(Anchored(indicator).y, 7) << "the vertical position is kept";
    }
}

// The best try comes from the saved store; a bad saved value outside 0..1 must not put the marker off the
// bar.
TEST_F(GameWindowTest, TheBestTryMarkerStaysOnTheBarWhateverTheSavedValue) {
    struct Case {
        float lastTry;
        float markerX;
        float shown;
    };
    // NaN compares false with everything, so a plain min/max clamp can let it through; it has to
    // end at the left edge like 0.
    const Case cases[] = {{0.5f, 0, 0.5f}, {0, -320, 0},  {1, 320, 1},
                          {1.5f, 320, 1},  {-2, -320, 0}, {std::nanf(""), -320, 0},
                          {1e30f, 320, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastTry);
        window->SetLastTryPosition(c.lastTry);
        EXPECT_FLOAT_EQ(Anchored(lastTry).x, c.markerX);
        EXPECT_FLOAT_EQ(Anchored(lastTry).y, 3) << "the vertical position is kept";
        EXPECT_FLOAT_EQ(window->LastTryProgress(), c.shown);
    }
}

TEST_F(GameWindowTest, TheLevelTextFadesAfterItsIntervalAndAShowDuringTheFadeBringsItBack) {
    window->Enable(true, -1, -1);
    window->HideLevelTextAfterDelay();
    Seconds(0.95);
    EXPECT_EQ(text->color(), (Color{1, 1, 1, 1}));
    Seconds(0.15);
    EXPECT_LT(text->color().a, 1.0f);
    EXPECT_GT(text->color().a, 0.0f) << "mid-fade";
    window->Enable(true, -1, -1);
    EXPECT_EQ(text->color(), (Color{1, 1, 1, 1}));
    // Long enough for a fade that was still running to lower the alpha again.
    Seconds(0.5);
    EXPECT_EQ(text->color(), (Color{1, 1, 1, 1})) << "the fade was stopped, not only overwritten once";
    EXPECT_TRUE(window->IsLevelTextVisible());
}

// A fade of the whole colour to transparent black passes through grey; the text keeps its white while its
// alpha alone goes.
TEST_F(GameWindowTest, TheLevelTextFadesItsAlphaNotThroughGrey) {
    window->Enable(true, -1, -1);
    window->HideLevelTextAfterDelay();
    Seconds(0.95);
    int fadingFrames = 0;
    // The frame limit makes a label that never fades fail the checks below instead of looping
    // forever.
    for (int frame = 0; frame < 30 && text->color().a > 0; ++frame) {
        Frames(1);
        const Color c = text->color();
        // The finished fade leaves a colour of all zeros, so only frames strictly between opaque
        // and gone can be checked for white.
        if (c.a <= 0 || c.a >= 1) continue;
        ++fadingFrames;
        EXPECT_EQ(c.r, 1.0f) << "frame " << frame;
        EXPECT_EQ(c.g, 1.0f) << "frame " << frame;
        EXPECT_EQ(c.b, 1.0f) << "frame " << frame;
    }
    EXPECT_GT(fadingFrames, 5);
    EXPECT_FALSE(window->IsLevelTextVisible());
}

TEST_F(GameWindowTest, TappingTwiceStillFadesTheTextOnceTheIntervalHasPassed) {
    window->Enable(true, -1, -1);
    window->HideLevelTextAfterDelay();
    Seconds(0.5);
    window->HideLevelTextAfterDelay();
    // This is 1.8 s after the first tap and 1.3 s after the second, so the fade is over even if
    // counted from the second.
    Seconds(1.3);
    EXPECT_EQ(text->color(), (Color{0, 0, 0, 0}));
    EXPECT_FALSE(window->IsLevelTextVisible());
}

}  // namespace
}  // namespace horde::testing
