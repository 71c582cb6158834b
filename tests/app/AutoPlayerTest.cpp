#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "app/AutoPlayer.h"

namespace horde {
namespace {

// Buttons "on screen" for the bot, each at its own point.
ScriptPlayer::Resolver Screen(std::set<std::string> visible) {
    return [visible](const ScriptTarget& t) -> std::optional<ScriptPlayer::Point> {
        if (!visible.count(t.button)) return std::nullopt;
        return ScriptPlayer::Point{static_cast<float>(t.button.size()), 100.0f};
    };
}

TEST(AutoPlayerTest, TapsTheButtonThatMovesTheGameOnThenSteersBeforeLookingAgain) {
    AutoPlayer bot;
    auto find = Screen({"tap_to_play", "continue"});
    auto tap = bot.Step(find);
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->x, static_cast<float>(std::string("continue").size()));  // continue outranks tap to play
    EXPECT_FALSE(bot.Step(find));                                           // released on the next frame
    // Then it presses at the centre and steers ahead for a second instead of tapping again at once.
    auto press = bot.Step(find);
    ASSERT_TRUE(press);
    EXPECT_EQ(press->x, 540.0f);
    EXPECT_EQ(press->y, 960.0f);
    for (int i = 0; i < 59; ++i) {
        auto steer = bot.Step(find);
        ASSERT_TRUE(steer);
        EXPECT_EQ(steer->y, 1110.0f);
    }
    EXPECT_FALSE(bot.Step(find));  // lifts, and next looks at the buttons again
    auto again = bot.Step(find);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->y, 100.0f);
}

TEST(AutoPlayerTest, WithoutButtonsItKeepsSteeringStraightAhead) {
    AutoPlayer bot;
    auto none = Screen({});
    int down = 0;
    for (int i = 0; i < 600; ++i)
        if (auto s = bot.Step(none)) {
            ++down;
            EXPECT_EQ(s->x, 540.0f);
            EXPECT_GE(s->y, 960.0f);
        }
    EXPECT_GT(down, 580);  // only the short lifts between two steers
}

TEST(AutoPlayerTest, HoldsTheJoystickTheWayItsSightSaysAndLooksAgainAtItsPeriod) {
    AutoPlayer bot;
    auto none = Screen({});
    int looks = 0;
    std::array<float, 2> wanted{1, 0};
    AutoPlayer::Steerer steer = [&]() -> std::optional<std::array<float, 2>> {
        ++looks;
        return wanted;
    };
    auto press = bot.Step(none, {}, steer);
    ASSERT_TRUE(press);
    EXPECT_EQ(press->x, 540.0f);  // the joystick is pressed where it starts
    auto held = bot.Step(none, {}, steer);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->x, 540.0f + AutoPlayer::kSteerReach);
    EXPECT_EQ(held->y, 960.0f);
    wanted = {0, -1};
    for (int i = 1; i < AutoPlayer::kSteerLookFrames; ++i) {
        auto s = bot.Step(none, {}, steer);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->x, 540.0f + AutoPlayer::kSteerReach) << "between looks the finger stays";
    }
    auto turned = bot.Step(none, {}, steer);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->x, 540.0f);
    EXPECT_EQ(turned->y, 960.0f - AutoPlayer::kSteerReach);
    EXPECT_EQ(looks, 2);
    // No buttons on screen: the finger never lifts during the run.
    for (int i = 0; i < 300; ++i) EXPECT_TRUE(bot.Step(none, {}, steer));
}

// Merge cells at x = 100 * index, y = 500.
ScriptPlayer::Resolver BoardScreen(std::set<std::string> visible) {
    return [visible](const ScriptTarget& t) -> std::optional<ScriptPlayer::Point> {
        if (t.kind == ScriptTarget::Kind::Cell)
            return ScriptPlayer::Point{100.0f * static_cast<float>(t.cell), 500};
        if (!visible.count(t.button)) return std::nullopt;
        return ScriptPlayer::Point{static_cast<float>(t.button.size()), 100.0f};
    };
}

TEST(AutoPlayerTest, InTheMergePhaseItMergesThenBuysThenStartsWithoutSteeringBetween) {
    AutoPlayer bot;
    int merges = 1;
    AutoPlayer::MergeFinder merge = [&]() -> std::optional<AutoPlayer::MergeMove> {
        if (merges == 0) return std::nullopt;
        return AutoPlayer::MergeMove{2, 0};
    };
    auto find = BoardScreen({"buy", "start"});

    // The drag: down on cell 2, twelve frames to cell 0, then lifted.
    auto down = bot.Step(find, merge);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->x, 200.0f);
    for (int i = 1; i <= AutoPlayer::kDragMoveFrames; ++i) {
        auto s = bot.Step(find, merge);
        ASSERT_TRUE(s);
        EXPECT_NEAR(s->x, 200.0f - 200.0f * static_cast<float>(i) / AutoPlayer::kDragMoveFrames, 1e-3f);
    }
    EXPECT_FALSE(bot.Step(find, merge));
    merges = 0;  // the board merged them
    for (int i = 0; i < AutoPlayer::kPauseFrames; ++i) EXPECT_FALSE(bot.Step(find, merge));

    // Buy outranks start while it takes taps, and no steer follows it (a press would pick an infested up).
    auto buy = bot.Step(find, merge);
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->x, 3.0f);
    // Released, then the pause.
    for (int i = 0; i < 2 + AutoPlayer::kPauseFrames; ++i) EXPECT_FALSE(bot.Step(find, merge));

    auto noMoney = BoardScreen({"start"});
    auto start = bot.Step(noMoney, merge);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->x, 5.0f);
    EXPECT_FALSE(bot.Step(noMoney, merge));
    auto steer = bot.Step(noMoney, merge);
    ASSERT_TRUE(steer);
    EXPECT_EQ(steer->x, 540.0f);
}

// A board that keeps refusing the offered merge must not keep the bot from starting the level.
TEST(AutoPlayerTest, ARefusedMergeIsTriedABoundedNumberOfTimes) {
    AutoPlayer bot;
    AutoPlayer::MergeFinder merge = [] {
        return std::optional<AutoPlayer::MergeMove>(AutoPlayer::MergeMove{1, 0});
    };
    auto find = BoardScreen({"start"});
    bool started = false;
    for (int frame = 0; frame < 2000 && !started; ++frame)
        if (auto s = bot.Step(find, merge); s && s->y == 100.0f) started = true;
    EXPECT_TRUE(started);
}

}  // namespace
}  // namespace horde
