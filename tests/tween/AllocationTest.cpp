#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/GameObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "tests/support/EngineFixture.h"

// Counts heap allocations of this test binary while `g_counting` is set. Every non-aligned form is replaced
// so that allocation and release always pair up (the sanitizers check that); aligned forms stay the
// runtime's.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
void* Allocate(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
// GCC pairs the malloc inside the replaced operator new with these frees and warns, wrongly: they are a pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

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

    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 300; ++i) manager.OnTween(1.0f / 60.0f);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(manager.ActiveCount(), 80u);
}

}  // namespace
}  // namespace horde
