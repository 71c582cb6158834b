/*
 * Checks a set of static helpers: cached waits, the main camera lookup, shuffling, random points
 * on a disc, a delayed call and a scale pop. Timed helpers are checked by frame count, with 60
 * frames to the second. Random ones are sampled thousands of times and held to bounds wide enough
 * that chance alone should hardly ever break them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/views/Helper.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

// Waits twice on the same duration and notes the frame of each wake, so a cached wait that kept
// state from its first use would show up in the second entry.
class Sleeper : public Component {
    HORDE_COMPONENT(Sleeper)
public:
    std::vector<uint64_t> wokeAt;
    Routine SleepTwice(float seconds) {
        co_await Helper::GetWait(seconds);
        wokeAt.push_back(Time::frameCount());
        co_await Helper::GetWait(seconds);
        wokeAt.push_back(Time::frameCount());
    }
};

using HelperTest = testing::EngineFixture;

TEST_F(HelperTest, GetWaitKeepsOneObjectPerExactDuration) {
    const WaitForSeconds& a = Helper::GetWait(0.3f);
    const WaitForSeconds& b = Helper::GetWait(0.3f);
    const WaitForSeconds& c = Helper::GetWait(0.25f);
    // The next float above 0.3. It must get an object of its own, so the lookup may not round the
    // duration.
    const WaitForSeconds& d = Helper::GetWait(std::nextafter(0.3f, 1.0f));
    EXPECT_EQ(&a, &b);
    EXPECT_NE(&a, &c);
    EXPECT_NE(&a, &d);
    EXPECT_EQ(a.Seconds(), 0.3f);
    EXPECT_EQ(c.Seconds(), 0.25f);
    // Earlier references stay valid while the cache grows.
    for (int i = 1; i <= 200; ++i) Helper::GetWait(static_cast<float>(i) * 0.01f);
    EXPECT_EQ(&Helper::GetWait(0.3f), &a);
    EXPECT_EQ(a.Seconds(), 0.3f);
}

TEST_F(HelperTest, RoutinesSharingACachedWaitEachSleepTheirOwnTime) {
    Sleeper* early = Make("early")->AddComponent<Sleeper>();
    Sleeper* late = Make("late")->AddComponent<Sleeper>();
    Frames(1);
    const uint64_t start = Time::frameCount();
    // Both routines wait on one cached object, three frames apart. If the object held the
    // countdown itself, the later start would disturb the earlier sleeper.
    early->StartRoutine(early->SleepTwice(0.1f));
    Frames(3);
    late->StartRoutine(late->SleepTwice(0.1f));
    Frames(20);
    // 0.1 s is 6 frames of 1/60 s.
    EXPECT_EQ(early->wokeAt, (std::vector<uint64_t>{start + 6, start + 12}));
    EXPECT_EQ(late->wokeAt, (std::vector<uint64_t>{start + 9, start + 15}));
}

TEST_F(HelperTest, CameraIsNullWithoutAMainCamera) {
    // The test creates no camera, so the lookup has nothing to find and must report that with
    // null.
    EXPECT_EQ(Helper::Camera(), nullptr);
}

TEST_F(HelperTest, ShuffleListDrawsEveryPermutationEvenly) {
    std::map<std::array<int, 3>, int> counts;
    constexpr int kRuns = 6000;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<int> list{0, 1, 2};
        std::vector<int>& shuffled = Helper::ShuffleList(list);
        // The shuffle works in place and returns the list it was given, not a copy.
        ASSERT_EQ(&shuffled, &list);
        ++counts[{list[0], list[1], list[2]}];
    }
    // Six permutations, 1000 expected each; a draw over the wrong range skews or misses some.
    ASSERT_EQ(counts.size(), 6u);
    for (const auto& [permutation, count] : counts) {
        SCOPED_TRACE(::testing::PrintToString(permutation));
        // With 6000 runs the standard deviation is about 29, so 150 either way is roughly five of
        // them.
        EXPECT_GT(count, 850);
        EXPECT_LT(count, 1150);
    }
}

TEST_F(HelperTest, ShuffleListKeepsTheElementsAndLeavesShortListsAlone) {
    std::vector<int> empty;
    EXPECT_TRUE(Helper::ShuffleList(empty).empty());
    std::vector<int> one{7};
    EXPECT_EQ(Helper::ShuffleList(one), std::vector<int>{7});

    std::vector<int> many(50);
    for (int i = 0; i < 50; ++i) many[static_cast<size_t>(i)] = i;
    Helper::ShuffleList(many);
    // Sorting a copy shows that no element was lost or doubled, whatever order the shuffle chose.
    std::vector<int> sorted = many;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
}

TEST_F(HelperTest, RandomPointOnPlaneIsUniformOverTheDiscAtTheTargetHeight) {
    GameObject* target = Make("target");
    target->transform().SetPosition(Vec3(3.0f, 2.0f, -4.0f));
    constexpr int kSamples = 8000;
    constexpr float kRadius = 5.0f;
    int inner = 0;
    int east = 0;
    for (int i = 0; i < kSamples; ++i) {
        const Vec3 p = Helper::GetRandomPointOnPlane(target->transform(), kRadius);
        // The height is copied from the target, so it can be compared exactly. The distance below
        // needs a small tolerance because it is computed.
        ASSERT_EQ(p.y, 2.0f);
        const float r = std::hypot(p.x - 3.0f, p.z + 4.0f);
        ASSERT_LE(r, kRadius + 1e-4f);
        if (r < kRadius / 2.0f) ++inner;
        if (p.x > 3.0f) ++east;
    }
    // The inner half of the radius is a quarter of the area (half, if the radius were drawn uniformly).
    EXPECT_NEAR(static_cast<double>(inner) / kSamples, 0.25, 0.03);
    // Guards against points that crowd to one side of the target.
    EXPECT_NEAR(static_cast<double>(east) / kSamples, 0.5, 0.03);
}

TEST_F(HelperTest, DelayForSecondsWaitsTheWholeSecondsOnly) {
    struct Case {
        float delay;
        int framesUntilCall;  // 0: inside the call
    };
    // The fraction is dropped: 2.7 s waits 2 s, or 120 frames, and 0.5 s becomes 0. Zero or
    // negative delays run the action inside the call, before any frame passes.
    const Case cases[] = {{0.5f, 0}, {0.0f, 0}, {-3.0f, 0}, {1.0f, 60}, {2.7f, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        int calls = 0;
        const uint64_t start = Time::frameCount();
        uint64_t calledAt = 0;
        Task t = Helper::DelayForSeconds(c.delay, [&] {
            ++calls;
            calledAt = Time::frameCount();
        });
        if (c.framesUntilCall == 0) {
            EXPECT_EQ(calls, 1);
            EXPECT_TRUE(t.IsCompleted());
            continue;
        }
        Frames(c.framesUntilCall - 1);
        EXPECT_EQ(calls, 0);
        Frames(1);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(calledAt, start + static_cast<uint64_t>(c.framesUntilCall));
        // Shows that the action is not repeated.
        Frames(200);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(HelperTest, CuteScaleOvershootsHalfwayThenSettlesAndCallsBack) {
    struct Case {
        const char* name;
        Vec3 start, end, peak;
    };
    // Both peaks are 1.45 times a scale: the end scale 1 in the first case, the start scale 2 in
    // the second, since 1.45 times an end of zero would give no swell.
    const Case cases[] = {
        {"pop in", Vec3(0.5f), Vec3(1.0f), Vec3(1.45f)},
        {"pop out to zero swells from the start scale", Vec3(2.0f), Vec3(0.0f), Vec3(2.9f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& t = Make("popper")->transform();
        // Neither a start nor an end scale, so the check after the call proves that the start
        // scale is applied at once.
        t.SetLocalScale(Vec3(7.0f));
        int completions = 0;
        Helper::PerformCuteScale(
            c.start, c.end, t, 0.4f, [&] { ++completions; }, Ease::Linear);
        EXPECT_EQ(t.localScale(), c.start);
        Frames(12);  // 0.2 s: the end of the linear first half
        EXPECT_NEAR(t.localScale().x, c.peak.x, 1e-3f);
        EXPECT_EQ(completions, 0);
        // 25 frames in all, just past the 0.4 s that take 24.
        Frames(13);
        EXPECT_NEAR(t.localScale().x, c.end.x, 1e-4f);
        EXPECT_EQ(completions, 1);
        Frames(10);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(HelperTest, CuteScaleOfADestroyedTransformEndsSilently) {
    GameObject* popper = Make("popper");
    int completions = 0;
    Helper::PerformCuteScale(
        Vec3(0.0f), Vec3(1.0f), popper->transform(), 0.4f, [&] { ++completions; }, Ease::OutBack);
    // A second pop without a callback runs to its end beside the destroyed one, so finishing with
    // no action to call must not throw either.
    Helper::PerformCuteScale(Vec3(0.0f), Vec3(1.0f), Make("other")->transform(), 0.4f, nullptr,
                             Ease::OutBack);
    Frames(5);
    DestroyImmediate(popper);
    // Well past the end of both pops. The destroyed one must neither throw nor report completion.
    EXPECT_NO_THROW(Frames(40));
    EXPECT_EQ(completions, 0);
}

TEST_F(HelperTest, DelayForSecondsWithoutAnActionJustEnds) {
    Task t = Helper::DelayForSeconds(1.0f, nullptr);
    Frames(61);
    EXPECT_TRUE(t.IsCompleted());
    EXPECT_FALSE(t.IsFaulted());
}

}  // namespace
}  // namespace horde
