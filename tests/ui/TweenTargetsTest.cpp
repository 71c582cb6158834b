/*
 * Runs one-second tweens on canvas groups, images and text, then reads back the results. Each test
 * builds its elements through the fixture, starts the tweens, and steps the engine with Seconds or
 * Frames before checking values. The checks cover midpoints, end values and a target destroyed
 * mid-tween.
 */
#include <gtest/gtest.h>

#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiFixture.h"

namespace horde {
namespace {

class TweenTargetsTest : public testing::UiFixture {};

TEST_F(TweenTargetsTest, FadesAndColourTweensDriveTheInterfaceElements) {
    Canvas* canvas = MakeCanvas("window");
    auto* group = canvas->gameObject().AddComponent<CanvasGroup>();
    Image* image = MakeImage("bar", *canvas, {0, 0, 100, 10});
    GameObject* labelObject = MakeRect("label", *canvas, {0, 100, 100, 40});
    auto* label = labelObject->AddComponent<Text>();

    DOFade(*group, 0.0f, 1.0f).SetEase(Ease::Linear);
    DOColor(*image, Color{0, 0, 0, 0}, 1.0f).SetEase(Ease::Linear);
    DOFade(*label, 0.25f, 1.0f).SetEase(Ease::Linear);
    Seconds(0.5);
    EXPECT_NEAR(group->alpha(), 0.5f, 0.02f);
    EXPECT_NEAR(image->color().r, 0.5f, 0.02f);
    EXPECT_NEAR(image->color().a, 0.5f, 0.02f);
    // Halfway from 1 to 0.25 is 1 - 0.75 * 0.5 = 0.625.
    EXPECT_NEAR(label->color().a, 0.625f, 0.02f);
    EXPECT_EQ(label->color().r, 1.0f) << "a fade leaves the colour channels alone";
    // The image's own alpha of 0.5 times the group's 0.5 gives 0.25.
    EXPECT_NEAR(image->EffectiveColor().a, 0.25f, 0.02f) << "the group fades its children on top";
    // Brings the total to 1.1 s, past the tweens' end, so exact comparison works.
    Seconds(0.6);
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_EQ(image->color(), (Color{0, 0, 0, 0}));
}

TEST_F(TweenTargetsTest, OvershootingFadeStaysInsideTheGroupRange) {
    auto* group = MakeCanvas("window")->gameObject().AddComponent<CanvasGroup>();
    group->SetAlpha(0);
    // OutBack runs past its target before settling, so unclamped alpha would exceed 1.
    DOFade(*group, 1.0f, 1.0f).SetEase(Ease::OutBack);
    for (int i = 0; i < 70; ++i) {
        Frames(1);
        ASSERT_GE(group->alpha(), 0.0f);
        ASSERT_LE(group->alpha(), 1.0f);
    }
    EXPECT_EQ(group->alpha(), 1.0f);
}

TEST_F(TweenTargetsTest, FadeOfADestroyedImageDiesWithIt) {
    Image* image = MakeImage("icon", *MakeCanvas("canvas"), {0, 0, 10, 10});
    DOFade(*image, 0.0f, 1.0f);
    Frames(5);
    // Five frames in, the fade is still running when its target goes.
    DestroyImmediate(&image->gameObject());
    Seconds(1.2);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

}  // namespace
}  // namespace horde
