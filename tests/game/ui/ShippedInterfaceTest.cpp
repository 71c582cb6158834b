#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Screen.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/TouchScreen.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ContentTypes.h"
#include "game/common/Settings.h"
#include "game/common/Statistics.h"
#include "game/flow/Level.h"
#include "game/flow/PrefabsContainer.h"
#include "game/horde/TouchInputView.h"
#include "game/horde/Unit.h"
#include "game/services/MyPoliciesHandler.h"
#include "game/ui/GameWindow.h"
#include "game/ui/LosingWindow.h"
#include "game/ui/MyButton.h"
#include "game/ui/SceneUI.h"
#include "game/ui/VibroButton.h"
#include "game/ui/VictoryWindow.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

// The interface of the shipped content, loaded whole with the real loader.
class ShippedInterfaceTest : public EngineFixture {
protected:
    ShippedInterfaceTest() {
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        RegisterAllContentTypes(ContentRegistry::Instance());
    }

    void LoadContent() {
        const auto error = ContentLoader::LoadAll(HORDE_DEFAULT_CONTENT_DIR, database);
        ASSERT_FALSE(error) << error->Line();
    }

    // The game scene through its loader, on the level of `levelIndex`, after the level's first update.
    void PlayGame(int levelIndex) {
        LoadContent();
        if (::testing::Test::HasFatalFailure()) return;
        Statistics::SetCurrentLevelIndex(levelIndex);
        database.ApplyBuildSettings();
        SceneManager::LoadScene(0);
        Frames(4);
    }

    static Button* ButtonNamed(const char* scriptName) {
        std::vector<Button*> buttons;
        for (const auto& root : SceneManager::GetActiveScene()->rootObjects())
            root->GetComponentsInChildren<Button>(buttons);
        for (Button* b : buttons)
            if (b->scriptName() == scriptName) return b;
        return nullptr;
    }

    // Buttons whose colour sits on a child "Face" image: the button's own image is only the rim, so the
    // dimming of SetInteractable alone leaves the face lit and the button reads as pressable. Each needs a
    // disable overlay drawn over the whole face.
    static std::vector<MyButton*> FacedButtons(const GameObject& root) {
        std::vector<MyButton*> all, faced;
        root.GetComponentsInChildren<MyButton>(all, true);
        for (MyButton* button : all)
            if (button->transform().Find("Face")) faced.push_back(button);
        return faced;
    }

    // The overlay follows interactable both ways, and covers the face from above it in draw order.
    static void ExpectDisabledLookFollows(MyButton& button) {
        SCOPED_TRACE(button.gameObject().name());
        Transform* face = button.transform().Find("Face");
        ASSERT_NE(face, nullptr);
        Image* overlay = button.DisableImage();
        ASSERT_NE(overlay, nullptr)
            << "no disable overlay: the face stays lit while the button cannot be pressed";
        Transform& over = overlay->transform();
        ASSERT_EQ(over.parent(), &button.transform()) << "the overlay is a sibling of the face";
        EXPECT_GT(over.GetSiblingIndex(), face->GetSiblingIndex()) << "drawn after the face, so over it";
        const RectTransform* faceRect = face->gameObject().GetComponent<RectTransform>();
        const RectTransform* overRect = overlay->GetComponent<RectTransform>();
        ASSERT_TRUE(faceRect && overRect);
        EXPECT_GE(overRect->rect().width, faceRect->rect().width);
        EXPECT_GE(overRect->rect().height, faceRect->rect().height);
        EXPECT_GT(overlay->color().a, 0.5f) << "an overlay this clear leaves the face's colour readable";

        button.SetInteractable(false);
        EXPECT_TRUE(overlay->enabled());
        EXPECT_TRUE(over.gameObject().activeSelf());
        button.SetInteractable(true);
        EXPECT_FALSE(overlay->enabled());
        button.SetInteractable(false);
        EXPECT_TRUE(overlay->enabled());
    }

    ContentDatabase database;
};

TEST_F(ShippedInterfaceTest, EveryLevelsStartButtonAndEveryResultButtonDimsItsFaceWhileNotInteractable) {
    LoadContent();
    auto container = database.Record<PrefabsContainer>("PrefabsContainer");
    ASSERT_TRUE(container);
    for (const auto& level : container->Levels()) {
        ASSERT_TRUE(level);
        SCOPED_TRACE(level->name());
        GameObject* copy = level->Instantiate();
        ASSERT_NE(copy, nullptr);
        const std::vector<MyButton*> faced = FacedButtons(*copy);
        EXPECT_EQ(faced.size(), 1u) << "the start button";
        for (MyButton* button : faced) {
            if (Image* overlay = button->DisableImage()) {
                EXPECT_FALSE(overlay->enabled()) << "an interactable button starts with its face lit";
            }
        }
        for (MyButton* button : faced) ExpectDisabledLookFollows(*button);
        DestroyImmediate(copy);
    }

    database.ApplyBuildSettings();
    SceneManager::LoadScene(1);
    Frames(2);
    Scene* scene = SceneManager::GetActiveScene();
    ASSERT_NE(scene, nullptr);
    size_t windowButtons = 0;
    for (const auto& root : scene->rootObjects()) {
        if (root->GetComponentInChildren<Level>(true)) continue;  // the level's start button is above
        for (MyButton* button : FacedButtons(*root)) {
            ++windowButtons;
            ExpectDisabledLookFollows(*button);
        }
    }
    EXPECT_GE(windowButtons, 2u) << "continue and try again";
}

