#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/tutorial/Arrow.h"
#include "game/tutorial/Hand.h"
#include "game/tutorial/InfestedHand.h"
#include "game/tutorial/SteerHand.h"
#include "game/tutorial/WorldArrow.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/VecExpect.h"

namespace horde {
namespace {

constexpr int kFramesPerSecond = 60;

// Adds a half before the cast so that a product just under a whole number is not cut down a frame:
// 1.95 s gives 117 frames even if the multiplication lands slightly below 117.
int FramesOf(double seconds) {
    return static_cast<int>(seconds * kFramesPerSecond + 0.5);
}

class PointersTest : public testing::EngineFixture {
public:
    // A hand picture with a tap mark under it, both wired to `T` before it wakes (as content does).
    template <class T>
    T& MakeHand() {
        // The root stays inactive while the component is added and its images are set, because
        // waking would otherwise come before SetImages. The fixture's image pointers are replaced
        // on each call, so the scale helpers read the latest hand.
        GameObject* root = Make("Hand");
        root->SetActive(false);
        handImage = GameObject::Create("HandImage", &root->transform())->AddComponent<Image>();
        tapImage = GameObject::Create("Tap", &handImage->transform())->AddComponent<Image>();
        T& hand = *root->AddComponent<T>();
        hand.SetImages(handImage, tapImage);
        root->SetActive(true);
        return hand;
    }
    float HandScale() const { return handImage->transform().localScale().x; }
    float TapScale() const { return tapImage->transform().localScale().x; }

    // Frames (counted from now) at which `scale` reaches a local minimum of `value`.
    std::vector<int> FramesAtMinimum(float (PointersTest::*scale)() const, float value, int frames) {
        // A low point is known one frame late, when the scale stops falling, so f - 1 is stored.
        // With scales 0.80, 0.75, 0.78 at frames 9, 10 and 11, the hit is found at 11 and recorded
        // as 10. Minima further than 0.001 from the value are ignored, which leaves out other dips
        // of the curve.
        std::vector<int> hits;
        float previous = (this->*scale)();
        bool falling = false;
        for (int f = 1; f <= frames; ++f) {
            Frames(1);
            const float now = (this->*scale)();
            if (falling && now >= previous && std::abs(previous - value) < 1e-3f) hits.push_back(f - 1);
            falling = now < previous;
            previous = now;
        }
        return hits;
    }

