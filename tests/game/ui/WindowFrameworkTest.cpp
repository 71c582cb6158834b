/*
 * Steps an engine by hand and checks what the window, group fade and button classes leave on their
 * canvas, group and image components. Window tests build their object through MakeWindow or
 * MakeHiddenWindow, which store its canvas and group in the fixture, then call Enable and let time
 * pass with Seconds. The group helpers are called directly on a bare group. Button tests use a
 * second fixture and raise the engine button's click event themselves, so no pointer input is
 * involved.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/ui/CanvasBasedWindow.h"
#include "game/ui/CanvasGroupBased.h"
#include "game/ui/CanvasGroupExtension.h"
#include "game/ui/MyButton.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

// A window on its own canvas, with its timings set before it wakes.
class WindowFrameworkTest : public EngineFixture {
protected:
    // Overwrites the fixture's canvas and group, so they belong to the window made last.
    CanvasBasedWindow* MakeWindow(float showDelay, float fadeIn, float fadeOut) {
        GameObject* o = Make("Window");
        canvas = o->AddComponent<Canvas>();
        group = o->AddComponent<CanvasGroup>();
        auto* window = o->AddComponent<CanvasBasedWindow>();
        window->SetTimings(showDelay, fadeIn, fadeOut);
        return window;
    }
    // The window as SceneUI leaves it at start: hidden at once.
    CanvasBasedWindow* MakeHiddenWindow(float showDelay, float fadeIn, float fadeOut) {
        // A zero fade-out makes the hide below immediate, so the test starts from alpha 0 with the
        // canvas off. The fade-out the test asked for is set only afterwards and applies to its
        // own hides.
        CanvasBasedWindow* window = MakeWindow(showDelay, fadeIn, 0);
        // With -1 for both times the window falls back on the timings it was given.
        window->Enable(false, -1, -1);
        window->SetTimings(showDelay, fadeIn, fadeOut);
        return window;
    }

    // Set by MakeWindow. After RestartEngine they must not be used until another window has been
    // made.
    Canvas* canvas = nullptr;
    CanvasGroup* group = nullptr;
};

TEST_F(WindowFrameworkTest, AShownWindowFadesInOverAQuarterSecondAndTakesInputAfterItsFadeInDuration) {
    CanvasBasedWindow* window = MakeHiddenWindow(0, 0.3f, 0.3f);
    std::vector<bool> raised;
    window->OnEnabled.Subscribe([&](bool flag) { raised.push_back(flag); });
    window->Enable(true, -1, -1);
    EXPECT_TRUE(window->IsShown()) << "no show delay: shown at once";
    EXPECT_TRUE(canvas->enabled());
    EXPECT_EQ(raised, std::vector<bool>{true});
    // Half of the 0.25 s fade. The bounds are wide, so the exact easing does not matter.
    Seconds(0.125);
    EXPECT_GT(group->alpha(), 0.2f);
    EXPECT_LT(group->alpha(), 1.0f);
    // 0.275 s in all: past the 0.25 s fade but short of the configured 0.3 s, which times the
    // input step. That gap is what separates the two durations.
    Seconds(0.15);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f) << "the fade is 0.25 s whatever the configured duration";
    EXPECT_FALSE(group->interactable());
    // Now 0.325 s, past the configured 0.3 s.
    Seconds(0.05);
    EXPECT_TRUE(group->interactable());
    EXPECT_TRUE(group->blocksRaycasts());
}

TEST_F(WindowFrameworkTest, HidingWithoutAFadeOutDurationIsImmediate) {
    CanvasBasedWindow* window = MakeWindow(0, 0, 0);
    window->Enable(true, -1, -1);
    // With every time at zero the show is complete before the call returns. Without this check the
    // input expectations below could pass on a window that never took input.
    ASSERT_TRUE(group->interactable());
    window->Enable(false, -1, -1);
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(canvas->enabled());
    EXPECT_FALSE(group->interactable());
    EXPECT_FALSE(group->blocksRaycasts());
}

TEST_F(WindowFrameworkTest, AHideCancelsAPendingShowOnlyWhenItWaitsForItsOwnInputStepAndALateShowDraws) {
    struct Case {
        float fadeOut;
        bool shownAfterDelay;
    };
    // The show is due at 0.5 s and the hide comes at 0.2 s. With a 0.2 s fade-out the hide has an
    // input step of its own to wait for, and that replaces the pending show. With no fade-out
    // nothing replaces it, so the show still happens and turns the canvas on.
    for (const Case c : {Case{0.2f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.fadeOut);
        RestartEngine();
        CanvasBasedWindow* window = MakeHiddenWindow(0.5f, 0, c.fadeOut);
        window->Enable(true, -1, -1);
        EXPECT_FALSE(window->IsShown()) << "waiting for the show delay";
        Seconds(0.2);
        window->Enable(false, -1, -1);
        // 0.7 s after the show was asked for, so a show that survived the hide has had time to
        // happen.
        Seconds(0.5);
        EXPECT_EQ(window->IsShown(), c.shownAfterDelay);
        EXPECT_EQ(canvas->enabled(), c.shownAfterDelay);
    }
}

TEST_F(WindowFrameworkTest, AFadeOutEndingAfterTheWindowWasShownAgainLeavesTheCanvasOn) {
    CanvasBasedWindow* window = MakeWindow(0, 0.3f, 0.3f);
    // Zeros instead of -1 ask for a show without delay or fade, so the hide that follows has a
    // fully shown window to work on.
    window->Enable(true, 0, 0);
    window->Enable(false, -1, -1);
    Seconds(0.1);
    // Comes while the fade-out is still running. The end of that fade-out then falls after the
    // window is shown again, and must not switch the canvas off.
    window->Enable(true, -1, -1);
    Seconds(0.5);
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(canvas->enabled());
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f) << "the later fade ends last";
    EXPECT_TRUE(group->interactable());
}

TEST_F(WindowFrameworkTest, TheCanvasGoesOffAtTheEndOfAFadeOut) {
    CanvasBasedWindow* window = MakeWindow(0, 0.3f, 0.3f);
    window->Enable(true, 0, 0);
    window->Enable(false, -1, -1);
    // Still inside the fade-out: the canvas has to stay on, or the fade could not be seen.
    Seconds(0.2);
    EXPECT_TRUE(canvas->enabled());
    Seconds(0.1);
    EXPECT_FALSE(canvas->enabled());
    EXPECT_EQ(group->alpha(), 0.0f);
}

TEST_F(WindowFrameworkTest, APanelWithOnlyAGroupFadesOverTheResolvedDurationAndReportsItsInput) {
    GameObject* o = Make("Panel");
    group = o->AddComponent<CanvasGroup>();
    auto* panel = o->AddComponent<CanvasGroupBased>();
    panel->SetGroup(group, 0, 0.5f, 0);
    std::vector<bool> inputs;
    // Subscribed before the first Enable, so the false reported by the hide is recorded as well.
    panel->OnEnableInteractable.Subscribe([&](bool flag) { inputs.push_back(flag); });
    panel->Enable(false, -1, -1);
    panel->Enable0(true);
    // Long enough for a 0.25 s fade to have finished, so an alpha below 1 proves that the panel
    // uses its own 0.5 s.
    Seconds(0.3);
    EXPECT_GT(group->alpha(), 0.3f);
    EXPECT_LT(group->alpha(), 1.0f) << "0.5 s fade, not the window's fixed 0.25 s";
    EXPECT_EQ(inputs, std::vector<bool>{false});
    Seconds(0.25);
    EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
    EXPECT_EQ(inputs, (std::vector<bool>{false, true}));
    EXPECT_TRUE(group->interactable());
}

TEST_F(WindowFrameworkTest, GroupFadeHelpersRefuseNegativeTimesAndGateInput) {
    GameObject* o = Make("Group");
    group = o->AddComponent<CanvasGroup>();
    CanvasGroupExtension::Set(*group, 0, false, false);
    {
        LogCapture log;
        // The second argument is the duration and the third the delay, as the two messages checked
        // below confirm.
        EXPECT_FALSE(CanvasGroupExtension::Show(*group, 0.2f, -1));
        EXPECT_FALSE(CanvasGroupExtension::Hide(*group, -0.2f, 0));
        EXPECT_TRUE(log.Contains("Value cannot be negative (Parameter 'delay')"));
        EXPECT_TRUE(log.Contains("Value cannot be negative (Parameter 'duration')"));
        // Gives a fade that was started in spite of the refusal time to show itself in the alpha.
        Seconds(0.5);
        EXPECT_EQ(group->alpha(), 0.0f) << "a refused call changes nothing";
    }
    int done = 0;
    ASSERT_TRUE(CanvasGroupExtension::Show(*group, 0.2f, 0.1f, [&] { ++done; }));
    // 0.1 s of delay and half of the 0.2 s fade. The next wait reaches 0.35 s, past the end at 0.3
    // s.
    Seconds(0.2);
    EXPECT_FALSE(group->interactable()) << "input comes when the fade completes";
    Seconds(0.15);
    EXPECT_TRUE(CanvasGroupExtension::IsActive(*group));
    EXPECT_TRUE(group->interactable() && group->blocksRaycasts());
    EXPECT_EQ(done, 1);
    ASSERT_TRUE(CanvasGroupExtension::Hide(*group, 0.2f, 0));
    // One frame of a 0.2 s fade: the group is still mostly visible, yet input is already off.
    Frames(1);
    EXPECT_FALSE(group->interactable()) << "input stops when the fade starts";
    EXPECT_FALSE(CanvasGroupExtension::IsActive(*group));
}

class MyButtonTest : public EngineFixture {
protected:
    // The image and engine button are added before MyButton, on the same object, and the overlay
    // sits on a child so that it can be switched separately.
    MyButtonTest() {
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());  // the vibration setting
        GameObject* o = Make("Button");
        image = o->AddComponent<Image>();
        engineButton = o->AddComponent<Button>();
        disabledOverlay = Make("Disabled", &o->transform())->AddComponent<Image>();
        button = o->AddComponent<MyButton>();
        button->SetDisableImage(disabledOverlay);
    }

    Image* image = nullptr;
    Image* disabledOverlay = nullptr;
    Button* engineButton = nullptr;
    MyButton* button = nullptr;
};

TEST_F(MyButtonTest, ANonInteractableButtonRaisesNothingAndPlaysNoHaptic) {
    LogCapture log;
    int clicks = 0;
    button->OnClick.Subscribe([&] { ++clicks; });
    engineButton->onClick.Raise();
    Frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log.Count("Haptic: LightImpact"), 1u);
    button->SetInteractable(false);
    EXPECT_EQ(image->color(), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(disabledOverlay->enabled());
    // The engine button still raises its click, so MyButton itself has to drop it. Both counts
    // must stay at 1.
    engineButton->onClick.Raise();
    Frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log.Count("Haptic: LightImpact"), 1u);
    EXPECT_TRUE(engineButton->interactable()) << "the engine button stays clickable";
    button->SetInteractable(true);
    EXPECT_EQ(image->color(), (Color{1, 1, 1, 1}));
    EXPECT_FALSE(disabledOverlay->enabled());
}

TEST_F(MyButtonTest, ShowPopsPastItsSizeAndAHideCutShortByAShowEndsAtFullSize) {
    button->Show(false);
    // Caught during the swell. By 0.5 s in all, the scale has come down to zero.
    Seconds(0.2);
    EXPECT_GT(button->transform().localScale().x, 1.05f) << "a pop-out swells first";
    Seconds(0.3);
    EXPECT_NEAR(button->transform().localScale().x, 0.0f, 1e-6f);

    button->Show(false);
    // One frame lets the hide begin. If its animation went on after the show, the two would fight
    // over the scale and the button could end at zero.
    Frames(1);
    button->Show(true);
    Seconds(0.6);
    EXPECT_NEAR(button->transform().localScale().x, 1.0f, 1e-6f);
    EXPECT_TRUE(button->IsShown());
}

}  // namespace
}  // namespace horde::testing