TEST_F(ShippedInterfaceTest, TheStartButtonTheTutorialHoldsReadsDisabledUntilTheTutorialReleasesIt) {
    PlayGame(0);
    Button* start = ButtonNamed("start");
    ASSERT_NE(start, nullptr);
    MyButton* button = start->GetComponent<MyButton>();
    ASSERT_TRUE(button && button->DisableImage());
    EXPECT_FALSE(button->Interactable()) << "a fresh store plays the tutorial, which holds the start button";
    EXPECT_TRUE(button->DisableImage()->enabled());
    EXPECT_TRUE(button->DisableImage()->gameObject().activeInHierarchy());
}

// The level text fades a while after tap to play. Starting the run without that tap counts as it, or the
// text would stay over the whole run; a tap that came first keeps its own timing.
TEST_F(ShippedInterfaceTest, StartingTheRunWithoutTapToPlayFadesTheLevelTextAsATapWould) {
    PlayGame(1);  // past the tutorial, so the start button takes a press at once
    auto* ui = FindObjectOfType<SceneUI>();
    ASSERT_TRUE(ui && ui->GameWindow());
    GameWindow* window = ui->GameWindow();
    Button* start = ButtonNamed("start");
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->GetComponent<MyButton>()->Interactable());
    EXPECT_TRUE(window->IsLevelTextVisible());
    start->GetComponent<MyButton>()->ClickButton();
    Seconds(0.9);
    EXPECT_TRUE(window->IsLevelTextVisible()) << "the text stays for its interval after the run starts";
    Seconds(0.6);
    EXPECT_FALSE(window->IsLevelTextVisible()) << "and then fades";
}

TEST_F(ShippedInterfaceTest, AStartAfterTapToPlayDoesNotPutTheLevelTextsFadeOff) {
    PlayGame(1);
    auto* ui = FindObjectOfType<SceneUI>();
    ASSERT_TRUE(ui && ui->GameWindow());
    GameWindow* window = ui->GameWindow();
    ASSERT_TRUE(window->TapToPlayButton());
    window->TapToPlayButton()->ClickButton();
    Seconds(0.8);
    ButtonNamed("start")->GetComponent<MyButton>()->ClickButton();
    Seconds(0.7);  // 1.5 s after the tap, 0.7 s after the start: the tap's interval and fade are over
    EXPECT_FALSE(window->IsLevelTextVisible());
}

