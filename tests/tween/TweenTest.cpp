#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/ITweenAlpha.h"
#include "engine/tween/ITweenColor.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

// A ui-like element: an engine component that also offers its opacity and colour to tweens.
class Swatch : public Component, public ITweenAlpha, public ITweenColor {
    HORDE_COMPONENT(Swatch)
public:
    float GetAlpha() const override { return alpha; }
    void SetAlpha(float a) override { alpha = a; }
    Color GetColor() const override { return color; }
    void SetColor(const Color& c) override { color = c; }
    float alpha = 1;
    Color color = Color::White();
};

class TweenTest : public testing::EngineFixture {
protected:
    Transform& NewTransform(const char* name = "target") { return Make(name)->transform(); }
    // Counts completions and the frame of the last one.
    std::function<void()> Counter() {
        return [this] {
            ++completions;
            completedAt = Time::frameCount();
        };
    }
    int completions = 0;
    uint64_t completedAt = 0;
};

TEST_F(TweenTest, MovesOverItsDurationAndCompletesOnTheFrameItsTimeIsUp) {
    Transform& t = NewTransform();
    Tween tween = DOMove(t, Vec3(6, 0, -3), 0.5f).SetEase(Ease::Linear).OnComplete(Counter());
    Frames(15);  // 0.25 s
    EXPECT_NEAR(t.position().x, 3.0f, 1e-4);
    EXPECT_NEAR(t.position().z, -1.5f, 1e-4);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_NEAR(tween.Elapsed(), 0.25f, 1e-5);
    EXPECT_FLOAT_EQ(tween.Duration(), 0.5f);
    Frames(15);  // 0.5 s: exactly at the end value, callback on this very frame
    EXPECT_EQ(t.position(), Vec3(6, 0, -3));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedAt, 30u);
    EXPECT_FALSE(tween.IsActive());
    Frames(5);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, UsesOutQuadUnlessToldOtherwise) {
    Transform& t = NewTransform();
    DOMoveX(t, 8, 0.5f);
    Frames(15);  // t = 0.5: 1 - (1 - 0.5)^2 = 0.75
    EXPECT_NEAR(t.position().x, 6.0f, 1e-4);
}

TEST_F(TweenTest, DelayWaitsThenReadsTheStartValueWhenTheTweenStarts) {
    Transform& t = NewTransform();
    int starts = 0;
    uint64_t startedAt = 0;
    DOMoveX(t, 10, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] {
        ++starts;
        startedAt = Time::frameCount();
    });
    Frames(10);
    t.SetPosition(Vec3(4, 0, 0));  // moved by someone else while the tween waits
    Frames(19);                    // frame 29: still waiting, the tween has not touched it
    EXPECT_EQ(t.position().x, 4.0f);
    EXPECT_EQ(starts, 0);
    Frames(1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(startedAt, 30u);
    Frames(15);  // half-way from 4 to 10
    EXPECT_NEAR(t.position().x, 7.0f, 1e-3);
}

struct LoopCase {
    LoopType type;
    int loops;
    int frames;
    float expected;  // x, tweening 0 -> 1 linearly over 0.5 s per cycle
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << (c.type == LoopType::Yoyo ? "Yoyo" : "Restart") << " x" << c.loops << " after " << c.frames
        << " frames";
}

class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, RestartJumpsBackAndYoyoPlaysBackwards) {
    const LoopCase& c = GetParam();
    Transform& t = NewTransform();
    DOMoveX(t, 1, 0.5f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete(Counter());
    Frames(c.frames);
    EXPECT_NEAR(t.position().x, c.expected, 1e-4);
    const double seconds = c.frames / 60.0;
    const bool ended = c.loops > 0 && seconds >= 0.5 * c.loops - 1e-9;
    EXPECT_EQ(completions, ended ? 1 : 0);
}

// Each cycle is 0.5 s (30 frames).
INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoopTest,
    ::testing::Values(LoopCase{LoopType::Restart, 3, 36, 0.2f},  // second cycle, 0.1 s in
                      LoopCase{LoopType::Yoyo, 3, 36, 0.8f},     // second cycle runs backwards
                      LoopCase{LoopType::Restart, 2, 59, 29.0f / 30.0f},
                      LoopCase{LoopType::Restart, 2, 60, 1.0f},  // ends on the end value
                      LoopCase{LoopType::Yoyo, 2, 60, 0.0f},     // an even yoyo ends where it began
                      LoopCase{LoopType::Yoyo, 3, 90, 1.0f},
                      LoopCase{LoopType::Yoyo, -1, 96, 0.8f},        // fourth cycle, backwards, never ends
                      LoopCase{LoopType::Restart, -1, 606, 0.2f}));  // twenty-first cycle