    // A steer hand on a screen canvas, its finger resting at (300, 400) and dragging left, right and back
    // (100 pixels each way, 50 forward). Its group is set to block touches, as a careless content file might.
    SteerHand& MakeSteerHand() {
        GameObject* canvas = Make("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* root = GameObject::Create("SteerHand", &canvas->transform());
        root->SetActive(false);
        root->AddComponent<CanvasGroup>()->SetBlocksRaycasts(true);
        handImage = GameObject::Create("Finger", &root->transform())->AddComponent<Image>();
        handImage->transform().SetLocalPosition(Vec3(300, 400, 0));
        tapImage = GameObject::Create("Tap", &handImage->transform())->AddComponent<Image>();
        SteerHand& hand = *root->AddComponent<SteerHand>();
        hand.SetImages(handImage, tapImage);
        hand.SetPath({Vec2(0, 0), Vec2(-100, 50), Vec2(100, 50), Vec2(0, 0)});
        root->SetActive(true);
        return hand;
    }
    Vec3 Finger() const { return handImage->transform().localPosition(); }

    Image* handImage = nullptr;
    Image* tapImage = nullptr;
};

// The steer hand's default timings: 0.5 s before a 0.3 s fade-in; a cycle of a 0.25 s press, three 0.6 s
// legs, a 0.25 s lift and 0.35 s at rest.
constexpr double kSteerShowDelay = 0.5;
constexpr double kSteerFadeIn = 0.3;
constexpr double kSteerCycle = 0.25 + 3 * 0.6 + 0.25 + 0.35;

TEST_F(PointersTest, HandsStartInvisibleScaleUpInAQuarterSecondAndTapEveryOnePointTwoSeconds) {
    Hand& hand = MakeHand<Hand>();
    EXPECT_EQ(HandScale(), 0.0f);
    EXPECT_EQ(TapScale(), 0.0f);

    hand.Show();
    Frames(FramesOf(0.25));
    EXPECT_NEAR(HandScale(), 1.0f, 1e-4f) << "the scale-up takes 0.25 s";

    // The hand dips to 0.75 once per cycle; the tap mark flashes to 1 once per cycle.
    const std::vector<int> dips = FramesAtMinimum(&PointersTest::HandScale, 0.75f, FramesOf(5.0));
    // Five seconds hold about four cycles of 1.2 s. Requiring three dips keeps the spacing loop
    // from passing on an empty list.
    ASSERT_GE(dips.size(), 3u);
    for (size_t i = 1; i < dips.size(); ++i) EXPECT_EQ(dips[i] - dips[i - 1], FramesOf(1.2)) << i;
    EXPECT_TRUE(hand.IsLooping());
}

TEST_F(PointersTest, HidingAHandStopsTheLoopEvenDuringItsScaleUp) {
    struct Case {
        const char* name;
        double showFor;  // seconds between Show and Hide
    };
    for (const Case& c : {Case{"while scaling up", 0.1}, Case{"while tapping", 2.0}}) {
        SCOPED_TRACE(c.name);
        // Each case needs its own engine, or the hand of the previous case would still be in the
        // world.
        RestartEngine();
        Hand& hand = MakeHand<Hand>();
        hand.Show();
        Frames(FramesOf(c.showFor));
        hand.Hide();
        Frames(FramesOf(2.0));
        EXPECT_EQ(HandScale(), 0.0f);
        EXPECT_FALSE(hand.IsLooping());
    }
}

TEST_F(PointersTest, InfestedHandDragsToTheDropPointAndStartsEachCycleWhereTheFirstBegan) {
    InfestedHand& hand = MakeHand<InfestedHand>();
    handImage->transform().SetPosition(Vec3(100, 200, 0));
    Transform& drop = Make("Drop")->transform();
    drop.SetPosition(Vec3(400, 200, 0));
    hand.SetMovePosition(&drop);

    hand.Show();
    Frames(FramesOf(0.25) + 1);
    // Press (0.35 s) and tap (0.25 s) before the 0.75 s drag.
    Frames(FramesOf(0.6 + 0.75));
    EXPECT_NEAR(handImage->transform().position().x, 400.0f, 1.0f) << "the drag ends at the drop point";

    const std::vector<int> dips = FramesAtMinimum(&PointersTest::HandScale, 0.75f, FramesOf(7.0));
    ASSERT_GE(dips.size(), 3u);
    for (size_t i = 1; i < dips.size(); ++i) EXPECT_EQ(dips[i] - dips[i - 1], FramesOf(1.95)) << i;
    // At a dip (the press, before the drag) the hand is back at its start.
    Frames(FramesOf(1.95) - (FramesOf(7.0) - dips.back()));
    EXPECT_NEAR(handImage->transform().position().x, 100.0f, 1.0f);
}

TEST_F(PointersTest, ArrowPulsesAfterShowAndHideThenSuperHideLeavesItAtZero) {
    GameObject* root = Make("Arrow");
    root->SetActive(false);
    Image* picture = GameObject::Create("Picture", &root->transform())->AddComponent<Image>();
    Arrow& arrow = *root->AddComponent<Arrow>();
    arrow.SetImage(picture);
    root->SetActive(true);
    EXPECT_EQ(picture->transform().localScale().x, 0.0f);

    arrow.Show();
    Frames(FramesOf(0.25) + 1);
    EXPECT_TRUE(arrow.IsPulsing());
    Frames(FramesOf(0.55));
    EXPECT_NEAR(picture->transform().localScale().x, 0.75f, 0.01f) << "one pulse takes 0.55 s";
    Frames(FramesOf(0.55));
    EXPECT_NEAR(picture->transform().localScale().x, 1.0f, 0.02f)
        << "and comes back";  // within a frame of the steep end

    // SuperHide follows at once, while the hide has had no frame to run, so the scale must be zero
    // immediately. The further second shows that neither the hide nor the pulse writes to it
    // again.
    arrow.Hide();
    arrow.SuperHide();
    EXPECT_EQ(picture->transform().localScale().x, 0.0f);
    Frames(FramesOf(1.0));
    EXPECT_EQ(picture->transform().localScale().x, 0.0f);
    EXPECT_FALSE(arrow.IsPulsing());
    EXPECT_EQ(root->transform().localScale().x, 1.0f) << "the arrow's own transform stays shown";
}

TEST_F(PointersTest, WorldArrowBobsOneUnitDownItsOwnAxisAndResumesFromWhereItWasHidden) {
    GameObject* object = Make("WorldArrow");
    object->transform().SetPosition(Vec3(0, 5, 10));
    object->transform().SetRotation(math::Euler(Vec3(0, 0, 90)));  // its up is world -X
    WorldArrow& arrow = *object->AddComponent<WorldArrow>();
    EXPECT_EQ(object->transform().localScale().x, 0.0f);

    arrow.Show();
    Frames(FramesOf(0.25) + 1 + FramesOf(0.55));
    // Down its own axis is world +X here, so one unit of bobbing takes x from 0 to 1 and leaves y
    // at 5.
    testing::ExpectNear(object->transform().position(), Vec3(1, 5, 10), 0.02f);
    EXPECT_TRUE(arrow.IsBobbing());

    Frames(FramesOf(0.3));  // part of the way back up
    arrow.Hide();
    // Taken right after Hide, before a frame runs, so the later comparison shows that the bob
    // stops at once and does not continue while the arrow shrinks.
    const Vec3 hiddenAt = object->transform().position();
    Frames(FramesOf(1.0));
    EXPECT_EQ(object->transform().localScale().x, 0.0f);
    testing::ExpectNear(object->transform().position(), hiddenAt, 1e-5f);

    arrow.Show();
    Frames(FramesOf(0.25) + 1 + FramesOf(0.55));
    // The bob is measured from the place where the arrow was hidden, not from its first position
    // (0, 5, 10).
    testing::ExpectNear(object->transform().position(), hiddenAt + Vec3(1, 0, 0), 0.02f);
}

TEST_F(PointersTest, SteerHandFadesInAfterItsDelayThenDragsThroughItsPathEveryCycle) {
    SteerHand& hand = MakeSteerHand();
    EXPECT_FALSE(CanvasGroup::AllowsRaycasts(handImage->gameObject()))
        << "a press on it must reach the joystick";
    Frames(FramesOf(1.0));
    EXPECT_FALSE(hand.IsVisible()) << "it starts faded out";

    hand.Show();
    Frames(FramesOf(kSteerShowDelay) - 1);
    EXPECT_FALSE(hand.IsVisible());
    Frames(FramesOf(kSteerFadeIn) + 2);
    EXPECT_TRUE(hand.IsVisible());
    EXPECT_NEAR(CanvasGroup::AlphaOf(handImage->gameObject()), 1.0f, 1e-4f);

    // Two cycles: the finger covers the path's whole span and never leaves it.
    Vec2 low(1e9f), high(-1e9f);
    for (int f = 0; f < 2 * FramesOf(kSteerCycle); ++f) {
        Frames(1);
        low = glm::min(low, Vec2(Finger()));
        high = glm::max(high, Vec2(Finger()));
    }
    testing::ExpectNear(Vec3(low, 0), Vec3(200, 400, 0), 0.5f);
    testing::ExpectNear(Vec3(high, 0), Vec3(400, 450, 0), 0.5f);

    // One cycle later the finger is where it was; half a cycle later it is not.
    const Vec3 now = Finger();
    Frames(FramesOf(kSteerCycle / 2));
    EXPECT_GT(glm::length(Finger() - now), 20.0f);
    Frames(FramesOf(kSteerCycle) - FramesOf(kSteerCycle / 2));
    testing::ExpectNear(Finger(), now, 0.01f);
    EXPECT_TRUE(hand.IsDragging());
}

TEST_F(PointersTest, HidingTheSteerHandFadesItOutForGoodAndPutsTheFingerBack) {
    struct Case {
        const char* name;
        double shownFor;  // seconds between Show and Hide
        bool fadesOut;    // still drawn just after Hide
    };
    for (const Case& c : {Case{"before it faded in", 0.2, false}, Case{"while dragging", 1.7, true}}) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        SteerHand& hand = MakeSteerHand();
        hand.Show();
        Frames(FramesOf(c.shownFor));
        hand.Hide();
        Frames(1);
        EXPECT_EQ(hand.IsVisible(), c.fadesOut);
        Frames(FramesOf(0.25));
        EXPECT_FALSE(hand.IsVisible());
        EXPECT_FALSE(hand.IsDragging());
        testing::ExpectNear(Finger(), Vec3(300, 400, 0), 1e-4f);
        Frames(FramesOf(5.0));
        EXPECT_FALSE(hand.IsVisible()) << "nothing brings it back but another Show";
    }
}

}  // namespace
}  // namespace horde
