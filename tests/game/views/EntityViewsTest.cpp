/*
 * Checks the timing and end states of three views attached to units: a health bar, a set of emotes
 * and a hit flash. Each test starts a timed change, moves the engine's clock to just before or
 * just after a deadline, and reads the object's active flag, fill or colour. Several tests trigger
 * the view again midway, since a repeat must restart the timing instead of leaving the earlier run
 * to finish. The bar is shared through the fixture; the other views are built in their own tests.
 */
#include <gtest/gtest.h>

#include "engine/fx/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/views/EmissionChangeView.h"
#include "game/views/EnemyEmoteView.h"
#include "game/views/HpBarView.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

class EntityViewsTest : public EngineFixture {
protected:
    EntityViewsTest() {
        GameObject* root = Make("HpBar");
        base = Make("Base", &root->transform());
        fill = base->AddComponent<Image>();
        bar = root->AddComponent<HpBarView>();
        bar->SetReferences(fill, base);
        // Ten is the full value, so SetHpValue(6) gives a fill of 0.6.
        bar->Init(10);
    }
    GameObject* base = nullptr;
    Image* fill = nullptr;
    HpBarView* bar = nullptr;
};

TEST_F(EntityViewsTest, TheBarHides3Point5SecondsAfterTheLastImmediateUpdate) {
    EXPECT_FALSE(base->activeSelf());
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1);
    bar->SetHpValue(6);
    EXPECT_TRUE(base->activeSelf());
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.6f);
    Seconds(2);
    bar->SetHpValue(2);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.2f);
    // This is 5.4 s after the first update but 3.4 s after the second, so a bar still showing
    // proves that the second update restarted the wait. Another 0.15 s makes 3.55 s and passes the
    // limit.
    Seconds(3.4);
    EXPECT_TRUE(base->activeSelf());
    Seconds(0.15);
    EXPECT_FALSE(base->activeSelf());
}

// The dead get no bar: an update or a loss that empties the bar hides it the moment it is empty, where it
// would otherwise stand over the body, all black, until its hide (up to 3.5 s).
TEST_F(EntityViewsTest, AnEmptyBarIsNeverShown) {
    bar->SetHpValue(0);
    EXPECT_FALSE(base->activeSelf()) << "an immediate update to 0";
    // Five shows the bar again, so the hide checked next is due to the -3 and not left over from
    // the 0.
    bar->SetHpValue(5);
    bar->SetHpValue(-3);
    EXPECT_FALSE(base->activeSelf()) << "an immediate update past 0";
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0) << "the image clamps a negative fill";

    struct Case {
        const char* name;
        int hp;
    };
    for (const Case& c : {Case{"a loss to 0", 0}, Case{"a loss far past 0", -30}}) {
        SCOPED_TRACE(c.name);
        bar->Init(10);
        bar->AnimateHpValue(c.hp);
        bool wasShown = false;
        for (int frame = 0; frame < 90; ++frame) {
            // Checked on every frame, because a single empty frame on screen is the failure looked
            // for. Hidden frames are skipped, and wasShown keeps the loop from passing on a bar
            // that never appeared.
            Frames(1);
            if (!base->activeSelf()) continue;
            wasShown = true;
            ASSERT_GT(fill->fillAmount(), 0.0f) << "frame " << frame << ": an empty bar is shown";
        }
        EXPECT_TRUE(wasShown) << "the loss is shown while the bar drains";
        EXPECT_FALSE(base->activeSelf());
    }
}

TEST_F(EntityViewsTest, TheLossSlidesOver1Point15SecondsAndARestartStartsFromWhereItWas) {
    bar->AnimateHpValue(5);
    // Half of 1.15 s, so the slide from 1 to 0.5 stands at 0.75.
    Seconds(0.575);
    EXPECT_NEAR(fill->fillAmount(), 0.75f, 0.02f);
    bar->AnimateHpValue(0);
    // About 0.75, so half of the new slide later the fill is near 0.375. The last 0.6 s brings the
    // total to 1.175 s, just past the end, with room for the frame that hides the bar.
    const float from = fill->fillAmount();
    Seconds(0.575);
    EXPECT_NEAR(fill->fillAmount(), from / 2, 0.02f) << "a full 1.15 s from the fill reached so far";
    EXPECT_TRUE(base->activeSelf());
    Seconds(0.6);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0);
    EXPECT_FALSE(base->activeSelf()) << "hidden one frame after it arrived";
}

TEST_F(EntityViewsTest, TheQuestionSignHidesItself2Point5SecondsAfterItWasLastShown) {
    GameObject* holder = Make("Emotes");
    GameObject* alert = Make("Alert", &holder->transform());
    GameObject* question = Make("Question", &holder->transform());
    GameObject* fear = Make("Fear", &holder->transform());
    EnemyEmoteView* view = holder->AddComponent<EnemyEmoteView>();
    view->SetReferences(alert, question, fear);
    view->HideAll();
    view->ShowQuestion();
    Seconds(2);
    view->ShowQuestion();
    // By now 4.4 s have passed since the first show but only 2.4 s since the second, so the second
    // must have restarted the 2.5 s wait.
    Seconds(2.4);
    EXPECT_TRUE(question->activeSelf());
    Seconds(0.15);
    EXPECT_FALSE(question->activeSelf());

    view->ShowQuestion();
    // Showing one sign replaces another. The 3 s that follow outlast the question's 2.5 s, so a
    // leftover timer that hid every sign would be caught here.
    view->ShowAlert();
    EXPECT_FALSE(question->activeSelf());
    EXPECT_TRUE(alert->activeSelf());
    Seconds(3);
    EXPECT_TRUE(alert->activeSelf()) << "the question's routine ends without touching the alert";
    view->ShowFear();
    EXPECT_FALSE(alert->activeSelf());
    EXPECT_TRUE(fear->activeSelf());
}

TEST_F(EntityViewsTest, AFlashGoesToTheHitColourAndBackToBlack) {
    GameObject* body = Make("Body");
    MeshRenderer* mesh = body->AddComponent<MeshRenderer>();
    EmissionChangeView* flash = body->AddComponent<EmissionChangeView>();
    flash->SetReferences(mesh, Color(1, 0, 0, 1), 0.1f);
    flash->Animate();
    // One leg of the flash lasts 0.1 s, so the red is at its peak here and the next Animate
    // interrupts the way back.
    Seconds(0.1);
    EXPECT_NEAR(mesh->material().GetColor(EmissionChangeView::kEmissionColor).r, 1, 0.05f);
    flash->Animate();  // a second hit in the middle of the pair
    // Longer than both 0.1 s legs of the restarted flash, so the colour must have settled at black
    // with full alpha.
    Seconds(0.5);
    const Color rest = mesh->material().GetColor(EmissionChangeView::kEmissionColor);
    EXPECT_FLOAT_EQ(rest.r, 0);
    EXPECT_FLOAT_EQ(rest.a, 1);
    EXPECT_EQ(mesh->instancesMade(), 1) << "the renderer's own material, made once";
}

}  // namespace
}  // namespace horde::testing