// Tap to play is a hint, not a button to find: the first touch anywhere plays (the level text fades after its
// interval, the hint goes), except a touch a pop-up over the window takes. The level counts as started from
// its load, whatever the touch.
TEST_F(ShippedInterfaceTest, AnyTouchDismissesTheTapToPlayHintButOneAPopUpTakes) {
    struct Case {
        const char* name;
        bool policiesAccepted;  // otherwise the policy pop-up covers the level and takes the touch
        bool onTheCog;          // a touch on the window's own settings button rather than on the board
        bool dismissed;
    };
    const Case cases[] = {
        {"a touch on the board", true, false, true},
        {"a touch on the window's own cog", true, true, true},
        {"a touch the policy pop-up takes", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        database = ContentDatabase();
        MyPoliciesHandler::SetPrivacyPolicyAccepted(c.policiesAccepted);
        MyPoliciesHandler::SetTermsOfServiceAccepted(c.policiesAccepted);
        PlayGame(1);
        if (HasFatalFailure()) return;
        auto* ui = FindObjectOfType<SceneUI>();
        ASSERT_TRUE(ui && ui->GameWindow());
        GameWindow* window = ui->GameWindow();
        MyButton* hint = window->TapToPlayButton();
        ASSERT_NE(hint, nullptr);
        ASSERT_TRUE(hint->IsShown());
        Level* level = FindObjectOfType<Level>();
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(level->LevelStarted()) << "started from the load on";

        Vec2 where = Screen::size() * Vec2(0.5f, 0.62f);  // over the merge board, no interface there
        if (c.onTheCog) {
            Button* cog = ButtonNamed("settings");
            ASSERT_NE(cog, nullptr);
            where = cog->GetComponent<RectTransform>()->ScreenRect().center();
        }
        auto& touches = engine->Service<TouchScreen>();
        touches.Press(0, where);
        Frames(1);
        touches.Release(0);
        Frames(1);
        EXPECT_EQ(!hint->IsShown(), c.dismissed);
        EXPECT_TRUE(level->LevelStarted());
        Seconds(1.5);  // past the level text's interval and fade
        EXPECT_EQ(!window->IsLevelTextVisible(), c.dismissed) << "a dismissing touch plays, as a tap would";
    }
}

// The hint breathes while it shows, on its label, so the button's own pop-in and pop-out keep their scale;
// once dismissed the label rests at its own size for the next show.
TEST_F(ShippedInterfaceTest, TheTapToPlayHintPulsesUntilItIsDismissed) {
    MyPoliciesHandler::SetPrivacyPolicyAccepted(true);
    MyPoliciesHandler::SetTermsOfServiceAccepted(true);
    PlayGame(1);
    auto* ui = FindObjectOfType<SceneUI>();
    ASSERT_TRUE(ui && ui->GameWindow());
    MyButton* hint = ui->GameWindow()->TapToPlayButton();
    ASSERT_NE(hint, nullptr);
    Transform* label = hint->transform().Find("Label");
    ASSERT_NE(label, nullptr);
    float smallest = 10, largest = 0;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        smallest = std::min(smallest, label->localScale().x);
        largest = std::max(largest, label->localScale().x);
    }
    EXPECT_GT(largest - smallest, 0.05f) << "a hint that does not move reads as a label";
    EXPECT_FLOAT_EQ(hint->transform().localScale().x, 1.0f) << "the button itself is not scaled by the pulse";

    hint->ClickButton();
    Seconds(1);
    EXPECT_FALSE(hint->IsShown());
    EXPECT_FLOAT_EQ(label->localScale().x, 1.0f);
}

// The vibration switch says its state in words and, while off, crosses its icon out: an icon alone reads as
// the same picture either way. The saved setting shows from the first frame and every flip follows it.
TEST_F(ShippedInterfaceTest, TheVibrationSwitchReadsOnOrOffAsTheSettingIs) {
    for (bool savedOn : {true, false}) {
        SCOPED_TRACE(savedOn ? "saved on" : "saved off");
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        database = ContentDatabase();
        Settings::SetVibrationEnabled(savedOn);
        PlayGame(1);
        if (HasFatalFailure()) return;
        Button* vibro = ButtonNamed("vibro");
        ASSERT_NE(vibro, nullptr);
        auto* button = vibro->GetComponent<VibroButton>();
        ASSERT_NE(button, nullptr);
        Transform* state = vibro->transform().Find("State");
        Transform* slash = vibro->transform().Find("OffSlash");
        ASSERT_TRUE(state && slash);
        Text* word = state->gameObject().GetComponent<Text>();
        ASSERT_NE(word, nullptr);
        bool on = savedOn;
        for (int flips = 0; flips < 3; ++flips) {
            SCOPED_TRACE(flips);
            EXPECT_EQ(Settings::VibrationEnabled(), on);
            EXPECT_EQ(word->text(), on ? "ON" : "OFF");
            EXPECT_EQ(slash->gameObject().activeSelf(), !on);
            button->ClickButton();
            on = !on;
        }
    }
}

// A win advances the level number before the game window is told to hide. While it fades out the window must
// go on showing what it showed: its own level's number (or no number, once it had faded after tap to play)
// and the bar where the run ended, not the next level's number over an empty bar.
TEST_F(ShippedInterfaceTest, TheGameWindowFadesOutShowingItsOwnLevelNotTheNext) {
    for (bool tapped : {false, true}) {
        SCOPED_TRACE(tapped ? "the level text had faded after tap to play" : "the level text still up");
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        database = ContentDatabase();
        PlayGame(1);
        if (HasFatalFailure()) return;
        auto* ui = FindObjectOfType<SceneUI>();
        ASSERT_TRUE(ui && ui->GameWindow());
        GameWindow* window = ui->GameWindow();
        if (tapped) {
            window->TapToPlayButton()->ClickButton();
            Seconds(1.6);
        }
        Level* level = FindObjectOfType<Level>();
        ASSERT_NE(level, nullptr);
        Transform* unit = level->transform().Find("Unit");
        Transform* end = level->transform().Find("LevelEnd");
        unit->SetPosition(math::Lerp(unit->position(), end->position(), 0.5f));
        Seconds(0.3);
        const std::string text = window->LevelText();
        const bool textVisible = window->IsLevelTextVisible();
        const float fill = window->ProgressFill();
        ASSERT_EQ(textVisible, !tapped);
        ASSERT_GT(fill, 0.0f);

        unit->SetPosition(end->position());
        int fadingFrames = 0;
        for (int frame = 0; frame < 30 && !ui->VictoryWindow()->IsShown(); ++frame) Frames(1);
        ASSERT_TRUE(ui->VictoryWindow()->IsShown());
        for (int frame = 0; frame < 60 && window->IsCanvasEnabled(); ++frame) {
            ASSERT_FALSE(window->IsShown());
            if (window->Alpha() > 0) {
                ++fadingFrames;
                EXPECT_EQ(window->LevelText(), text) << "frame " << frame;
                EXPECT_EQ(window->IsLevelTextVisible(), textVisible) << "frame " << frame;
                EXPECT_GE(window->ProgressFill(), fill) << "frame " << frame;
            }
            Frames(1);
        }
        EXPECT_GT(fadingFrames, 0) << "the window fades out over the victory window";
        EXPECT_FALSE(window->IsCanvasEnabled());
        EXPECT_EQ(window->LevelText(), "LEVEL " + std::to_string(Statistics::PlayerLevel()))
            << "once gone it holds the next level's number for its next show";
        EXPECT_EQ(window->ProgressFill(), 0.0f);
    }
}

