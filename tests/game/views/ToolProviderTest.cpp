/*
 * Checks the random pickers and the conditional apply helper. The random tests draw many samples
 * and look at which values turn up, so their limits are statistical; the With test counts calls
 * and list entries instead.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "game/views/ToolProvider.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

using ToolProviderTest = testing::EngineFixture;

TEST_F(ToolProviderTest, RandomElementReachesEveryElementEvenlyAndDefaultsWhenThereIsNone) {
    const std::vector<std::string> names{"a", "b", "c"};
    std::map<std::string, int> counts;
    for (int i = 0; i < 3000; ++i) ++counts[ToolProvider::GetRandomElement(names)];
    ASSERT_EQ(counts.size(), 3u);
    for (const auto& [name, count] : counts) {
        SCOPED_TRACE(name);
        // Three equally likely names share 3000 draws, so about 1000 each; the standard deviation
        // is near 26, which leaves 150 far outside ordinary scatter.
        EXPECT_NEAR(count, 1000, 150);
    }

    const std::array<int, 2> pair{4, 9};
    std::map<int, int> seen;
    for (int i = 0; i < 200; ++i) ++seen[ToolProvider::GetRandomElement(pair)];
    EXPECT_EQ(seen.size(), 2u);

    const std::vector<std::string> none;
    const std::vector<int>* missing = nullptr;
    EXPECT_EQ(ToolProvider::GetRandomElement(none), "");
    // A null container pointer is treated like an empty container and gives the element type's
    // default.
    EXPECT_EQ(ToolProvider::GetRandomElement(missing), 0);
    EXPECT_EQ(ToolProvider::GetRandomElement(std::array<int, 0>{}), 0);
}

TEST_F(ToolProviderTest, RandomFromVectorExcludesTheIntegerMaximumAndIncludesTheFloatRange) {
    std::map<float, int> ints;
    for (int i = 0; i < 600; ++i) ++ints[ToolProvider::RandomFromVector(IVec2(2, 5))];
    // The upper bound is left out, so (2, 5) yields 2, 3 and 4.
    EXPECT_EQ(ints.size(), 3u);
    EXPECT_EQ(ints.begin()->first, 2.0f);
    EXPECT_EQ(ints.rbegin()->first, 4.0f);
    // Equal bounds would leave nothing to draw once the maximum is excluded; the bound itself
    // comes back.
    EXPECT_EQ(ToolProvider::RandomFromVector(IVec2(5, 5)), 5.0f);

    for (int i = 0; i < 600; ++i) {
        const float f = ToolProvider::RandomFromVector(Vec2(-1.5f, 2.5f));
        ASSERT_GE(f, -1.5f);
        ASSERT_LE(f, 2.5f);
    }
}

TEST_F(ToolProviderTest, WithAppliesOnlyWhenToldAndReturnsTheSameObject) {
    std::vector<int> list;
    auto push = [](std::vector<int>& l) { l.push_back(1); };

    // Comparing addresses shows that the result refers to the caller's list and is not a copy.
    EXPECT_EQ(&ToolProvider::With(list, push), &list);
    EXPECT_EQ(list.size(), 1u);

    int evaluations = 0;
    auto no = [&] {
        ++evaluations;
        return false;
    };
    auto yes = [&] {
        ++evaluations;
        return true;
    };
    EXPECT_EQ(&ToolProvider::With(list, push, no), &list);
    EXPECT_EQ(list.size(), 1u);
    ToolProvider::With(list, push, yes);
    EXPECT_EQ(list.size(), 2u);
    // The predicate is evaluated even when there is nothing to apply.
    ToolProvider::With(list, nullptr, yes);
    // One call used no and two used yes, the last of them with a null action.
    EXPECT_EQ(evaluations, 3);

    ToolProvider::With(list, push, false);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(&ToolProvider::With(list, push, true), &list);
    EXPECT_EQ(list.size(), 3u);
    ToolProvider::With(list, nullptr, true);
    EXPECT_EQ(list.size(), 3u);
}

}  // namespace
}  // namespace horde
