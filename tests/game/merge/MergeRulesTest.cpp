/*
 * Checks the board's pure rules, which need no engine: where a cell lies, what a type merges into
 * and what the next infested costs. All three are static functions, so each test compares inputs
 * with expected results directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "game/merge/MergeCell.h"
#include "game/merge/MergeManager.h"
#include "tests/support/VecExpect.h"

namespace horde::testing {
namespace {

TEST(MergeGrid, CellsAreLaidOutRowByRowInStepsOfOnePointSixFive) {
    // Two rows of three: index i is at row i / 3, column i % 3, 1.65 units apart.
    const Vec3 expected[] = {{0, 0, 0},     {1.65f, 0, 0},     {3.3f, 0, 0},
                             {0, 0, 1.65f}, {1.65f, 0, 1.65f}, {3.3f, 0, 1.65f}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The second argument is the number of columns. The number of rows isn't needed, since the
        // row follows from i / 3.
        ExpectNear(MergeManager::CellLocalPosition(i, 3), expected[i]);
    }
}

TEST(MergeRule, EachTypeMergesIntoTheNextAndSuperIntoNothing) {
    EXPECT_EQ(MergeCell::NextType(InfestedType::Weak), InfestedType::Average);
    EXPECT_EQ(MergeCell::NextType(InfestedType::Average), InfestedType::Strong);
    EXPECT_EQ(MergeCell::NextType(InfestedType::Strong), InfestedType::Super);
    // The empty result is what marks a pair of Super as unmergeable.
    EXPECT_EQ(MergeCell::NextType(InfestedType::Super), std::nullopt);
}

// The price is startCost + round(startCost * costStep * purchases), and only the increase is
// rounded. For 10, 0.25 and 3 that is 10 + round(7.5) = 18.
TEST(InfestedPrice, RisesWithEveryPurchaseRoundingHalfWaysToEven) {
    struct Case {
        const char* name;
        bool tutorialDone;
        int startCost;
        float costStep;
        int purchases;
        std::optional<int> price;
    };
    // The two overflow rows fail at different steps: 50 * 50,000,000 is already too large as a
    // product, while INT_MAX * 1 still fits and only adding the start cost goes over.
    const Case cases[] = {
        {"first purchase", true, 10, 0.25f, 0, 10},
        {"2.5 rounds to 2", true, 10, 0.25f, 1, 12},
        {"7.5 rounds to 8", true, 10, 0.25f, 3, 18},
        {"exact", true, 10, 0.25f, 4, 20},
        // The shipped levels: 50 with a quarter more per purchase.
        {"shipped, 1 purchase (12.5 -> 12)", true, 50, 0.25f, 1, 62},
        {"shipped, 3 purchases (37.5 -> 38)", true, 50, 0.25f, 3, 88},
        {"shipped, 4 purchases", true, 50, 0.25f, 4, 100},
        {"tutorial ignores the settings", false, 50, 0.25f, 7, 100},
        {"tutorial, nothing bought yet", false, 10, 0.25f, 0, 100},
        // 50 * 50,000,000 passes the int range: refused rather than wrapped to a negative price.
        {"product overflows", true, 50, 0.25f, 50'000'000, std::nullopt},
        {"sum overflows", true, INT_MAX, 1.0f, 1, std::nullopt},
        {"largest price that fits", true, 1, 1.0f, 1'000'000, 1'000'001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MergeManager::InfestedCostFor(c.tutorialDone, c.startCost, c.costStep, c.purchases),
                  c.price);
    }
}

}  // namespace
}  // namespace horde::testing
