#include <gtest/gtest.h>

#include "bench/AllocationCounter.h"
#include "engine/core/GameObject.h"
#include "engine/fx/MaterialTweens.h"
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

// What the game makes on every hit, button press and death: a material flash whose completion starts its
// second half, a pop that chains a tween, a delayed call, a turn, a short sequence with a callback and a
// curve-eased scale. Once the pool has grown to the most tweens alive at once, making and finishing them
// allocates nothing.
TEST_F(TweenAllocationTest, MakingAndFinishingTweensAllocatesNothingOnceThePoolIsWarm) {
    auto material = Material::Create("body");
    Transform& t = Make("t")->transform();
    Ref<GameObject> owner(&t.gameObject());
    const AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    int done = 0;
    auto round = [&] {
        const float half = 0.05f;
        DOColor(*material, Color(1, 0, 0, 1), "_EmissionColor", half).OnComplete([owner, material, half] {
            if (owner.Get()) DOColor(*material, Color::Black(), "_EmissionColor", half);
        });
        DOScale(t, 1.25f, 0.05f).OnComplete([&t, &done, grow = true] {
            DOScale(t, grow ? 1.0f : 0.0f, 0.05f).OnComplete([&done] { ++done; });
        });
        Tweens::DelayedCall(0.1f, [owner, &done] { done += owner.Get() ? 1 : 0; }).SetTarget(t);
        DOLookAt(t, Vec3(3, 0, 4), 0.1f);
        Sequence::Create()
            .Append(DOMoveX(t, 1, 0.05f))
            .AppendCallback([&done] { ++done; })
            .Append(DOLocalRotate(t, Vec3(0, 90, 0), 0.05f).SetEase(curve));
        TweenManager::Get().OnTween(1.0f / 60.0f);
        for (int i = 0; i < 8; ++i) TweenManager::Get().OnTween(1.0f / 60.0f);
    };
    for (int i = 0; i < 5; ++i) round();
    const int before = done;
    const uint64_t allocations = bench::Allocations();
    for (int i = 0; i < 50; ++i) round();
    EXPECT_EQ(bench::Allocations() - allocations, 0u);
    EXPECT_EQ(done - before, 50 * 3) << "every round ran its callbacks";
    EXPECT_EQ(material->GetColor("_EmissionColor"), Color::Black());
    EXPECT_EQ(TweenManager::Get().ActiveCount(), 0u);
}

// Sequences keep their timeline in their slot; a sequence made among any number of plain tweens finds a
// slot with room for it.
TEST_F(TweenAllocationTest, SequencesMadeAmongPlainTweensReuseTheirTimelineStorage) {
    Transform& t = Make("t")->transform();
    int calls = 0;
    auto round = [&](int plain) {
        for (int i = 0; i < plain; ++i)
            DOMoveX(t, static_cast<float>(i), 0.05f + 0.01f * static_cast<float>(i));
        Sequence::Create()
            .Append(DOScale(t, 2.0f, 0.05f))
            .AppendCallback([&calls] { ++calls; })
            .Join(DOMoveY(t, 1, 0.05f))
            .Append(DOMoveZ(t, 1, 0.05f));
        for (int i = 0; i < 12; ++i) TweenManager::Get().OnTween(1.0f / 60.0f);
    };
    round(12);
    round(1);
    const uint64_t before = bench::Allocations();
    for (int plain : {0, 3, 12, 7, 1, 9, 2}) round(plain);
    EXPECT_EQ(bench::Allocations() - before, 0u);
    EXPECT_EQ(calls, 9);
}

}  // namespace
}  // namespace horde
