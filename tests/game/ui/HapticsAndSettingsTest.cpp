/*
 * Runs vibration requests and the settings controls through simulated frames and checks the log
 * and the state of the components. A request passes through MyVibration::Haptic, competes with the
 * others of its frame, and the winner shows up as a "Haptic: " log line, so a frame has to pass
 * before the log is read. The settings tests meet the same path through the vibration switch,
 * whose click asks for a pulse around the change of the saved setting. The panel and hold tests
 * step time to just before and just after the moment at which the state should change.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "game/common/Settings.h"
#include "game/ui/MyVibration.h"
#include "game/ui/SettingsExpandButton.h"
#include "game/ui/VibrationHandler.h"
#include "game/ui/VibroButton.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

using H = MyHapticTypes;

class HapticsQueueTest : public EngineFixture {
protected:
    // The vibration setting is saved, so a fresh store keeps one test's choice away from the next.
    HapticsQueueTest() { PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>()); }
};

TEST_F(HapticsQueueTest, EachFramePlaysAtMostOnePulseTheHighestRanked) {
    struct Case {
        const char* name;
        std::vector<H> requested;
        std::vector<std::string> played;
    };
    const Case cases[] = {
        {"a highlight moving between cells", {H::LightImpact, H::LightImpact}, {"Haptic: LightImpact"}},
        {"a win beside a click", {H::LightImpact, H::Selection, H::LightImpact}, {"Haptic: Selection"}},
        {"the highest kind wins whatever the order",
         {H::Warning, H::Failure, H::Success},
         {"Haptic: Warning"}},
        {"nothing asked", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the lines of earlier cases out of the comparison.
        LogCapture log;
        for (H kind : c.requested) MyVibration::Haptic(kind);
        // One frame would be enough to play the winner; the extra two show that the losing
        // requests are dropped, not played later.
        Frames(3);
        EXPECT_EQ(log.lines(), c.played);
    }
}

TEST_F(HapticsQueueTest, TheRankingDecidesAndAKindWithoutAPresetPlaysNothing) {
    VibrationHandler* handler = VibrationHandler::Instance();
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->gameObject().name(), "[Vibration Handler]");
    // Later entries rank higher. LightImpact comes last here and so beats Selection, the reverse
    // of the default ranking tested above.
    handler->SetOrder({H::Warning, H::Success, H::Failure, H::Selection, H::SoftImpact, H::RigidImpact,
                       H::HeavyImpact, H::MediumImpact, H::LightImpact});
    LogCapture log;
    MyVibration::Haptic(H::Selection);
    MyVibration::Haptic(H::LightImpact);
    Frames(1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Haptic: LightImpact"});

    handler->RemovePreset(H::LightImpact);
    MyVibration::Haptic(H::LightImpact);
    Frames(1);
    // A LightImpact request left over from the frame before would outrank this one and silence it,
    // so hearing Selection proves that it was cleared.
    MyVibration::Haptic(H::Selection);
    Frames(1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Haptic: LightImpact", "Haptic: Selection"}))
        << "the missing preset played nothing and left no request behind";
}

TEST_F(HapticsQueueTest, WithVibrationOffNothingIsQueued) {
    Settings::SetVibrationEnabled(false);
    LogCapture log;
    MyVibration::Haptic(H::Selection);
    Frames(1);
    // Switching vibration back on and running another frame would reveal a request that had only
    // been held back.
    Settings::SetVibrationEnabled(true);
    Frames(1);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(Haptics::PlayedCount(), 0);
}

class Requester : public Component {
    HORDE_COMPONENT(Requester)
public:
    Routine AtEndOfFrame() {
        // Resumes late in the frame, after the normal updates, so a queue emptied during those
        // updates would play the request one frame late.
        co_await WaitForEndOfFrame();
        MyVibration::Haptic(H::LightImpact);
        frame = Time::frameCount();
    }
    int frame = -1;
};

// A request made in a routine that resumes at the end of the frame still plays in that frame.
TEST_F(HapticsQueueTest, RequestsFromEndOfFrameRoutinesPlayInTheSameFrame) {
    auto* requester = Make("Requester")->AddComponent<Requester>();
    // Makes sure the handler already exists when the request arrives.
    VibrationHandler::Instance();
    std::vector<int> playedAt;
    const int id = Log::AddListener([&](LogLevel, std::string_view line) {
        if (line.starts_with("Haptic: ")) playedAt.push_back(Time::frameCount());
    });
    requester->StartRoutine(requester->AtEndOfFrame());
    Frames(2);
    // The listener refers to a local vector, so it is removed before the ASSERT below, which can
    // leave the test early.
    Log::RemoveListener(id);
    ASSERT_EQ(playedAt.size(), 1u);
    EXPECT_EQ(playedAt[0], requester->frame);
}

// The settings button with its panel and close button, and the vibration switch inside the panel.
class SettingsMenuTest : public EngineFixture {
protected:
    SettingsMenuTest() {
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        Engine::Current().world().BeginBatch();
        GameObject* panelObject = Make("SettingsPanel");
        panel = panelObject->AddComponent<CanvasGroup>();
        // The panel starts in its closed state: invisible and deaf to touches, as the tests expect
        // to find it again after closing.
        panel->SetAlpha(0);
        panel->SetInteractable(false);
        panel->SetBlocksRaycasts(false);
        close = Make("Close", &panelObject->transform())->AddComponent<HideSettingsButton>();
        GameObject* vibroObject = Make("Vibro", &panelObject->transform());
        vibroImage = vibroObject->AddComponent<Image>();
        vibro = vibroObject->AddComponent<VibroButton>();
        vibro->SetImages(vibroImage, "vibro_on", "vibro_off");
        settings = Make("Settings")->AddComponent<SettingsExpandButton>();
        settings->SetPanel(panel, close);
        // The batch ends only after the panel, images and close button are linked, so the
        // components wake with their references set.
        Engine::Current().world().EndBatch();
        Frames(1);
    }

    CanvasGroup* panel = nullptr;
    HideSettingsButton* close = nullptr;
    Image* vibroImage = nullptr;
    VibroButton* vibro = nullptr;
    SettingsExpandButton* settings = nullptr;
    PointerEventData pointer;
};

TEST_F(SettingsMenuTest, ThePanelTakesTouchesOnlyOnceItHasFadedInAndTheCloseButtonClosesIt) {
    settings->ClickButton();
    EXPECT_TRUE(settings->IsActivated());
    // Alpha is already high here while touches are still refused, so interactivity must wait for
    // the end of the fade and not for some visible alpha.
    Seconds(0.2);
    EXPECT_GT(panel->alpha(), 0.5f) << "OutExpo is far along early";
    EXPECT_FALSE(panel->interactable());
    Seconds(0.15);
    EXPECT_FLOAT_EQ(panel->alpha(), 1.0f);
    EXPECT_TRUE(panel->interactable() && panel->blocksRaycasts());

    close->ClickButton();
    EXPECT_FALSE(settings->IsActivated());
    Seconds(0.35);
    EXPECT_EQ(panel->alpha(), 0.0f);
    EXPECT_FALSE(panel->interactable() || panel->blocksRaycasts());
}

TEST_F(SettingsMenuTest, TwoQuickClicksEndClosedAndNotTakingTouches) {
    settings->ClickButton();
    // The second click lands while the opening fade is still running; that fade must not finish
    // later and switch touches back on.
    Frames(2);
    settings->ClickButton();
    Seconds(0.5);
    EXPECT_FALSE(settings->IsActivated());
    EXPECT_NEAR(panel->alpha(), 0.0f, 1e-6f);
    EXPECT_FALSE(panel->interactable());
    EXPECT_FALSE(panel->blocksRaycasts());
}

TEST_F(SettingsMenuTest, TheVibrationSwitchFlipsTheSettingWithOnePulseEitherWay) {
    EXPECT_EQ(vibroImage->sprite(), "vibro_on");
    LogCapture log;
    vibro->ClickButton();
    Frames(1);
    EXPECT_FALSE(Settings::VibrationEnabled());
    EXPECT_EQ(vibroImage->sprite(), "vibro_off");
    EXPECT_EQ(log.Count("Haptic: LightImpact"), 1u) << "the click's pulse, asked for before switching off";
    // The setting is off when this click begins, and a request made then would be dropped, so the
    // pulse has to be asked for after the flip.
    vibro->ClickButton();
    Frames(1);
    EXPECT_TRUE(Settings::VibrationEnabled());
    EXPECT_EQ(vibroImage->sprite(), "vibro_on");
    EXPECT_EQ(log.Count("Haptic: LightImpact"), 2u) << "a new pulse after switching on";
}

// The gesture needs 5 s of holding in total: 3 + 1.9 = 4.9 s is too little, and another 0.2 s
// passes the mark. The second spent with the finger lifted does not count.
TEST_F(SettingsMenuTest, HoldsAddUpToTheDeveloperGesture) {
    LogCapture log;
    settings->OnPointerDown(pointer);
    Seconds(3);
    settings->OnPointerUp(pointer);
    Seconds(1);
    EXPECT_NEAR(settings->HoldTime(), 3.0f, 0.02f) << "lifting the finger keeps the held time";
    settings->OnPointerDown(pointer);
    Seconds(1.9);
    EXPECT_FALSE(log.Contains("ShowMediationDebugger"));
    Seconds(0.2);
    EXPECT_EQ(log.Count("ShowMediationDebugger"), 1u);
    EXPECT_EQ(settings->HoldTime(), 0.0f);
    // No release was sent, and 6 s would be enough for a second trigger if the hold were still
    // counting.
    Seconds(6);
    EXPECT_EQ(log.Count("ShowMediationDebugger"), 1u) << "the gesture ends the hold";
    settings->OnPointerDown(pointer);
    // Sliding off the button stops the count just as lifting the finger does.
    settings->OnPointerExit(pointer);
    Seconds(6);
    EXPECT_EQ(log.Count("ShowMediationDebugger"), 1u);
}

}  // namespace
}  // namespace horde::testing
