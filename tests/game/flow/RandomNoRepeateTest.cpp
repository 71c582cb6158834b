#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/flow/RandomNoRepeate.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

using RandomNoRepeateTest = EngineFixture;

TEST_F(RandomNoRepeateTest, ThreeValuesComeInPermutationsThatNeverRepeatAcrossTheCycleBoundary) {
    RandomNoRepeate bag;
    bag.Init(3);
    int previous = -1;
    for (int cycle = 0; cycle < 200; ++cycle) {
        SCOPED_TRACE(cycle);
        std::vector<int> drawn;
        for (int i = 0; i < 3; ++i) drawn.push_back(bag.GetAvailable());
        if (cycle > 0) {
            EXPECT_NE(drawn.front(), previous) << "a new cycle began with the last value of the old one";
        }
        for (size_t i = 1; i < drawn.size(); ++i) EXPECT_NE(drawn[i], drawn[i - 1]);
        std::vector<int> sorted = drawn;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2})) << "each cycle hands out every value once";
        previous = drawn.back();
    }
}

TEST_F(RandomNoRepeateTest, TwoValuesAlternateForever) {
    RandomNoRepeate bag;
    bag.Init(2);
    int previous = bag.GetAvailable();
    for (int i = 0; i < 100; ++i) {
        const int next = bag.GetAvailable();
        EXPECT_NE(next, previous);
        previous = next;
    }
}

TEST_F(RandomNoRepeateTest, DegenerateBags) {
    struct Case {
        int count;
        int expected;
    };
    for (const Case c : {Case{1, 0}, Case{0, -1}}) {
        SCOPED_TRACE(c.count);
        RandomNoRepeate bag;
        bag.Init(c.count);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(bag.GetAvailable(), c.expected);
    }
}

TEST_F(RandomNoRepeateTest, PositionsOutsideTheBagGiveMinusOneAndChangeNothing) {
    RandomNoRepeate bag;
    bag.Init(3);
    for (int id : {-1, 3, 7}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(bag.GetAvailableAtId(id), -1);
        EXPECT_EQ(bag.available, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(bag.requestNum, 0);
    }
    // By position: the bag keeps its order and the value leaves it.
    EXPECT_EQ(bag.GetAvailableAtId(1), 1);
    EXPECT_EQ(bag.available, (std::vector<int>{0, 2}));
    EXPECT_EQ(bag.last, 1);
}

TEST_F(RandomNoRepeateTest, ARefillLeavesOutTheLastValueUntilTheFirstDrawOfTheCycle) {
    RandomNoRepeate bag;
    bag.Init(3);
    EXPECT_EQ(bag.GetAvailableAtId(0), 0);
    EXPECT_EQ(bag.GetAvailableAtId(0), 1);
    EXPECT_EQ(bag.GetAvailableAtId(0), 2);
    // Empty now: the next request refills without 2, then puts 2 back at the end after the draw.
    EXPECT_EQ(bag.GetAvailableAtId(0), 0);
    EXPECT_EQ(bag.iteration, 2);
    EXPECT_EQ(bag.available, (std::vector<int>{1, 2}));
    // The last position of a fresh bag that left the last value out does not exist.
    RandomNoRepeate other;
    other.Init(3);
    for (int i = 0; i < 3; ++i) other.GetAvailableAtId(0);
    EXPECT_EQ(other.GetAvailableAtId(2), -1);
}

// The level manager's bag is made at start-up and knows nothing of the level played before: told it, the
// first draw is never that level, and the first cycle still hands out every value once.
TEST_F(RandomNoRepeateTest, AnAvoidedValueIsNotTheFirstDrawAndTheFirstCycleStaysWhole) {
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        RandomNoRepeate bag;
        bag.Init(4);
        bag.Avoid(3);
        bag.Avoid(1);  // only the first call before the first draw counts
        std::vector<int> cycle;
        for (int i = 0; i < 4; ++i) cycle.push_back(bag.GetAvailable());
        EXPECT_NE(cycle.front(), 3);
        bag.Avoid(cycle.back());  // after a draw: nothing changes
        EXPECT_TRUE(bag.available.empty());
        std::sort(cycle.begin(), cycle.end());
        EXPECT_EQ(cycle, (std::vector<int>{0, 1, 2, 3}));
    }
    RandomNoRepeate single;
    single.Init(1);
    single.Avoid(0);
    EXPECT_EQ(single.GetAvailable(), 0) << "a bag of one cannot avoid its only value";
}

}  // namespace
}  // namespace horde::testing
