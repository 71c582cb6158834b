#include <gtest/gtest.h>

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

}  // namespace
}  // namespace horde