struct KillCase {
    bool complete;
    float expected;
    int callbacks;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << (c.complete ? "Kill(true)" : "Kill(false)");
}

class TweenKillTest : public TweenTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(TweenKillTest, KillCompletesOnlyWhenAsked) {
    const KillCase& c = GetParam();
    Transform& t = NewTransform();
    Tween tween = DOMoveX(t, 10, 1.0f).SetEase(Ease::Linear).OnComplete(Counter());
    Frames(30);
    tween.Kill(c.complete);
    EXPECT_NEAR(t.position().x, c.expected, 1e-4);
    EXPECT_EQ(completions, c.callbacks);
    EXPECT_FALSE(tween.IsActive());
    Frames(40);
    EXPECT_NEAR(t.position().x, c.expected, 1e-4);
    EXPECT_EQ(completions, c.callbacks);
}

INSTANTIATE_TEST_SUITE_P(Kill, TweenKillTest,
                         ::testing::Values(KillCase{false, 5.0f, 0}, KillCase{true, 10.0f, 1}));

TEST_F(TweenTest, KillWithCompletionOfAWaitingOrEndlessTweenLandsOnTheEndValue) {
    Transform& a = NewTransform("a");
    Transform& b = NewTransform("b");
    a.SetPosition(Vec3(2, 0, 0));
    Tween waiting = DOMoveX(a, 10, 1.0f).SetDelay(5).OnComplete(Counter());
    Tween endless =
        DOMoveX(b, 1, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete(Counter());
    Frames(36);  // the yoyo is in a backward cycle
    EXPECT_NEAR(b.position().x, 0.8f, 1e-4);
    waiting.Kill(true);
    endless.Kill(true);
    EXPECT_EQ(a.position().x, 10.0f);
    EXPECT_EQ(b.position().x, 1.0f);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, KeepsRunningOnADeactivatedObject) {
    GameObject* object = Make("hidden");
    DOScale(object->transform(), 3.0f, 0.5f).OnComplete(Counter());
    Frames(5);
    object->SetActive(false);
    Frames(25);
    EXPECT_EQ(object->transform().localScale(), Vec3(3));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TweensOfADestroyedTargetStopSilently) {
    GameObject* mover = Make("mover");
    GameObject* swatchObject = Make("swatch");
    Swatch* swatch = swatchObject->AddComponent<Swatch>();
    Tween move = DOMove(mover->transform(), Vec3(5), 1.0f).OnComplete(Counter());
    Tween fade = DOFade(*swatch, 0, 1.0f).OnComplete(Counter());
    // A delayed call tied to a component must not call into it after it is gone.
    Tweens::DelayedCall(0.5f, Counter()).SetTarget(*swatch);
    Frames(10);
    Destroy(mover);                  // at the end of this frame
    DestroyImmediate(swatchObject);  // right now
    Frames(60);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, KillByTargetKillsOnlyThatTargetsTweens) {
    Transform& a = NewTransform("a");
    Transform& b = NewTransform("b");
    Swatch* swatch = Make("swatch")->AddComponent<Swatch>();
    Tween a1 = DOMoveX(a, 1, 1.0f);
    Tween a2 = DOScale(a, 2.0f, 1.0f).OnComplete(Counter());
    Tween b1 = DOMoveX(b, 1, 1.0f);
    // Fade and colour of one element are one target, reached through either interface or the component.
    Tween f1 = DOFade(*swatch, 0, 1.0f);
    Tween f2 = DOColor(*swatch, Color::Black(), 1.0f);
    Frames(3);
    EXPECT_TRUE(Tweens::IsTweening(a));
    EXPECT_EQ(Tweens::Kill(a), 2);
    EXPECT_FALSE(a1.IsActive());
    EXPECT_FALSE(a2.IsActive());
    EXPECT_TRUE(b1.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(a));
    EXPECT_EQ(Tweens::Kill(*static_cast<ITweenColor*>(swatch)), 2);
    EXPECT_FALSE(f1.IsActive());
    EXPECT_FALSE(f2.IsActive());
    EXPECT_EQ(completions, 0);

    DOScale(a, 4.0f, 1.0f).OnComplete(Counter());
    EXPECT_EQ(Tweens::Kill(a, true), 1);
    EXPECT_EQ(a.localScale(), Vec3(4));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, AStaleHandleNeverReachesTheTweenThatReusedItsSlot) {
    Transform& t = NewTransform();
    Tween old = DOMoveX(t, 1, 0.1f);
    Frames(10);  // ended and pooled
    ASSERT_FALSE(old.IsActive());
    Tween fresh = DOMoveX(t, 5, 1.0f).SetEase(Ease::Linear);
    old.Kill(true);
    old.SetEase(Ease::InBounce).SetLoops(3).OnComplete(Counter());
    EXPECT_EQ(old.Duration(), 0.0f);
    EXPECT_FALSE(old.IsPlaying());
    EXPECT_TRUE(fresh.IsActive());
    Frames(60);
    EXPECT_EQ(t.position().x, 5.0f);
    EXPECT_EQ(completions, 0);
    // Handles outlive their engine harmlessly as well.
    engine.reset();
    EXPECT_FALSE(fresh.IsActive());
    fresh.Kill();
}

TEST_F(TweenTest, ATweenMadeInACompletionRunsFromTheNextFrame) {
    Transform& t = NewTransform();
    // The button pop: up past the size, then back.
    DOScale(t, 1.25f, 0.25f).SetEase(Ease::Linear).OnComplete([&] {
        DOScale(t, 1.0f, 0.25f).SetEase(Ease::Linear).OnComplete(Counter());
    });
    Frames(15);
    EXPECT_EQ(t.localScale(), Vec3(1.25f));
    Frames(1);  // the second tween's first step: 1/60 s of 0.25 s
    EXPECT_NEAR(t.localScale().x, 1.25f - 0.25f / 15.0f, 1e-4);
    Frames(14);
    EXPECT_EQ(t.localScale(), Vec3(1.0f));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedAt, 30u);
}

