/*
 * Each test starts the game headless as a separate process, plays it with a text script of taps,
 * drags and waits, and judges it by the JSON snapshots, log and stderr text left in the test's
 * folder. Run writes the script and launches the game. A line "snapshot NAME" in the script
 * becomes NAME.json, which the reading helpers parse, so they are useful only after the Run that
 * wrote it. The preferences store stays between Run calls of one test: a second Run is the
 * player's next session, unless the test deletes the store first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/RunGame.h"

namespace horde {
namespace {

using e2e::ReadFile;
using e2e::SpawnGame;

// The shipped game driven through its interface by a scenario script, on a store of its own.
class InterfaceScriptTest : public e2e::FolderTest {
protected:
    // The argument names the folder fixture; everything below reads and writes under its `dir`.
    InterfaceScriptTest() : FolderTest("horde-ui-e2e") {}

    // Runs the game with an argument vector (no shell) and a script, or the bot when `script` is empty;
    // returns its exit status.
    int Run(const std::string& script) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the game starts. A later Run overwrites it.
        std::ofstream(dir / "run.script") << script;
        std::vector<std::string> driver{"--script", (dir / "run.script").string()};
        // For an empty script the file is still written but not passed on; the bot plays for two
        // seconds instead.
        if (script.empty()) driver = {"--autoplay", "--seconds", "2"};
        // The seed is fixed, so two runs of the same script from equal stores can be compared; the
        // steering test relies on this when it presses where an earlier run showed the finger.
        std::vector<std::string> args{"--headless",
                                      "--seed",
                                      "1",
                                      "--prefs",
                                      (dir / "prefs.sqlite3").string(),
                                      "--log",
                                      (dir / "log.txt").string(),
                                      "--snapshot",
                                      (dir / "end.json").string()};
        args.insert(args.end(), driver.begin(), driver.end());
        return SpawnGame(args, {}, dir / "stderr.txt");
    }
    // Takes only the "windows" part of a snapshot. A file that is not JSON throws in parse, and a
    // missing key reads as null, so that get<bool>() on it throws; either way the test fails
    // rather than passing on a default.
    nlohmann::json Windows(const char* snapshot) {
        return nlohmann::json::parse(ReadFile(dir / (std::string(snapshot) + ".json")))["windows"];
    }
    // The whole snapshot, for checks outside the windows, such as the level's name or the unit's
    // anchor.
    nlohmann::json Snapshot(const std::string& name) {
        return nlohmann::json::parse(ReadFile(dir / (name + ".json")));
    }
    // The first level's hint for steering, as a snapshot reports it (null on a level without one).
    nlohmann::json SteerHand(const std::string& snapshot) {
        // A key that is absent also comes out as null here, so a test that expects null should
        // first check which level the snapshot shows.
        return Snapshot(snapshot)["tutorial"]["steer_hand"];
    }
    // The log's haptic lines, in order.
    std::vector<std::string> Haptics() {
        // Each line is cut to start at the marker, so whatever the log puts before it does not
        // affect a comparison.
        std::vector<std::string> lines;
        std::istringstream log(ReadFile(dir / "log.txt"));
        for (std::string line; std::getline(log, line);)
            if (auto at = line.find("Haptic: "); at != std::string::npos) lines.push_back(line.substr(at));
        return lines;
    }
};

// Walks one session through the policy pop-up, the tap-to-play button, the settings and a restart,
// with a snapshot after each stage. The waits give the windows time to finish their fades and
// scaling before the next snapshot or tap.
TEST_F(InterfaceScriptTest, AFreshInstallAcceptsThePoliciesTapsToPlayAndRestarts) {
    const int status =
        Run("wait 0.5\n"
            "snapshot asked\n"
            "tap button:policy_accept\n"
            "wait 0.5\n"
            "snapshot accepted\n"
            "tap button:tap_to_play\n"
            "wait 1.5\n"
            "snapshot playing\n"
            "tap button:settings\n"
            "wait 0.5\n"
            "snapshot settings\n"
            "tap button:settings_close\n"
            "wait 0.5\n"
            "tap button:restart\n"
            "wait 1\n"
            "snapshot restarted\n");
    // Stops here on a failed run, as the snapshots read below may not have been written; the
    // game's stderr then tells why.
    ASSERT_EQ(status, 0) << ReadFile(dir / "stderr.txt");

    nlohmann::json asked = Windows("asked");
    EXPECT_TRUE(asked["policy_popup"].get<bool>());
    EXPECT_FALSE(asked["policies_accepted"].get<bool>());
    EXPECT_TRUE(asked["game"].get<bool>()) << "the pop-up sits over the first level";

    nlohmann::json accepted = Windows("accepted");
    EXPECT_FALSE(accepted["policy_popup"].get<bool>());
    EXPECT_TRUE(accepted["policies_accepted"].get<bool>());
    EXPECT_EQ(accepted["game_window"]["level_text"], "LEVEL 1");
    EXPECT_TRUE(accepted["game_window"]["level_text_visible"].get<bool>());
    EXPECT_FALSE(accepted["victory"].get<bool>());
    EXPECT_FALSE(accepted["losing"].get<bool>());

    // Taken 1.5 seconds after the tap, when the button must have shrunk fully to scale 0 and the
    // level text gone, while the game window itself stays opaque and usable.
    nlohmann::json playing = Windows("playing");
    EXPECT_FALSE(playing["game_window"]["level_text_visible"].get<bool>()) << "faded after tap to play";
    EXPECT_EQ(playing["game_window"]["alpha"], 1.0);
    EXPECT_TRUE(playing["game_window"]["interactable"].get<bool>());
    EXPECT_FALSE(playing["game_window"]["tap_to_play"]["shown"].get<bool>()) << "tapped, it goes away";
    EXPECT_EQ(playing["game_window"]["tap_to_play"]["scale"], 0.0);

    EXPECT_TRUE(Windows("settings")["settings_open"].get<bool>());

    nlohmann::json restarted = Windows("restarted");
    EXPECT_TRUE(restarted["game"].get<bool>());
    EXPECT_FALSE(restarted["settings_open"].get<bool>());
    EXPECT_TRUE(restarted["game_window"]["level_text_visible"].get<bool>()) << "a new level shows its number";
    EXPECT_EQ(restarted["game_window"]["restart"]["scale"], 1.0);
    EXPECT_EQ(restarted["game_window"]["tap_to_play"]["scale"], 1.0) << "a new level offers it again";

    // One light pulse for each of the five taps and for each of the five coins that fly in with the
    // tutorial's first grant of 100, each in its own frame.
    EXPECT_EQ(Haptics(), std::vector<std::string>(10, "Haptic: LightImpact"));
    // The snapshot's own counter must agree with the log. Both are read before the next Run, which
    // is given the same log and end.json paths.
    EXPECT_EQ(nlohmann::json::parse(ReadFile(dir / "end.json"))["haptics_played"], 10);

    // The next launch asks nothing: the policy button is not on screen.
    ASSERT_EQ(Run("wait 0.5\nsnapshot second\n"), 0);
    // The acceptance came from the first Run's store, which this launch reopened.
    EXPECT_FALSE(Windows("second")["policy_popup"].get<bool>());
    // A tap on a button that is not on screen ends the run with status 2, and stderr names the
    // target. Any script that taps policy_accept therefore needs a store where the policies are
    // not yet accepted.
    EXPECT_EQ(Run("wait 0.5\ntap button:policy_accept\n"), 2);
    EXPECT_NE(ReadFile(dir / "stderr.txt").find("button:policy_accept"), std::string::npos);
}

// Leaves out the tap on tap_to_play and buys straight away: the button must be gone after the
// purchase and stay gone once the run starts, while the restart button keeps its full scale.
TEST_F(InterfaceScriptTest, GoingToTheBoardWithoutTappingToPlaySendsTheTapToPlayButtonAway) {
    const int status =
        Run("wait 0.5\n"
            "tap button:policy_accept\n"
            "wait 0.5\n"
            "snapshot merge\n"
            // The first level's tutorial lets the run start only after a buy, a merge and a second buy.
            "tap button:buy\n"
            "wait 0.5\n"
            "snapshot bought\n"
            "drag cell:2 cell:0\n"
            "wait 0.5\n"
            "tap button:buy\n"
            "wait 0.5\n"
            "tap button:start\n"
            "wait 1\n"
            "snapshot run\n");
    ASSERT_EQ(status, 0) << ReadFile(dir / "stderr.txt");
    EXPECT_TRUE(Windows("merge")["game_window"]["tap_to_play"]["shown"].get<bool>());
    EXPECT_FALSE(Windows("bought")["game_window"]["tap_to_play"]["shown"].get<bool>())
        << "it would cover the board";
    // Without members on the road the checks below could pass on the board, where the button is
    // already hidden.
    ASSERT_GT(nlohmann::json::parse(ReadFile(dir / "run.json"))["unit"]["members"].get<int>(), 0)
        << "the run has started";
    nlohmann::json run = Windows("run");
    EXPECT_TRUE(run["game"].get<bool>());
    EXPECT_FALSE(run["game_window"]["tap_to_play"]["shown"].get<bool>()) << "it would cover the run";
    EXPECT_EQ(run["game_window"]["tap_to_play"]["scale"], 0.0);
    EXPECT_EQ(run["game_window"]["restart"]["scale"], 1.0) << "only the tap-to-play button goes";
}

// A fresh install through the first level's board lessons, up to the press on start.
const char* const kFirstBoard =
    "wait 0.5\n"
    "tap button:policy_accept\n"
    "wait 0.5\n"
    "tap button:tap_to_play\n"
    "wait 0.3\n"
    "tap button:buy\n"
    "wait 0.5\n"
    "drag cell:2 cell:0\n"
    "wait 0.5\n"
    "tap button:buy\n"
    "wait 0.5\n"
    "snapshot board\n"
    "tap button:start\n";

// Plays the same opening twice. The first run finds out where the hint's finger is; the second
// presses there, drags forward, then goes on through a restart to the next level to see that the
// hint stays away.
TEST_F(InterfaceScriptTest, TheFirstRunShowsAHandDraggingOverTheRoadUntilThePlayerSteersThroughIt) {
    // Counted from the press on start, the snapshots fall at about 0.2, 1.0 and 1.4 seconds:
    // before the hand appears, then twice while it moves.
    const std::string watch =
        "wait 0.2\nsnapshot starting\nwait 0.8\nsnapshot hand_a\nwait 0.4\nsnapshot hand_b\n";
    ASSERT_EQ(Run(std::string(kFirstBoard) + watch), 0) << ReadFile(dir / "stderr.txt");
    EXPECT_FALSE(SteerHand("board")["visible"].get<bool>());
    EXPECT_FALSE(SteerHand("starting")["visible"].get<bool>()) << "it waits for the run's view";
    const nlohmann::json a = SteerHand("hand_a"), b = SteerHand("hand_b");
    EXPECT_TRUE(a["visible"].get<bool>());
    EXPECT_TRUE(b["visible"].get<bool>());
    // Position is x, y in screen pixels. The straight distance is measured, so movement in either
    // direction counts; over the 0.4 seconds between the snapshots it must exceed 20 pixels.
    const float x = b["position"][0].get<float>(), y = b["position"][1].get<float>();
    EXPECT_GT(std::hypot(x - a["position"][0].get<float>(), y - a["position"][1].get<float>()), 20.0f)
        << "the finger drags";
    for (const nlohmann::json& at : {a["position"], b["position"]}) {
        // The y axis grows upwards: the lower half is y below 960, and for the same reason the
        // drag further down adds 150 to y to go forward.
        EXPECT_TRUE(at[0] > 100 && at[0] < 980) << at << " across the road, inside the 1080-pixel screen";
        EXPECT_TRUE(at[1] > 100 && at[1] < 960) << at << " below the horde, in the screen's lower half";
    }

    // Again from a fresh store, now pressing where the finger was seen and dragging forward from there.
    std::filesystem::remove(dir / "prefs.sqlite3");
    // The store is removed first because a remembered acceptance would make the opening's policy
    // tap fail. The finger stays down for 20 frames after the move, so the steered snapshot is
    // taken in mid-drag.
    const std::string press = "down " + std::to_string(x) + " " + std::to_string(y) + "\nmove " +
                              std::to_string(x) + " " + std::to_string(y + 150) + "\nframes 20\n";
    ASSERT_EQ(Run(std::string(kFirstBoard) + watch + press +
                  "snapshot steered\n"
                  "up\n"
                  "tap button:restart\n"
                  "wait 1.5\n"
                  "tap button:start\n"
                  "wait 1.4\n"
                  "snapshot restarted\n"
                  "steer 0 1 20\n"
                  "wait 2\n"
                  "tap button:continue\n"
                  "wait 1.5\n"
                  "tap button:start\n"
                  "wait 1.4\n"
                  "snapshot second_level\n"),
              0)
        << ReadFile(dir / "stderr.txt");
    // The second run has overwritten hand_b.json, while b still holds the first run's values.
    // Equality proves that the finger was at x, y when the script pressed there.
    EXPECT_EQ(SteerHand("hand_b"), b) << "the same run up to there";
    EXPECT_FALSE(SteerHand("steered")["visible"].get<bool>()) << "gone within the drag";
    // Index 2 of the anchor is the distance along the road, compared with the last snapshot before
    // the press.
    EXPECT_GT(Snapshot("steered")["unit"]["anchor"][2].get<float>(),
              Snapshot("hand_b")["unit"]["anchor"][2].get<float>() + 0.5f)
        << "the press on the hand went to the joystick";
    EXPECT_FALSE(SteerHand("restarted")["visible"].get<bool>()) << "steered once, it does not come back";
    // Fixes the level first, so that the null below means a level without the hint and not a run
    // that never got there.
    ASSERT_EQ(Snapshot("second_level")["level"]["name"], "Level_2");
    EXPECT_TRUE(SteerHand("second_level").is_null());
}

// The first Run restarts without steering, so the hint must return. The second Run keeps the store
// and starts a new session on the same level, where it must not.
TEST_F(InterfaceScriptTest, ARestartBeforeSteeringShowsTheHandAgainButTheNextSessionDoesNot) {
    ASSERT_EQ(Run(std::string(kFirstBoard) + "wait 1.4\n"
                                             "tap button:restart\n"
                                             "wait 1.5\n"
                                             "tap button:start\n"
                                             "wait 1.4\n"
                                             "snapshot again\n"),
              0)
        << ReadFile(dir / "stderr.txt");
    EXPECT_TRUE(SteerHand("again")["visible"].get<bool>());
    ASSERT_EQ(Run("wait 0.5\ntap button:start\nwait 1.4\nsnapshot next_session\n"), 0)
        << ReadFile(dir / "stderr.txt");
    ASSERT_EQ(Snapshot("next_session")["level"]["name"], "Level_1");
    // The hand is hidden on the board as well, so the check below means something only once the
    // run is under way.
    ASSERT_GT(Snapshot("next_session")["unit"]["members"].get<int>(), 0) << "the run has started";
    EXPECT_FALSE(SteerHand("next_session")["visible"].get<bool>())
        << "the tutorial was done at the first start";
}

// The empty script selects the bot, which takes no named snapshots; the state is read from
// end.json, which the game writes through --snapshot.
TEST_F(InterfaceScriptTest, TheBotAcceptsThePoliciesThroughTheTouchScreen) {
    ASSERT_EQ(Run(""), 0) << ReadFile(dir / "stderr.txt");
    nlohmann::json windows = nlohmann::json::parse(ReadFile(dir / "end.json"))["windows"];
    EXPECT_TRUE(windows["policies_accepted"].get<bool>());
    EXPECT_FALSE(windows["policy_popup"].get<bool>());
    EXPECT_FALSE(Haptics().empty()) << "the tap went through a button";
}

}  // namespace
}  // namespace horde
