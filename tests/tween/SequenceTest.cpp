/*
 * Plays sequences frame by frame and checks where their targets stand and which callbacks have
 * run. Tests build a timeline from tweens, intervals and callbacks, advance it with Frames, then
 * read the transforms and the shared log. Note supplies callbacks that write a label and the
 * current frame into that log, so one comparison covers order, timing and the number of runs.
 * Expected frames come from seconds times 60, and the tweens are mostly linear so that expected
 * values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

class SequenceTest : public testing::EngineFixture {
protected:
    Transform& NewTransform(const char* name) { return Make(name)->transform(); }
    // The frame number is read when the callback runs, not when it is made. The returned function
    // holds a pointer to the fixture, so it must not run after the fixture is gone.
    std::function<void()> Note(std::string what) {
        return [this, what] { log.push_back(what + "@" + std::to_string(Time::frameCount())); };
    }
    std::vector<std::string> log;
};

// A layout with every placement, sampled at known frames (1/60 s each):
//   D  scale 1 -> 2     [0, 0.25]      Insert(0)
//   A  x 0 -> 1         [0.25, 0.75]   PrependInterval(0.25) then Append
//   B  y 0 -> 1         [0.25, 0.5]    Join (with A)
//      interval         [0.75, 1.0]
//   C  z 0 -> 1         [1.0, 1.5]     Append
//   callback at 1.5                    AppendCallback
struct Sample {
    // Counted from the start of the test, not from the previous sample.
    int frame;
    float a, b, c, d;
};

// PrependInterval shifts what is already placed, so A and B move to 0.25 s, while D is inserted
// afterwards and stays at 0. The total is 0.25 + 0.5 + 0.25 + 0.5 = 1.5 s. At frame 9, or 0.15 s,
// D has covered 0.15 / 0.25 of its way, which gives a scale of 1.6.
TEST_F(SequenceTest, PlacementsRunAtTheirTimes) {
    Transform& a = NewTransform("a");
    Transform& b = NewTransform("b");
    Transform& c = NewTransform("c");
    Transform& d = NewTransform("d");
    Sequence seq = Sequence::Create()
                       .Append(DOMoveX(a, 1, 0.5f).SetEase(Ease::Linear))
                       .Join(DOMoveY(b, 1, 0.25f).SetEase(Ease::Linear))
                       .PrependInterval(0.25f)
                       .AppendInterval(0.25f)
                       .Append(DOMoveZ(c, 1, 0.5f).SetEase(Ease::Linear))
                       .Insert(0, DOScale(d, 2.0f, 0.25f).SetEase(Ease::Linear))
                       .AppendCallback(Note("callback"))
                       .OnComplete(Note("complete"));
    EXPECT_FLOAT_EQ(seq.Duration(), 1.5f);

    int at = 0;
    for (const Sample& s :
         {Sample{9, 0, 0, 0, 1.6f}, Sample{15, 0, 0, 0, 2}, Sample{30, 0.5f, 1, 0, 2}, Sample{45, 1, 1, 0, 2},
          Sample{60, 1, 1, 0, 2}, Sample{75, 1, 1, 0.5f, 2}, Sample{90, 1, 1, 1, 2}}) {
        // Sample frames are absolute, so only the difference is stepped: from 15 to 30 is 15
        // frames.
        Frames(s.frame - at);
        at = s.frame;
        SCOPED_TRACE(s.frame);
        EXPECT_NEAR(a.position().x, s.a, 1e-4);
        EXPECT_NEAR(b.position().y, s.b, 1e-4);
        EXPECT_NEAR(c.position().z, s.c, 1e-4);
        EXPECT_NEAR(d.localScale().x, s.d, 1e-4);
        if (s.frame < 90) {
            EXPECT_TRUE(log.empty());
        }
    }
    // The callback placed at the very end still runs before the sequence's own completion, in the
    // same frame.
    EXPECT_EQ(log, (std::vector<std::string>{"callback@90", "complete@90"}));
    EXPECT_FALSE(seq.IsActive());
    Frames(30);
    EXPECT_EQ(log.size(), 2u);
}

// Frame 45 is 0.75 s, half-way through the second tween, so x is 5 + 5 * 0.5 = 7.5. Had that tween
// taken its start value when it was created, it would have begun at 0 and x would be 5.
TEST_F(SequenceTest, ANestedTweenStartsFromWhereTheOneBeforeItLeftTheTarget) {
    Transform& t = NewTransform("t");
    Sequence::Create()
        .Append(DOMoveX(t, 5, 0.5f).SetEase(Ease::Linear))
        .Append(DOMoveX(t, 10, 0.5f).SetEase(Ease::Linear));
    Frames(45);
    EXPECT_NEAR(t.position().x, 7.5f, 1e-3);
}

TEST_F(SequenceTest, ADelayOnANestedTweenMovesItsPlace) {
    Transform& t = NewTransform("t");
    Sequence seq = Sequence::Create()
                       .AppendCallback(Note("start"))
                       .Append(DOMoveX(t, 1, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f))
                       .OnComplete(Note("complete"));
    // The nested delay counts towards the length: 0.25 + 0.5 s. The tween therefore stands still
    // until frame 15 and is half-way at frame 30.
    EXPECT_FLOAT_EQ(seq.Duration(), 0.75f);
    Frames(15);
    EXPECT_NEAR(t.position().x, 0.0f, 1e-5);
    Frames(15);
    EXPECT_NEAR(t.position().x, 0.5f, 1e-4);
    Frames(15);
    EXPECT_EQ(log, (std::vector<std::string>{"start@1", "complete@45"}));
}

TEST_F(SequenceTest, RestartLoopsRewindAndRunEachCallbackOncePerCycle) {
    // The drag hint: shrink, then slide to a point; each cycle begins where the first one did. One cycle is
    // 0.51 s, so cycle ends fall between frames.
    Transform& hand = NewTransform("hand");
    hand.SetPosition(Vec3(1, 0, 0));
    int cycles = 0;
    Sequence seq = Sequence::Create()
                       .Append(DOScale(hand, 0.5f, 0.25f).SetEase(Ease::Linear))
                       .Append(DOMove(hand, Vec3(5, 0, 0), 0.26f).SetEase(Ease::Linear))
                       .AppendCallback([&] { ++cycles; })
                       .SetLoops(-1, LoopType::Restart);
    Frames(30);  // 0.5 s: sliding, 0.25 of 0.26 s done
    EXPECT_NEAR(hand.position().x, 1.0f + 4.0f * 0.25f / 0.26f, 1e-3);
    EXPECT_EQ(cycles, 0);
    Frames(3);  // 0.55 s, 0.04 s into the second cycle: shrinking again from 1, back at the start
    EXPECT_EQ(cycles, 1);
    EXPECT_NEAR(hand.localScale().x, 1.0f - 0.5f * 0.04f / 0.25f, 1e-3);
    EXPECT_NEAR(hand.position().x, 1.0f, 1e-4);
    Frames(87);  // 2.0 s: cycles ended at 0.51, 1.02 and 1.53 s
    EXPECT_EQ(cycles, 3);
    // A loop count of -1 never runs out, so the sequence has to be killed; the count must then
    // stay at 3.
    seq.Kill();
    Frames(30);
    EXPECT_EQ(cycles, 3);
}

// At frame 40 the backward cycle has run 0.1667 s, which puts the timeline at 0.3333 s of 0.5 and
// x at 2/3. The callback at 0.25 s is passed again 0.25 s after the turn, at 0.75 s, which is
// frame 45.
TEST_F(SequenceTest, YoyoPlaysTheTimelineBackwards) {
    Transform& t = NewTransform("t");
    Sequence::Create()
        .Append(DOMoveX(t, 1, 0.5f).SetEase(Ease::Linear))
        .InsertCallback(0.25f, Note("mid"))
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete(Note("complete"));
    Frames(40);  // 0.1667 s into the backward cycle
    EXPECT_NEAR(t.position().x, 2.0f / 3.0f, 1e-3);
    Frames(20);
    EXPECT_NEAR(t.position().x, 0.0f, 1e-4);
    // The callback runs on the way there and on the way back.
    EXPECT_EQ(log, (std::vector<std::string>{"mid@15", "mid@45", "complete@60"}));
}

// At frame 10 the first tween is under way and the second has not begun. Completion must carry
// both to their end values and run the remaining callbacks in timeline order, all within this
// frame.
TEST_F(SequenceTest, KillWithCompletionRunsEverythingLeftInOrder) {
    Transform& t = NewTransform("t");
    Transform& u = NewTransform("u");
    Sequence seq = Sequence::Create()
                       .Append(DOMoveX(t, 2, 0.5f).OnComplete(Note("first")))
                       .AppendCallback(Note("callback"))
                       .Append(DOScale(u, 3.0f, 0.5f).OnComplete(Note("second")))
                       .OnComplete(Note("sequence"));
    Frames(10);
    seq.Kill(true);
    EXPECT_EQ(t.position().x, 2.0f);
    EXPECT_EQ(u.localScale(), Vec3(3));
    EXPECT_EQ(log, (std::vector<std::string>{"first@10", "callback@10", "second@10", "sequence@10"}));
    Frames(60);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(SequenceTest, KillWithoutCompletionLeavesValuesAndRunsNothing) {
    Transform& t = NewTransform("t");
    Tween inner = DOMoveX(t, 2, 0.5f).SetEase(Ease::Linear).OnComplete(Note("inner"));
    Sequence seq =
        Sequence::Create().Append(inner).AppendCallback(Note("callback")).OnComplete(Note("sequence"));
    Frames(15);
    seq.Kill();
    // Killing the sequence also ends the handle of the tween nested in it. The tween keeps the
    // value it had at 0.25 s, half-way to 2.
    EXPECT_FALSE(inner.IsActive());
    Frames(60);
    EXPECT_NEAR(t.position().x, 1.0f, 1e-4);
    EXPECT_TRUE(log.empty());
}

TEST_F(SequenceTest, KillingItFromItsOwnCallbackCompletesOnce) {
    Transform& t = NewTransform("t");
    // Declared before it is assigned because the callback captures it by reference and needs the
    // finished handle when it runs.
    Sequence seq;
    seq = Sequence::Create()
              .Append(DOMoveX(t, 1, 0.25f))
              .AppendCallback([&] {
                  log.push_back("kill");
                  seq.Kill(true);
              })
              .Append(DOMoveX(t, 5, 0.25f).OnComplete(Note("second")))
              .AppendCallback(Note("last"))
              .OnComplete(Note("sequence"));
    Frames(40);
    EXPECT_EQ(t.position().x, 5.0f);
    // The kill arrives at frame 15, in the middle of the sequence's own step. The rest is
    // completed in that frame, and "kill" appearing once shows that the running callback is not
    // entered again.
    EXPECT_EQ(log, (std::vector<std::string>{"kill", "second@15", "last@15", "sequence@15"}));
}

TEST_F(SequenceTest, DiesSilentlyWhenANestedTargetIsDestroyed) {
    GameObject* icon = Make("icon");
    Transform& other = NewTransform("other");
    Sequence seq = Sequence::Create()
                       .Append(DOMoveX(other, 1, 0.25f))
                       .Append(DOScale(icon->transform(), 0.0f, 0.25f))
                       .AppendCallback(Note("callback"))
                       .OnComplete(Note("complete"));
    Frames(5);
    // The icon's tween would only begin at 0.25 s, yet losing its target at frame 5 ends the whole
    // sequence, although the other target is still alive.
    DestroyImmediate(icon);
    Frames(60);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_TRUE(log.empty());
}

TEST_F(SequenceTest, NestedTweensBelongToTheSequence) {
    Transform& t = NewTransform("t");
    Tween inner = DOMoveX(t, 1, 0.5f).SetEase(Ease::Linear);
    Sequence seq = Sequence::Create().Append(inner);
    Frames(3);
    EXPECT_TRUE(Tweens::IsTweening(t));
    // Kill by target leaves tweens owned by a sequence alone; the sequence runs on.
    EXPECT_EQ(Tweens::Kill(t), 0);
    EXPECT_TRUE(inner.IsActive());
    // Both handles are active, but the nested tween is not counted beside the sequence that owns
    // it.
    EXPECT_EQ(Tweens::ActiveCount(), 1u);
    Frames(27);
    EXPECT_EQ(t.position().x, 1.0f);
    EXPECT_FALSE(inner.IsActive());
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, SequencesJoinedIntoABatchRunInParallelWithTheirOwnDelays) {
    // Flying money icons: each its own sequence (delay, then scale and move together), all joined into a
    // batch.
    std::vector<Transform*> icons;
    Sequence batch = Sequence::Create();
    const float delays[] = {0.1f, 0.4f, 0.25f};
    for (int i = 0; i < 3; ++i) {
        Transform& icon = NewTransform("icon");
        icon.SetLocalScale(Vec3(0));
        icons.push_back(&icon);
        Sequence fly = Sequence::Create()
                           .AppendInterval(delays[i])
                           .Append(DOScale(icon, 1.0f, 0.2f).SetEase(Ease::OutCirc))
                           .Join(DOMove(icon, Vec3(0, 10, 0), 0.6f).SetEase(Ease::InBack))
                           .OnComplete(Note("icon" + std::to_string(i)));
        // Joining to the still empty batch starts the first icon at 0, and the later ones share
        // that start.
        batch.Join(fly);
    }
    batch.OnComplete(Note("batch"));
    EXPECT_FLOAT_EQ(batch.Duration(), 1.0f);
    Frames(12);  // 0.2 s: icon 0 is growing, icon 1 has not begun
    EXPECT_GT(icons[0]->localScale().x, 0.0f);
    EXPECT_EQ(icons[1]->localScale().x, 0.0f);
    Frames(48);
    for (Transform* icon : icons) EXPECT_EQ(icon->position(), Vec3(0, 10, 0));
    // Completions follow the end times, not the order of joining. The batch reports after the last
    // icon in the same frame.
    EXPECT_EQ(log, (std::vector<std::string>{"icon0@42", "icon2@51", "icon1@60", "batch@60"}));
}

TEST_F(SequenceTest, ASequenceWithADelayStartsLate) {
    Transform& t = NewTransform("t");
    Sequence::Create()
        .Append(DOMoveX(t, 1, 0.5f).SetEase(Ease::Linear))
        .SetDelay(0.5f)
        .OnStart(Note("start"));
    Frames(45);
    EXPECT_NEAR(t.position().x, 0.5f, 1e-3);
    // OnStart waits for the delay to pass, at 0.5 s, rather than running on the first frame.
    EXPECT_EQ(log, (std::vector<std::string>{"start@30"}));
}

// A cycle without length could repeat forever inside one step, so the endless loop count must not
// apply here: each callback runs once and the sequence completes on frame 1.
TEST_F(SequenceTest, AnEmptyOrCallbackOnlySequenceEndsOnItsFirstStep) {
    Sequence::Create().AppendCallback(Note("a")).AppendCallback(Note("b")).SetLoops(-1).OnComplete(
        Note("done"));
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"a@1", "b@1", "done@1"}));
}

}  // namespace
}  // namespace horde