TEST_F(TweenTest, DelayedCallRunsOnceOnTheFirstFrameItsTimeHasPassed) {
    Tween call = Tweens::DelayedCall(0.35f, Counter());  // 21 frames of 1/60 s
    Frames(20);
    EXPECT_EQ(completions, 0);
    Frames(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedAt, 21u);
    Frames(30);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(call.IsActive());
}

TEST_F(TweenTest, PauseHoldsTheTweenUntilPlay) {
    Transform& t = NewTransform();
    Tween tween = DOMoveX(t, 1, 0.5f).SetEase(Ease::Linear);
    Frames(6);
    tween.Pause();
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_TRUE(tween.IsActive());
    Frames(30);
    EXPECT_NEAR(t.position().x, 0.2f, 1e-4);
    tween.Play();
    Frames(6);
    EXPECT_NEAR(t.position().x, 0.4f, 1e-4);
}

struct RotateCase {
    float fromZ;
    float toZ;
    RotateMode mode;
    float halfwayZ;  // expected local z angle half-way, in [0, 360)
};

void PrintTo(const RotateCase& c, std::ostream* os) {
    *os << c.fromZ << " -> " << c.toZ << (c.mode == RotateMode::Fast ? " Fast" : " FastBeyond360");
}

class TweenRotateTest : public TweenTest, public ::testing::WithParamInterface<RotateCase> {};

