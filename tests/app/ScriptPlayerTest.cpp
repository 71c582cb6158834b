#include <gtest/gtest.h>

#include <map>

#include "app/ScenarioScript.h"

namespace horde {
namespace {

using Frame = std::optional<TouchSample>;
using Frames = std::vector<Frame>;

constexpr float kDt = 1.0f / 60.0f;

Frame D(float x, float y) {
    return TouchSample{true, x, y};
}
const Frame kNone = std::nullopt;

Frames Repeat(const Frame& frame, int count) {
    return Frames(static_cast<std::size_t>(count), frame);
}
Frames Join(std::initializer_list<Frames> parts) {
    Frames all;
    for (const Frames& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Where the test's screen has its targets; anything else is off screen.
const std::map<std::string, ScriptPlayer::Point> kScreen = {
    {"button:buy", {100, 200}},
    {"cell:2", {300, 400}},
    {"cell:0", {540, 700}},
    // a + (b - a) misses b by a float step on both axes for these two.
    {"cell:5", {14.84f, 22.21f}},
    {"cell:6", {121.089363f, 2.9193697f}},
};

struct Played {
    Frames frames;
    std::vector<std::pair<std::size_t, std::string>> snapshots;  // (index of the Step that wrote it, name)
    std::optional<std::string> error;
    int resolves = 0;
};

std::vector<ScriptCommand> Commands(std::string_view text) {
    auto parsed = ParseScenarioScript(text, "s.txt");
    if (auto* error = std::get_if<ScriptError>(&parsed)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<std::vector<ScriptCommand>>(parsed);
}

// Steps like the runner: once per frame while the script is not finished, and runs every frame stepped.
Played Play(
    std::string_view text,
    const std::function<float(std::size_t)>& dtOfFrame = [](std::size_t) { return kDt; }) {
    Played played;
    ScriptPlayer player(Commands(text), "s.txt");
    const ScriptPlayer::Resolver resolve =
        [&](const ScriptTarget& target) -> std::optional<ScriptPlayer::Point> {
        ++played.resolves;
        auto it = kScreen.find(target.Text());
        if (it == kScreen.end()) return std::nullopt;
        return it->second;
    };
    const ScriptPlayer::SnapshotWriter snapshot = [&](const std::string& name) {
        played.snapshots.emplace_back(played.frames.size(), name);
    };
    while (!player.Finished() && played.frames.size() < 100000)
        played.frames.push_back(player.Step(dtOfFrame(played.frames.size()), resolve, snapshot));
    played.error = player.Error();
    return played;
}

void ExpectFrames(const Frames& actual, const Frames& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        ASSERT_EQ(actual[i].has_value(), expected[i].has_value());
        if (!actual[i]) continue;
        EXPECT_TRUE(actual[i]->down);
        EXPECT_NEAR(actual[i]->x, expected[i]->x, 1e-3);
        EXPECT_NEAR(actual[i]->y, expected[i]->y, 1e-3);
    }
}

TEST(ScriptPlayer, FrameAccountingPerCommand) {
    // Steer from the centre (540, 960): 150 px along the unit direction, reached over 6 frames.
    Frames steerUp;
    for (int k = 0; k <= 6; ++k) steerUp.push_back(D(540, 960 + 25.0f * k));
    Frames steer34;  // direction (3, 4) is (0.6, 0.8): full offset (90, 120)
    for (int k = 0; k <= 6; ++k) steer34.push_back(D(540 + 15.0f * k, 960 + 20.0f * k));
    Frames drag;  // (300, 400) to (540, 700): (20, 25) px a frame
    for (int k = 0; k <= 12; ++k) drag.push_back(D(300 + 20.0f * k, 400 + 25.0f * k));

    struct Case {
        const char* script;
        Frames expected;
    };
    const std::vector<Case> cases = {
        {"tap button:buy", {D(100, 200), kNone}},
        {"tap button:buy / tap button:buy", {D(100, 200), kNone, D(100, 200), kNone}},
        {"frames 3", Repeat(kNone, 3)},
        {"wait 0.5", Repeat(kNone, 30)},
        {"wait 0.001", Repeat(kNone, 1)},
        {"wait 0.017", Repeat(kNone, 2)},
        // Commands without frames give the next command this frame.
        {"wait 0 / frames 0 / tap button:buy", {D(100, 200), kNone}},
        // Alone they still need one Step to be seen through; that frame has no finger.
        {"frames 0", {kNone}},
        {"drag cell:2 cell:0", Join({drag, {kNone}})},
        // 0.1 s is 6 down frames, so the release comes before the push is complete.
        {"steer 0 1 0.1", Join({Frames(steerUp.begin(), steerUp.begin() + 6), {kNone}})},
        {"steer 3 4 0.2", Join({steer34, Repeat(D(630, 1080), 5), {kNone}})},
        {"steer 1 0 0", {D(540, 960), kNone}},
        {"steer -2 0 0.05", {D(540, 960), D(515, 960), D(490, 960), kNone}},
        {"down 10 20 / frames 2 / move 30 40 / wait 0.05 / up",
         Join({Repeat(D(10, 20), 3), Repeat(D(30, 40), 4), {kNone}})},
        {"down 10 20 / up / tap button:buy", {D(10, 20), kNone, D(100, 200), kNone}},
        {"down 10 20 / up / frames 2", {D(10, 20), kNone, kNone, kNone}},
        {"tap button:buy / frames 2 / drag cell:2 cell:0",
         Join({{D(100, 200), kNone}, Repeat(kNone, 2), drag, {kNone}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Played played = Play(c.script);
        EXPECT_FALSE(played.error) << *played.error;
        ExpectFrames(played.frames, c.expected);
    }
}

TEST(ScriptPlayer, LongHoldsCountTheirFrames) {
    struct Case {
        const char* script;
        std::size_t downFrames;
        std::size_t totalFrames;
    };
    const std::vector<Case> cases = {
        {"steer 0 1 3.0", 180, 181},
        {"steer 0 1 0.5", 30, 31},
        {"wait 10", 0, 600},
        {"frames 1000", 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Played played = Play(c.script);
        EXPECT_EQ(played.frames.size(), c.totalFrames);
        std::size_t down = 0;
        for (const Frame& f : played.frames) down += f.has_value();
        EXPECT_EQ(down, c.downFrames);
    }
}

TEST(ScriptPlayer, DragEndsExactlyOnTheTarget) {
    const Played played = Play("drag cell:5 cell:6");
    ASSERT_EQ(played.frames.size(), 14u);
    EXPECT_EQ(played.frames[0], D(14.84f, 22.21f));
    EXPECT_EQ(played.frames[12], D(121.089363f, 2.9193697f));
    EXPECT_EQ(played.frames[13], kNone);
}

TEST(ScriptPlayer, WaitAddsUpTheFramesDt) {
    struct Case {
        const char* script;
        float dt;
        std::size_t frames;
    };
    const std::vector<Case> cases = {
        {"wait 0.05", 0.02f, 3},  // 0.02, 0.04, 0.06
        {"wait 0.04", 0.02f, 2},  // exactly two frames despite 0.02f being just below 0.02
        {"wait 0.5", 0.02f, 25},  // 25 float 0.02f fall 1e-8 s short of 0.5
        {"wait 100", 0.02f, 5000},    {"wait 60", 1.0f / 60.0f, 3600},
        {"steer 0 1 0.5", 0.02f, 26},  // 25 down frames, then the release
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " at dt " + std::to_string(c.dt));
        EXPECT_EQ(Play(c.script, [&](std::size_t) { return c.dt; }).frames.size(), c.frames);
    }
    // Uneven frames: 0.1 + 0.3 reaches 0.35 on the second frame.
    EXPECT_EQ(Play("wait 0.35", [](std::size_t i) { return i == 0 ? 0.1f : 0.3f; }).frames.size(), 2u);
}

TEST(ScriptPlayer, SnapshotsSeeEveryEarlierFramePlayedOut) {
    const Played played = Play("snapshot start\ntap button:buy\nsnapshot bought\nframes 2 / snapshot later");
    // Written inside the Step of frames 1, 3 and 5 (indices 0, 2, 4): before those frames run, after the
    // frames of the commands before them ran. The last snapshot ends the script with a frame of its own.
    const std::vector<std::pair<std::size_t, std::string>> expected = {
        {0, "start"}, {2, "bought"}, {4, "later"}};
    EXPECT_EQ(played.snapshots, expected);
    ExpectFrames(played.frames, {D(100, 200), kNone, kNone, kNone, kNone});
}

TEST(ScriptPlayer, TargetOffScreenStopsWithTheLine) {
    struct Case {
        const char* script;
        std::size_t frames;  // Steps taken, the failing one included
        std::string error;
    };
    const std::vector<Case> cases = {
        {"frames 2\n\ntap button:start\nframes 5", 3, "s.txt:3: button:start is not on screen"},
        {"drag cell:9 cell:0", 1, "s.txt:1: cell:9 is not on screen"},
        {"tap button:buy\ndrag cell:2 cell:7", 3, "s.txt:2: cell:7 is not on screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const Played played = Play(c.script);
        EXPECT_EQ(played.error, c.error);
        ASSERT_EQ(played.frames.size(), c.frames);
        EXPECT_EQ(played.frames.back(), kNone);
    }
}

TEST(ScriptPlayer, AfterAnErrorNothingMoreIsPlayed) {
    ScriptPlayer player(Commands("tap button:start\nsnapshot never\ntap button:buy"), "s.txt");
    int resolves = 0;
    int snapshots = 0;
    const ScriptPlayer::Resolver resolve = [&](const ScriptTarget&) -> std::optional<ScriptPlayer::Point> {
        ++resolves;
        return std::nullopt;
    };
    const ScriptPlayer::SnapshotWriter snapshot = [&](const std::string&) { ++snapshots; };
    EXPECT_EQ(player.Step(kDt, resolve, snapshot), kNone);
    EXPECT_TRUE(player.Finished());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(player.Step(kDt, resolve, snapshot), kNone);
    EXPECT_EQ(resolves, 1);
    EXPECT_EQ(snapshots, 0);
    EXPECT_EQ(player.Error(), "s.txt:1: button:start is not on screen");
}

TEST(ScriptPlayer, TargetsAreResolvedOncePerGesture) {
    // A drag of 14 frames asks for its two points once; the tap for its one.
    EXPECT_EQ(Play("drag cell:2 cell:0 / tap button:buy / steer 0 1 1 / down 5 5 / up").resolves, 3);
}

TEST(ScriptPlayer, FinishedRightAfterTheLastFrame) {
    ScriptPlayer player(Commands("tap button:buy"), "s.txt");
    const ScriptPlayer::Resolver resolve = [](const ScriptTarget&) {
        return std::optional<ScriptPlayer::Point>(ScriptPlayer::Point{1, 2});
    };
    const ScriptPlayer::SnapshotWriter snapshot = [](const std::string&) {};
    EXPECT_FALSE(player.Finished());
    EXPECT_EQ(player.Step(kDt, resolve, snapshot), D(1, 2));
    EXPECT_FALSE(player.Finished());
    EXPECT_EQ(player.Step(kDt, resolve, snapshot), kNone);
    EXPECT_TRUE(player.Finished());
    EXPECT_FALSE(player.Error());
    EXPECT_TRUE(ScriptPlayer({}, "empty.txt").Finished());
}

}  // namespace
}  // namespace horde
