#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

class TweenAllocationTest : public testing::EngineFixture {};

TEST_F(TweenAllocationTest, RunningTweensAndSequencesAllocateNothingPerFrame) {
    int ticks = 0;
    for (int i = 0; i < 20; ++i) {
        Transform& t = Make("t")->transform();
        DOMove(t, Vec3(static_cast<float>(i), 1, 2), 0.3f).SetLoops(-1, LoopType::Yoyo);
        DOScale(t, 2.0f, 0.45f).SetEase(Ease::OutElastic).SetLoops(-1).OnUpdate([&ticks] { ++ticks; });
        DOLocalRotate(t, Vec3(0, 0, 90), 0.2f).SetEase(AnimationCurve::EaseInOut(0, 0, 1, 1)).SetLoops(-1);
        Transform& hand = Make("hand")->transform();
        Sequence::Create()
            .Append(DOScale(hand, 0.75f, 0.35f))
            .Append(DOMove(hand, Vec3(3, 0, 0), 0.25f))
            .AppendCallback([&ticks] { ++ticks; })
            .Join(Sequence::Create().AppendInterval(0.1f).Append(DOMoveY(hand, 2, 0.1f)))
            .SetLoops(-1, i % 2 ? LoopType::Yoyo : LoopType::Restart);
    }
    TweenManager& manager = TweenManager::Get();
    for (int i = 0; i < 10; ++i) manager.OnTween(1.0f / 60.0f);

    const uint64_t before = bench::Allocations();
    for (int i = 0; i < 300; ++i) manager.OnTween(1.0f / 60.0f);
    EXPECT_EQ(bench::Allocations() - before, 0u);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(manager.ActiveCount(), 80u);
}

}  // namespace
}  // namespace horde
