/*
 * Runs a single level through kills, movement and endings, and checks what it reports, pays and
 * saves. Build assembles the level and subscribes to its events, which fill the fixture's vectors;
 * KillAll, MoveHordeTo, Win and Lose then act on the objects of the latest build. Kills and
 * movement come before the ending, because the first ending fixes the progress and the money.
 * Reports follow after a delay, so tests step time before reading them. The last two tests call
 * the rounding and money calculations directly, without a level.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Transform.h"
#include "game/common/DistanceMoney.h"
#include "game/common/ResourceHandler.h"
#include "game/flow/Level.h"
#include "game/horde/TouchInput.h"
#include "game/opposition/Enemy.h"
#include "tests/game/flow/FlowTestScene.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

using Enums::ResourceType;

// One level on its own: the Level, the horde's anchor at the origin, the end trigger 100 units ahead (+Z),
// and two enemies worth 20 and 15. Records what the level reports.
class LevelTest : public FlowFixture {
protected:
    LevelTest() {
        // Subscribed once here and not in Build: the event belongs to the class, not to a level,
        // so subscribing per build would record each amount several times.
        ResourceHandler::OnValueAdded.Subscribe(
            [this](ResourceType, int amount) { added.push_back(amount); });
    }

    // Throws the current level away and builds a fresh one, as the next attempt would get.
    void Rebuild(const char* name) {
        // Only lastTry and enemies are emptied; completed, losing, samples and added keep the
        // entries of the earlier attempt. The enemy pointers must go because their objects are
        // destroyed with the level's root.
        DestroyImmediate(&level->gameObject());
        lastTry.clear();
        enemies.clear();
        Build(name);
    }

    // Leaves an earlier level alive and appends to enemies, so a caller that builds twice must
    // clear that list first. The root's name matters: it becomes part of the saved best-try key
    // and of the funnel step.
    void Build(const char* name = "Level_1") {
        engine->world().BeginBatch();
        GameObject* root = Make(name);
        GameObject* anchor = Make("Unit", &root->transform());
        unit = anchor->AddComponent<Unit>();
        input = anchor->AddComponent<TouchInput>();
        GameObject* end = Make("LevelEnd", &root->transform());
        end->transform().SetLocalPosition(Vec3(0, 0, 100));
        trigger = end->AddComponent<LevelEndTrigger>();
        level = root->AddComponent<Level>();
        level->SetReferences(unit, trigger);
        for (int money : {20, 15}) {
            Enemy* enemy = Make("Enemy", &root->transform())->AddComponent<Enemy>();
            enemy->SetMoneyForEnemyElimination(money);
            enemies.push_back(enemy);
        }
        engine->world().EndBatch();

        // The subscriptions must be in place before the frame below, since the level hands out its
        // saved best try during its start and lastTry would otherwise miss it.
        level->OnLevelCompleted.Subscribe([this](float p, int m) { completed.emplace_back(p, m); });
        level->OnLevelLosing.Subscribe([this](float p, int m) { losing.emplace_back(p, m); });
        level->OnProgressUpdated.Subscribe([this](LevelProgress p) { samples.push_back(p.CurrentValue); });
        level->OnSetLastLevelProgress.Subscribe([this](float p) { lastTry.push_back(p); });
        Frames(1);  // the level's first update
    }

    // Puts the horde at `z` and lets the sampler see it.
    void MoveHordeTo(float z) {
        // With the start at 0 and the end at 100, progress is z / 100, so z = 96 gives 0.96. The
        // 0.12 s wait is longer than the 0.1 s sampling interval, which guarantees a sample at the
        // new position.
        unit->transform().SetPosition(Vec3(0, 0, z));
        Seconds(0.12);
    }
    void KillAll() {
        // Raises the event without dealing damage, so the enemies stay in place and the same one
        // can be reported again.
        for (Enemy* e : enemies) e->OnLooseAllHp.Raise(e);
    }
    void Win() { trigger->ObjectEntered(&unit->gameObject(), nullptr); }
    void Lose() { unit->OnAllInfestedsKilled.Raise(); }

    // These point into the latest build and are not owned; destroying the level's root leaves them
    // dangling until the next Build.
    Level* level = nullptr;
    Unit* unit = nullptr;
    TouchInput* input = nullptr;
    LevelEndTrigger* trigger = nullptr;
    std::vector<Enemy*> enemies;
    // Each pair holds the progress and the full kill money, before any scaling by distance. The
    // scaled amount shows up in added instead.
    std::vector<std::pair<float, int>> completed, losing;
    std::vector<float> samples, lastTry;
    std::vector<int> added;
};

TEST_F(LevelTest, AWinCountsAsTheWholeWayAddsItsMoneyUnsavedAndReportsAfterATenthOfASecond) {
    Build();
    EXPECT_FALSE(input->IsOff()) << "the level turns touch input on when it starts";
    KillAll();
    // 4 of 100 units left: the horde's collider touches the end trigger before its centre.
    MoveHordeTo(96);
    ASSERT_FALSE(samples.empty());
    EXPECT_NEAR(samples.back(), 0.96f, 1e-6f);

    Win();
    EXPECT_TRUE(input->IsOff());
    EXPECT_EQ(samples.back(), 1.0f) << "the bar fills at once";
    // The whole kill money for the whole way (not 35 x 0.96 = 33); added at once, not saved.
    EXPECT_EQ(added, std::vector<int>{35});
    EXPECT_EQ(ResourceHandler::GetResourceCount(ResourceType::Money), 35);
    EXPECT_FALSE(store->HasKey("DataValue Money"));

    Frames(5);  // 0.083 s
    EXPECT_TRUE(completed.empty()) << "the win is reported 0.1 s later";
    // Seven frames in all make 7 / 60 = 0.117 s, just past the delay.
    Frames(2);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].first, 1.0f);
    EXPECT_EQ(completed[0].second, 35);
    EXPECT_TRUE(losing.empty());
    // The sampler stopped with the win: no sample after it.
    const size_t count = samples.size();
    Seconds(0.5);
    EXPECT_EQ(samples.size(), count);
    EXPECT_FALSE(store->HasKey("DataValue lastTry_Level_1")) << "winning never writes the best try";
}

TEST_F(LevelTest, LossSavesTheBestTryReportsTheFunnelStepAndReportsAfterThreeQuarters) {
    LogCapture log;
    Build();
    // Only the enemy worth 20 falls, so the kill money is 20 and not 35.
    enemies[0]->OnLooseAllHp.Raise(enemies[0]);
    MoveHordeTo(45.67f);  // progress 0.4567

    Lose();
    EXPECT_TRUE(input->IsOff());
    ASSERT_TRUE(store->GetFloat("DataValue lastTry_Level_1").has_value());
    EXPECT_NEAR(*store->GetFloat("DataValue lastTry_Level_1"), 0.4567f, 1e-6f);
    // The funnel step carries the rounded 0.457, while the store keeps the unrounded 0.4567.
    EXPECT_TRUE(log.Contains("Analytics - Funnel: FailLevel_1On_0.457"));
    EXPECT_EQ(added, std::vector<int>{9});  // 20 x 0.4567 = 9.13

    Seconds(0.7);
    EXPECT_TRUE(losing.empty()) << "the loss is reported 0.75 s later";
    // 0.7 + 0.07 = 0.77 s, just past the 0.75 s delay.
    Seconds(0.07);
    ASSERT_EQ(losing.size(), 1u);
    EXPECT_NEAR(losing[0].first, 0.4567f, 1e-6f);
    // The report gives the whole kill money, 20, although only 9 was paid out for the distance.
    EXPECT_EQ(losing[0].second, 20);
    EXPECT_TRUE(completed.empty());
}

TEST_F(LevelTest, OnlyTheFirstEndingCounts) {
    struct Case {
        const char* name;
        std::vector<bool> endings;  // true: win, false: loss
        size_t wins, losses, funnelLines;
        int distanceMoney;
    };
    // A win pays the whole way (35), a loss the half covered (35 x 0.5).
    const Case cases[] = {
        {"trigger entered twice", {true, true}, 1, 0, 0, 35},
        {"horde dies after the win", {true, false}, 1, 0, 0, 35},
        {"win after the loss", {false, true}, 0, 1, 1, 17},
        {"dies twice", {false, false}, 0, 1, 1, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        completed.clear();
        losing.clear();
        added.clear();
        // Build appends, and the pointers from the previous case belong to a destroyed level;
        // KillAll would otherwise raise events on them.
        enemies.clear();
        Build(c.name);
        KillAll();
        MoveHordeTo(50);
        for (bool win : c.endings) {
            if (win)
                Win();
            else
                Lose();
            // Three frames are 0.05 s, shorter than both the 0.1 s win delay and the 0.75 s loss
            // delay, so the second ending arrives while the first is still waiting to be reported.
            Frames(3);
        }
        Seconds(1.0);
        EXPECT_EQ(completed.size(), c.wins);
        EXPECT_EQ(losing.size(), c.losses);
        // For a loss, 35 x 0.5 = 17.5 is cut to 17, not rounded up to 18.
        EXPECT_EQ(added, std::vector<int>{c.distanceMoney}) << "the distance money is added once";
        size_t funnel = 0;
        for (const std::string& line : log.lines())
            funnel += line.starts_with("Analytics - Funnel: Fail") ? 1 : 0;
        EXPECT_EQ(funnel, c.funnelLines);
        DestroyImmediate(&level->gameObject());
    }
}

TEST_F(LevelTest, NegativeProgressEarnsNoDistanceMoneyAndStillReports) {
    LogCapture log;
    Build();
    KillAll();
    // The end is now 150 units away instead of 100, and 1 - 150 / 100 = -0.5.
    MoveHordeTo(-50);  // farther from the end than at the start: progress -0.5
    ASSERT_FALSE(samples.empty());
    EXPECT_NEAR(samples.back(), -0.5f, 1e-6f) << "progress is not clamped";

    Lose();
    Seconds(0.8);
    // 35 x -0.5 would be a negative amount, so nothing is added at all, not even a zero. The kill
    // money in the report below stays at 35.
    EXPECT_TRUE(added.empty());
    EXPECT_FALSE(log.Contains("ArgumentOutOfRange_BadAddedValue"));
    EXPECT_EQ(ResourceHandler::GetResourceCount(ResourceType::Money), 0);
    ASSERT_EQ(losing.size(), 1u);
    EXPECT_NEAR(losing[0].first, -0.5f, 1e-6f);
    EXPECT_EQ(losing[0].second, 35);
    EXPECT_TRUE(log.Contains("Analytics - Funnel: FailLevel_1On_-0.5"));
}

TEST_F(LevelTest, AnEnemyThatLosesAllHpTwiceIsCountedOnce) {
    Build();
    enemies[0]->OnLooseAllHp.Raise(enemies[0]);
    enemies[0]->OnLooseAllHp.Raise(enemies[0]);
    // 20 and not 40: the repeat of the same enemy is ignored, while the second enemy still adds
    // its 15.
    EXPECT_EQ(level->MoneyForKills(), 20);
    enemies[1]->OnLooseAllHp.Raise(enemies[1]);
    EXPECT_EQ(level->MoneyForKills(), 35);
}

// A restart starts the new level while the old one still exists; the old level's people are not the new
// level's kills.
TEST_F(LevelTest, ANewLevelCountsOnlyItsOwnPeopleWhileTheOldLevelStillExists) {
    Build("Level_1");
    Level* old = level;
    // Copied before the clear, as these enemies stay alive with the old level and must still be
    // able to raise their events.
    const std::vector<Enemy*> oldEnemies = enemies;
    enemies.clear();
    Build("Level_1");
    ASSERT_NE(level, old);
    for (Enemy* e : oldEnemies) e->OnLooseAllHp.Raise(e);
    EXPECT_EQ(level->MoneyForKills(), 0);
    KillAll();
    EXPECT_EQ(level->MoneyForKills(), 35);
}

TEST_F(LevelTest, KillMoneyStopsAtTheLargestAmountInsteadOfWrappingAround) {
    Build();
    // Two kills worth INT_MAX each would overflow an int when summed, so the total has to stop at
    // the limit.
    for (Enemy* e : enemies) e->SetMoneyForEnemyElimination(INT_MAX);
    KillAll();
    EXPECT_EQ(level->MoneyForKills(), INT_MAX);
    MoveHordeTo(100);
    Win();
    Seconds(0.2);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].second, INT_MAX);
    ASSERT_FALSE(added.empty());
    // INT_MAX as a float rounds up to 2147483648, one more than an int can hold, so a bare
    // conversion back could come out negative.
    EXPECT_GT(added.back(), 0);
}

TEST_F(LevelTest, WithoutKillsTheLevelEarnsNothingForDistance) {
    Build();
    MoveHordeTo(90);
    Win();
    // A win without kills still adds one entry, of 0, unlike negative progress, which adds none.
    EXPECT_EQ(added, std::vector<int>{0});
    Seconds(0.2);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].second, 0);
}

TEST_F(LevelTest, ProgressIsSampledEveryTenthOfASecondFromTheStart) {
    Build();
    // Moved after Build's first frame, yet every sample below is 0.25, so that frame has taken no
    // sample at the origin.
    unit->transform().SetPosition(Vec3(0, 0, 25));
    Seconds(1.0);
    // About ten samples in a second, all of the same position.
    EXPECT_GE(samples.size(), 9u);
    // The range leaves room for one sample more or less, depending on how 0.1 s intervals fall on
    // whole frames.
    EXPECT_LE(samples.size(), 11u);
    for (float s : samples) EXPECT_NEAR(s, 0.25f, 1e-6f);
}

TEST_F(LevelTest, TheBestTryMarkerCarriesOverToTheNextAttemptOfTheSameLevel) {
    Build("Level_2");
    ASSERT_EQ(lastTry, std::vector<float>{0.0f}) << "a level never lost starts with a best try of 0";
    MoveHordeTo(60);
    Lose();
    Seconds(0.8);

    // A fresh level object of the same name reads what the lost one saved.
    Rebuild("Level_2");
    // A single entry shows that the level announces its best try once per start.
    ASSERT_EQ(lastTry.size(), 1u);
    EXPECT_NEAR(lastTry[0], 0.6f, 1e-6f);

    // A lower loss still overwrites it; a win leaves it.
    MoveHordeTo(20);
    Lose();
    Seconds(0.8);
    Rebuild("Level_2");
    ASSERT_EQ(lastTry.size(), 1u);
    EXPECT_NEAR(lastTry[0], 0.2f, 1e-6f);
    MoveHordeTo(95);
    Win();
    Seconds(0.2);
    EXPECT_NEAR(*store->GetFloat("DataValue lastTry_Level_2"), 0.2f, 1e-6f);

    // Another level keeps its own marker.
    Rebuild("Level_3");
    // The key contains the level's name, so the 0.2 saved for Level_2 does not reach Level_3.
    EXPECT_EQ(lastTry, std::vector<float>{0.0f});
}

// 0.0625 and 0.1875 are exact in binary and so are true ties: 62.5 thousandths go to the even 62,
// 187.5 to the even 188. Trailing zeros are dropped, so 0.5 is not written as 0.500.
TEST(LevelFunnelStep, ProgressIsRoundedToThreeDecimalsTiesToEven) {
    const std::pair<float, const char*> cases[] = {
        {0.4567f, "FailLevel_1On_0.457"}, {0.5f, "FailLevel_1On_0.5"},      {1.0f, "FailLevel_1On_1"},
        {0.0f, "FailLevel_1On_0"},        {0.0625f, "FailLevel_1On_0.062"}, {0.1875f, "FailLevel_1On_0.188"},
        {-0.25f, "FailLevel_1On_-0.25"},  {0.93f, "FailLevel_1On_0.93"},
    };
    for (const auto& [progress, expected] : cases) {
        SCOPED_TRACE(progress);
        EXPECT_EQ(Level::FailFunnelStep("Level_1", progress), expected);
    }
}

TEST(LevelDistanceMoney, KillMoneyScaledByProgressAndTruncatedTowardZero) {
    struct Case {
        float progress;
        int kills;
        int expected;
    };
    // 0.93 x 35 = 32.55 becomes 32. A NaN progress yields 0, and products outside the int range
    // stop at its limits: 1e9 x 1000 = 1e12 gives INT_MAX, its negative INT_MIN. Negative results
    // are kept here; it is the level that declines to add them.
    const Case cases[] = {
        {0.93f, 35, 32},       {0.5f, 35, 17},         {-0.1f, 20, -2},
        {1.0f, 0, 0},          {0.999f, 1000, 999},    {std::numeric_limits<float>::quiet_NaN(), 35, 0},
        {1e9f, 1000, INT_MAX}, {-1e9f, 1000, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.progress << " x " << c.kills);
        EXPECT_EQ(DistanceMoney(c.progress, c.kills), c.expected);
    }
}

}  // namespace
}  // namespace horde::testing