TEST_P(TweenRotateTest, EulerRotationsTakeTheRequestedWayRound) {
    const RotateCase& c = GetParam();
    Transform& t = NewTransform();
    t.SetLocalEulerAngles(Vec3(0, 0, c.fromZ));
    DOLocalRotate(t, Vec3(0, 0, c.toZ), 0.5f, c.mode).SetEase(Ease::Linear);
    Frames(15);
    const Quat expected = math::Euler(Vec3(0, 0, c.halfwayZ));
    EXPECT_NEAR(std::abs(glm::dot(t.localRotation(), expected)), 1.0f, 1e-5);
    Frames(15);
    EXPECT_NEAR(std::abs(glm::dot(t.localRotation(), math::Euler(Vec3(0, 0, c.toZ)))), 1.0f, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Rotations, TweenRotateTest,
                         ::testing::Values(RotateCase{-30, 30, RotateMode::Fast, 0},  // through 0, not 180
                                           RotateCase{30, -30, RotateMode::Fast, 0},
                                           RotateCase{170, -170, RotateMode::Fast, 180},
                                           RotateCase{0, 720, RotateMode::FastBeyond360, 0},  // one full turn
                                           RotateCase{0, 540, RotateMode::FastBeyond360, 270}));

TEST_F(TweenTest, LookAtTurnsFromWhereItStandsWhenItStarts) {
    Transform& t = NewTransform();
    DOLookAt(t, Vec3(10, 0, 0), 0.25f).SetDelay(0.1f);
    Frames(3);
    t.SetPosition(Vec3(10, 0, -10));  // moved during the delay: the target is now straight ahead (+Z)
    Frames(30);
    EXPECT_NEAR(t.forward().x, 0.0f, 1e-4);
    EXPECT_NEAR(t.forward().z, 1.0f, 1e-4);

    // Looking at its own position keeps the rotation rather than snapping to identity.
    Transform& u = NewTransform("u");
    u.SetEulerAngles(Vec3(0, 90, 0));
    const Quat before = u.rotation();
    DOLookAt(u, u.position(), 0.1f);
    Frames(10);
    EXPECT_NEAR(std::abs(glm::dot(u.rotation(), before)), 1.0f, 1e-5);
}

TEST_F(TweenTest, SingleAxisMovesOfOneTransformCombine) {
    Transform& t = NewTransform();
    t.SetPosition(Vec3(0, 0, 7));
    DOMoveX(t, 2, 0.5f).SetEase(Ease::Linear);
    DOMoveY(t, 4, 0.25f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(t.position().x, 1.0f, 1e-4);
    EXPECT_NEAR(t.position().y, 4.0f, 1e-4);
    EXPECT_NEAR(t.position().z, 7.0f, 1e-5);
}

TEST_F(TweenTest, LocalMovesFollowTheParent) {
    Transform& parent = NewTransform("parent");
    parent.SetPosition(Vec3(100, 0, 0));
    Transform& child = Make("child", &parent)->transform();
    DOLocalMoveZ(child, 4, 0.5f).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_EQ(child.localPosition(), Vec3(0, 0, 4));
    EXPECT_NEAR(child.position().x, 100.0f, 1e-4);
}

TEST_F(TweenTest, FadeAndColourDriveTheInterfaces) {
    Swatch* swatch = Make("swatch")->AddComponent<Swatch>();
    // The money label: fade to 0 over 1 s with InCubic.
    DOFade(*swatch, 0, 1.0f).SetEase(Ease::InCubic);
    DOColor(*swatch, Color{0, 0, 0, 0}, 0.5f).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(swatch->alpha, 1.0f - 0.125f, 1e-4);
    EXPECT_NEAR(swatch->color.r, 0.0f, 1e-5);
    EXPECT_NEAR(swatch->color.a, 0.0f, 1e-5);
    Frames(15);
    EXPECT_NEAR(swatch->color.r, 0.0f, 1e-5);  // finished colour tweens leave the value alone
}

TEST_F(TweenTest, GenericAndVirtualTweensCallTheirSetters) {
    float value = 2;
    std::vector<float> seen;
    DOTo([&] { return value; }, [&](float v) { value = v; }, 4.0f, 0.5f).SetEase(Ease::Linear);
    Vec3 point(0);
    DOTo([&] { return point; }, [&](const Vec3& v) { point = v; }, Vec3(3, 6, 9), 0.5f).SetEase(Ease::Linear);
    DOVirtualFloat(10, 20, 0.05f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(value, 3.0f, 1e-4);
    EXPECT_NEAR(point.y, 3.0f, 1e-4);
    ASSERT_EQ(seen.size(), 3u);  // frames 1, 2 and 3 (0.05 s)
    EXPECT_NEAR(seen[0], 10 + 10 / 3.0f, 1e-3);
    EXPECT_EQ(seen.back(), 20.0f);
}

TEST_F(TweenTest, CurveEaseMapsProgressOntoTheCurvesOwnTime) {
    Transform& t = NewTransform();
    // A curve over [0, 2] going 0 -> 1 -> 0: the tween goes out and comes back.
    const AnimationCurve there{{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}};
    DOMoveX(t, 10, 1.0f).SetEase(there);
    Frames(15);  // progress 0.25 -> curve time 0.5 -> smoothstep 0.5
    EXPECT_NEAR(t.position().x, 5.0f, 1e-3);
    Frames(15);
    EXPECT_NEAR(t.position().x, 10.0f, 1e-3);
    Frames(30);
    EXPECT_NEAR(t.position().x, 0.0f, 1e-3);
}

TEST_F(TweenTest, CallbacksMayKillTheirOwnTweenOrOthers) {
    Transform& t = NewTransform();
    Tween other = DOScale(t, 2.0f, 1.0f).OnComplete(Counter());
    Tween self;
    self = DOMoveX(t, 1, 1.0f).OnUpdate([&] {
        if (Time::frameCount() == 5) {
            other.Kill(true);
            self.Kill();
        }
    });
    Frames(10);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(t.localScale(), Vec3(2));
    EXPECT_EQ(completions, 1);
}

// Slots, drivers and callbacks are recycled: a completion that kills its own tween, starts tweens on slots
// freed earlier, kills its target's tweens (the one it just made too) and starts another must leave every
// handle reading the right tween, and the captures of the running callback alive until it returns.
TEST_F(TweenTest, CompletionsThatKillAndStartTweensOnRecycledSlotsStaySafe) {
    Transform& t = NewTransform();
    for (int i = 0; i < 4; ++i) DOMoveZ(t, 1, 0.0f);
    Frames(1);  // four slots back in the pool
    auto alive = std::make_shared<int>(0);
    Tween first, killed, survivor;
    int firstCompletions = 0;
    first = DOScale(t, 2.0f, 0.1f).OnComplete([&, alive] {
        ++firstCompletions;
        first.Kill(true);  // already completing: no second completion
        killed = DOMoveX(t, 3, 0.1f).OnComplete(Counter());
        EXPECT_TRUE(killed.IsActive());
        EXPECT_EQ(Tweens::Kill(t), 1) << "the target's running tweens, the one just made too";
        EXPECT_FALSE(killed.IsActive());
        first.OnComplete([] { ADD_FAILURE() << "a callback set on an ended tween"; });
        survivor = DOMoveX(t, 7, 0.1f).SetEase(Ease::Linear).OnComplete(Counter());
        *alive += 1;  // the captures are still there after all of the above
    });
    alive.reset();
    Frames(6);
    EXPECT_EQ(firstCompletions, 1);
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(survivor.IsActive());
    // Later tweens take the slots of the ended ones; the old handles reach none of them.
    Tween later = DOMoveY(t, 4, 0.1f).SetEase(Ease::Linear);
    first.Kill();
    killed.Kill();
    killed.SetLoops(-1);
    Frames(6);
    EXPECT_EQ(t.position().x, 7.0f);
    EXPECT_EQ(t.position().y, 4.0f);
    EXPECT_EQ(completions, 1) << "only the survivor completed";
    EXPECT_FALSE(later.IsActive());
}

// Pooling an ended tween destroys its callbacks; a capture that kills another tween as it goes must not let
// that tween's slot be reused while the frame's list still names it (the new tween would run twice a frame).
TEST_F(TweenTest, ACaptureThatKillsATweenAsItIsDestroyedLeavesTheSlotsSound) {
    struct KillOnDestroy {
        Tween* victim;
        KillOnDestroy(Tween* v) : victim(v) {}
        KillOnDestroy(KillOnDestroy&& other) noexcept : victim(std::exchange(other.victim, nullptr)) {}
        ~KillOnDestroy() {
            if (victim) victim->Kill();
        }
        void operator()() const {}
    };
    Transform& t = NewTransform();
    Tween victim = DOMoveY(t, 5, 10.0f);
    DOMoveX(t, 1, 0.0f).OnComplete(KillOnDestroy(&victim));
    Frames(1);  // the first tween ends and is pooled; its callback's capture kills the victim
    EXPECT_FALSE(victim.IsActive());
    Frames(1);
    Tween fresh = DOMoveZ(t, 1, 1.0f).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(fresh.Elapsed(), 0.5f, 1e-4) << "stepped once a frame";
    EXPECT_NEAR(t.position().z, 0.5f, 1e-4);
}

TEST_F(TweenTest, ZeroDurationTweensEndOnTheirFirstStep) {
    Transform& t = NewTransform();
    DOMoveX(t, 3, 0.0f).SetLoops(-1).OnComplete(Counter());
    Frames(1);
    EXPECT_EQ(t.position().x, 3.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, EndedTweensGiveTheirSlotsBack) {
    Transform& t = NewTransform();
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 5; ++i) DOMoveX(t, static_cast<float>(i), 0.05f);
        Frames(4);
    }
    EXPECT_LE(TweenManager::Get().SlotCount(), 5u);
}

}  // namespace
}  // namespace horde
