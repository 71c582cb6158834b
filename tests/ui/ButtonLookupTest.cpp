/*
 * Checks that Button::FindButtonByScriptName gives a button only when a tap on it would click it,
 * and that the reported screen centre is a point where such a tap lands. The fixture's constructor
 * builds one canvas holding one button with the script name "buy"; the tests then tap it, hide it,
 * cover it or add rivals and look again. The lookup depends on a running engine, and canvas and
 * buy are plain pointers into that engine's scene, so they must be set again whenever the engine
 * is restarted.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/ui/UiFixture.h"

namespace horde {
namespace {

class ButtonLookupTest : public testing::UiFixture {
public:
    // Public for the table of cases below, whose plain functions get the fixture.
    using UiFixture::MakeImage;
    ButtonLookupTest() {
        canvas = MakeCanvas("canvas");
        buy = MakeButton("buy button", *canvas, {100, 200, 300, 100});
        buy->SetScriptName("buy");
    }
    Canvas* canvas = nullptr;
    Button* buy = nullptr;
};

TEST_F(ButtonLookupTest, FindsAVisibleButtonWithItsScreenCentreAndATapThereClicksIt) {
    const auto found = Button::FindButtonByScriptName("buy");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->button, buy);
    // The rectangle starts at (100, 200) and measures 300 by 100, so its centre is (100 + 150, 200
    // + 50).
    EXPECT_EQ(found->screenCenter, Vec2(250, 250));

    int clicks = 0;
    buy->onClick.Subscribe([&] { ++clicks; });
    // The tap uses the centre the lookup returned, so a centre outside the button would show up as
    // a missing click.
    touches().Press(0, found->screenCenter);
    Frames(1);
    touches().Release(0);
    Frames(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonLookupTest, ButtonsATapWouldNotClickAreNotFound) {
    struct Case {
        const char* name;
        void (*hide)(ButtonLookupTest& t);
    };
    const Case cases[] = {
        {"not interactable", [](ButtonLookupTest& t) { t.buy->SetInteractable(false); }},
        {"group not interactable",
         [](ButtonLookupTest& t) {
             t.canvas->gameObject().AddComponent<CanvasGroup>()->SetInteractable(false);
         }},
        {"inactive", [](ButtonLookupTest& t) { t.buy->gameObject().SetActive(false); }},
        {"button disabled", [](ButtonLookupTest& t) { t.buy->SetEnabled(false); }},
        {"window canvas switched off", [](ButtonLookupTest& t) { t.canvas->SetEnabled(false); }},
        {"popped away to zero scale", [](ButtonLookupTest& t) { t.buy->transform().SetLocalScale(Vec3(0)); }},
        {"off the screen",
         [](ButtonLookupTest& t) {
             // The screen is 1080 wide, so at x = 2000 no part of the 300 wide button is left on
             // it.
             t.buy->GetComponent<RectTransform>()->SetAnchoredPosition(Vec2(2000, 200));
         }},
        {"covered by a window drawn over it",
         [](ButtonLookupTest& t) {
             // Made after the button under the same canvas, so it draws over it, and its
             // full-screen rectangle takes in the button's centre.
             t.MakeImage("popup", *t.canvas, {0, 0, 1080, 1920});
         }},
        {"another name", [](ButtonLookupTest& t) { t.buy->SetScriptName("start"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hide steps are not undone, so each case needs a fresh scene. The restart replaces
        // the engine, which leaves canvas and buy pointing at the old scene until they are
        // assigned again.
        RestartEngine();
        canvas = MakeCanvas("canvas");
        buy = MakeButton("buy button", *canvas, {100, 200, 300, 100});
        buy->SetScriptName("buy");
        // The button must be found before hiding, otherwise a broken setup would pass every case.
        ASSERT_TRUE(Button::FindButtonByScriptName("buy").has_value());
        c.hide(*this);
        EXPECT_FALSE(Button::FindButtonByScriptName("buy").has_value());
    }
}

TEST_F(ButtonLookupTest, AnInvisibleFullScreenButtonIsStillFound) {
    // Tap-to-play covers the screen with a transparent image.
    Button* tap = MakeButton("tap to play", *canvas, {0, 0, 1080, 1920});
    tap->GetComponent<Image>()->SetColor(Color::Clear());
    tap->SetScriptName("tap_to_play");
    const auto found = Button::FindButtonByScriptName("tap_to_play");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->screenCenter, Vec2(540, 960));
}

TEST_F(ButtonLookupTest, OfTwoButtonsWithOneNameTheOneOnScreenIsFound) {
    GameObject* hiddenWindow = MakeRect("losing window", *canvas, {0, 0, 1080, 1920});
    // The group switches off the whole window, so the button inside it does not count although its
    // own flags are untouched. The window has no image and covers nothing.
    hiddenWindow->AddComponent<CanvasGroup>()->SetInteractable(false);
    Button* hiddenRestart = MakeButton("restart (hidden)", hiddenWindow->transform(), {400, 400, 200, 100});
    hiddenRestart->SetScriptName("restart");
    Button* restart = MakeButton("restart", *canvas, {400, 1500, 200, 100});
    restart->SetScriptName("restart");
    const auto found = Button::FindButtonByScriptName("restart");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->button, restart);
}

TEST_F(ButtonLookupTest, NothingIsFoundWithoutAnEngineOrAName) {
    // The empty name is tried while the engine still runs, so the miss is due to the name alone.
    // After the reset canvas and buy must not be used.
    EXPECT_FALSE(Button::FindButtonByScriptName("").has_value());
    engine.reset();
    EXPECT_FALSE(Button::FindButtonByScriptName("buy").has_value());
}

}  // namespace
}  // namespace horde