// A result window's button shrinks the window away in 0.21 s; the window then fades out when the next
// attempt begins. The shipped windows are root canvases, whose layout fits their scale to the screen every
// frame: the shrink must hold through that, or the window comes back at full size over the next level.
TEST_F(ShippedInterfaceTest, AResultWindowThatShrankAwayStaysAwayOverTheNextAttempt) {
    struct Case {
        const char* name;
        bool win;
    };
    for (const Case& c : {Case{"continue after a win", true}, Case{"try again after a loss", false}}) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        database = ContentDatabase();
        PlayGame(1);
        if (HasFatalFailure()) return;
        auto* ui = FindObjectOfType<SceneUI>();
        ASSERT_TRUE(ui && ui->VictoryWindow() && ui->LosingWindow());
        Level* level = FindObjectOfType<Level>();
        ASSERT_NE(level, nullptr);
        if (c.win) {
            level->transform().Find("Unit")->SetPosition(level->transform().Find("LevelEnd")->position());
            Seconds(0.3);
        } else {
            level->transform().Find("Unit")->GetComponent<Unit>()->OnAllInfestedsKilled.Raise();
            Seconds(1.0);
        }
        CanvasBasedWindow* window = c.win ? static_cast<CanvasBasedWindow*>(ui->VictoryWindow())
                                          : static_cast<CanvasBasedWindow*>(ui->LosingWindow());
        MyButton* button =
            c.win ? ui->VictoryWindow()->ContinueButton() : ui->LosingWindow()->RestartButton();
        ASSERT_TRUE(window->IsShown());
        ASSERT_NE(button, nullptr);
        auto* canvas = window->GetComponent<Canvas>();
        ASSERT_TRUE(canvas && canvas->isRootCanvas()) << "the shipped windows are root canvases";
        // The scale the window is drawn at, relative to its fit to the screen.
        auto drawnScale = [&] { return window->transform().localScale().x / canvas->scaleFactor(); };
        EXPECT_FLOAT_EQ(drawnScale(), 1.0f) << "a shown result window is drawn at full size";

        button->ClickButton();
        Seconds(0.25);
        for (int frame = 0; frame < 90; ++frame) {
            Frames(1);
            if (window->IsCanvasEnabled() && window->Alpha() > 0) {
                ASSERT_LT(drawnScale(), 0.01f) << "frame " << frame << " after the shrink: drawn again";
            }
        }
        EXPECT_FALSE(window->IsCanvasEnabled()) << "the window has faded out by now";
        EXPECT_TRUE(ui->GameWindow()->IsShown()) << "the next attempt has begun";
    }
}

// The in-game restart creates the new level in the frame of the click, while the old level still exists until
// the end of that frame: the new merge board must switch off its own joystick pad, not the old one's, or the
// new pad's ring follows the finger while the player drags infested.
TEST_F(ShippedInterfaceTest, AnInGameRestartSwitchesOffTheNewLevelsPadNotTheOldOnes) {
    PlayGame(1);
    auto* ui = FindObjectOfType<SceneUI>();
    ASSERT_TRUE(ui && ui->GameWindow() && ui->GameWindow()->RestartButton());
    Level* old = FindObjectOfType<Level>();
    ASSERT_NE(old, nullptr);
    ui->GameWindow()->RestartButton()->ClickButton();
    Frames(3);
    std::vector<Level*> levels = FindObjectsOfType<Level>();
    ASSERT_EQ(levels.size(), 1u);
    ASSERT_NE(levels[0], old);
    auto* pad = levels[0]->gameObject().GetComponentInChildren<TouchInputView>();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->IsTurnedOff()) << "the new level's pad shows during its merge phase";
}

}  // namespace
}  // namespace horde::testing
