/*
 * Checks how TweenCallback owns what it captures: through moves, reassignment and destruction,
 * when built from something empty, and without allocating for typical captures. A shared_ptr's use
 * count shows when captures die, and an allocation counter shows whether the heap was used.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "bench/AllocationCounter.h"
#include "engine/tween/TweenCallback.h"

namespace horde {
namespace {

// The captures a callback holds are destroyed exactly once, whether they sit inside the callback or on the
// heap, and whatever moves the callback went through.
TEST(TweenCallbackTest, CapturesLiveAsLongAsTheCallbackAndDieOnceWhereverTheyAreKept) {
    // Generic in the padding so that the same steps run with a small and a large capture.
    auto check = [](auto padding) {
        auto held = std::make_shared<int>(0);
        {
            TweenCallback first = [held, padding]() mutable {
                ++*held;
                padding[0] = 1;
            };
            // One reference is the local one and the other is the capture. Moves must keep the
            // count at 2.
            EXPECT_EQ(held.use_count(), 2);
            TweenCallback second = std::move(first);
            EXPECT_FALSE(first);
            ASSERT_TRUE(second);
            TweenCallback third;
            third = std::move(second);
            third();
            third();
            EXPECT_EQ(*held, 2);
            EXPECT_EQ(held.use_count(), 2);
            // Clearing must release the captures at once, not when the callback goes out of scope.
            third = nullptr;
            EXPECT_EQ(held.use_count(), 1);
            // Leaves a live capture behind, so the count after the block also tests the
            // destructor.
            third = [held] { ++*held; };
        }
        EXPECT_EQ(held.use_count(), 1);
    };
    {
        SCOPED_TRACE("kept inside");
        check(std::array<char, 8>{});
        EXPECT_TRUE((TweenCallback::kFitsInline<std::array<char, 40>>));
    }
    {
        SCOPED_TRACE("on the heap");
        check(std::array<char, 200>{});
        EXPECT_FALSE((TweenCallback::kFitsInline<std::array<char, 200>>));
    }
}

TEST(TweenCallbackTest, EmptyFunctionsAndNullPointersMakeEmptyCallbacks) {
    EXPECT_FALSE(TweenCallback(std::function<void()>()));
    EXPECT_FALSE(TweenCallback(static_cast<void (*)()>(nullptr)));
    EXPECT_FALSE(TweenCallback(nullptr));
    int calls = 0;
    std::function<void()> counted = [&calls] { ++calls; };
    TweenCallback copy = counted;  // an lvalue is copied, as std::function did
    copy();
    counted();
    // One call through the copy and one through the original, which copying must leave usable.
    EXPECT_EQ(calls, 2);
}

TEST(TweenCallbackTest, TheCapturesTheGameUsesAllocateNothing) {
    struct Ref16 {
        void* p;
        uint64_t id;
    };
    const Ref16 body{nullptr, 7};
    std::function<void()> small = [] {};
    // Read after the std::function is built, so that only the callbacks' own allocations are
    // counted.
    const uint64_t before = bench::Allocations();
    {
        TweenCallback flash = [body, duration = 0.1f] { (void)body, (void)duration; };
        TweenCallback window = [body, callback = std::move(small)] { (void)body; };
        TweenCallback icons = [body, other = body, share = 3, p = &before] { (void)share, (void)p; };
        TweenCallback moved = std::move(icons);
        flash();
        moved();
    }
    EXPECT_EQ(bench::Allocations() - before, 0u);
}

}  // namespace
}  // namespace horde
