/*
 * Turns a stream of per-frame finger samples into touch phases and checks the result frame by
 * frame. The tracker keeps state between calls to Update, so samples must be fed in order, one per
 * frame, including the frames without a finger. The first test feeds samples by hand; the second
 * takes them from a ScriptPlayer running a parsed script, which covers the path from script text
 * to touch phases.
 */
#include <gtest/gtest.h>

#include "app/ScenarioScript.h"

namespace horde {
namespace {

using Sample = std::optional<TouchSample>;
using Tracked = std::optional<TrackedTouch>;

Sample Down(float x, float y) {
    return TouchSample{true, x, y};
}
Tracked At(ScriptTouchPhase phase, float x, float y) {
    return TrackedTouch{phase, x, y};
}

TEST(TouchPhaseTracker, PhasesFollowTheSamples) {
    // One tracker sees these rows in sequence, so what a row expects depends on the rows before
    // it. Inserting or moving a row can change the phases after it.
    const std::vector<std::pair<Sample, Tracked>> frames = {
        {std::nullopt, std::nullopt},
        {Down(1, 2), At(ScriptTouchPhase::Began, 1, 2)},
        {Down(1, 2), At(ScriptTouchPhase::Stationary, 1, 2)},
        {Down(3, 4), At(ScriptTouchPhase::Moved, 3, 4)},
        {Down(3, 5), At(ScriptTouchPhase::Moved, 3, 5)},
        // Lifted: ends where the finger last was.
        {std::nullopt, At(ScriptTouchPhase::Ended, 3, 5)},
        {std::nullopt, std::nullopt},
        // A sample with down == false is a lift too, at the last down position, not the sample's.
        {Down(5, 6), At(ScriptTouchPhase::Began, 5, 6)},
        {TouchSample{false, 9, 9}, At(ScriptTouchPhase::Ended, 5, 6)},
        {TouchSample{false, 9, 9}, std::nullopt},
        // Down again right after a lift begins a new touch.
        {Down(7, 8), At(ScriptTouchPhase::Began, 7, 8)},
    };
    TouchPhaseTracker tracker;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(tracker.Update(frames[i].first), frames[i].second);
    }
    // The last row left the finger down at (7, 8). Without the reset this same sample would be
    // Stationary, so Began shows that the old touch was forgotten.
    tracker.Reset();
    EXPECT_EQ(tracker.Update(Down(7, 8)), At(ScriptTouchPhase::Began, 7, 8));
}

TEST(TouchPhaseTracker, ScriptedGesturesBecomeWholeTouches) {
    auto parsed = ParseScenarioScript("drag cell:0 cell:1\ntap cell:1\ndown 5 5 / frames 1 / up", "s.txt");
    ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed));
    ScriptPlayer player(std::get<std::vector<ScriptCommand>>(parsed), "s.txt");
    const ScriptPlayer::Resolver resolve = [](const ScriptTarget& target) {
        // From (0, 0) to (120, 240) in 12 steps, the drag moves 10 by 20 pixels a frame, so no
        // step can pass for Stationary.
        return std::optional<ScriptPlayer::Point>(target.cell == 0 ? ScriptPlayer::Point{0, 0}
                                                                   : ScriptPlayer::Point{120, 240});
    };
    TouchPhaseTracker tracker;
    std::vector<ScriptTouchPhase> phases;
    std::optional<TrackedTouch> last;
    // The snapshot writer is left empty, as this script takes no snapshots.
    while (!player.Finished()) {
        if (auto touch = tracker.Update(player.Step(1.0f / 60.0f, resolve, {}))) {
            phases.push_back(touch->phase);
            last = touch;
        }
    }
    // The drag gives Began, 12 times Moved and Ended. The tap is Began and Ended with nothing
    // between. In the raw touch, "frames 1" holds the finger still for one more frame, which gives
    // the Stationary.
    std::vector<ScriptTouchPhase> expected = {ScriptTouchPhase::Began};
    expected.insert(expected.end(), 12, ScriptTouchPhase::Moved);
    expected.insert(expected.end(),
                    {ScriptTouchPhase::Ended, ScriptTouchPhase::Began, ScriptTouchPhase::Ended,
                     ScriptTouchPhase::Began, ScriptTouchPhase::Stationary, ScriptTouchPhase::Ended});
    EXPECT_EQ(phases, expected);
    EXPECT_EQ(last, At(ScriptTouchPhase::Ended, 5, 5));
}

}  // namespace
}  // namespace horde
