#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace horde {

// Scenario scripts drive the touch screen of a run, one command a line:
//
//   wait 1.5              let 1.5 s of game time pass
//   frames 10             let 10 frames pass
//   tap button:buy        press on the button's centre, release the next frame
//   drag cell:2 cell:0    press over merge cell 2, slide to cell 0, release
//   steer 0 1 3.0         joystick: press at the screen centre, push 150 px toward (0, 1), hold 3 s, release
//   down 540 960          raw touch in design pixels: press ...
//   move 600 900          ... slide ...
//   up                    ... lift
//   snapshot NAME         write the state snapshot now, to NAME.json next to the --snapshot file
//
// `#` starts a comment anywhere on a line; blank lines are ignored; several commands may share a line when
// separated by " / ". Screen points are design pixels (1080 x 1920, origin bottom left).

// Something on screen a command presses on. Whether it is on screen is known only while the game runs.
struct ScriptTarget {
    enum class Kind { Button, Cell };
    Kind kind = Kind::Button;
    std::string button;  // Button: one of ScriptButtonNames(), e.g. "buy" or "rate_star:3"
    int cell = 0;        // Cell: merge cell index, >= 0

    // As written in a script: "button:buy", "cell:2".
    std::string Text() const;
    bool operator==(const ScriptTarget&) const = default;
};

// The button names a script may use after "button:".
const std::vector<std::string_view>& ScriptButtonNames();

struct ScriptWait {
    double seconds = 0;  // >= 0, game seconds
    bool operator==(const ScriptWait&) const = default;
};
struct ScriptFrames {
    std::uint64_t count = 0;
    bool operator==(const ScriptFrames&) const = default;
};
struct ScriptTap {
    ScriptTarget target;
    bool operator==(const ScriptTap&) const = default;
};
struct ScriptDrag {
    ScriptTarget from, to;
    bool operator==(const ScriptDrag&) const = default;
};
struct ScriptSteer {
    float x = 0, y = 0;  // direction as written (not normalised; never 0 0 from the parser)
    double seconds = 0;  // how long the finger stays down, >= 0
    bool operator==(const ScriptSteer&) const = default;
};
struct ScriptDown {
    float x = 0, y = 0;  // design pixels, inside the screen
    bool operator==(const ScriptDown&) const = default;
};
struct ScriptMove {
    float x = 0, y = 0;  // design pixels, inside the screen
    bool operator==(const ScriptMove&) const = default;
};
struct ScriptUp {
    bool operator==(const ScriptUp&) const = default;
};
struct ScriptSnapshot {
    std::string name;  // a plain file name without extension: letters, digits, '_', '-', '.'; no leading '.'
    bool operator==(const ScriptSnapshot&) const = default;
};

using ScriptAction = std::variant<ScriptWait, ScriptFrames, ScriptTap, ScriptDrag, ScriptSteer, ScriptDown,
                                  ScriptMove, ScriptUp, ScriptSnapshot>;

struct ScriptCommand {
    int line = 0;  // 1-based line of the script, for run-time errors
    ScriptAction action;
    bool operator==(const ScriptCommand&) const = default;
};

// One line, "PATH:LINE: <what was expected>" (or "PATH: <why it cannot be read>").
struct ScriptError {
    std::string message;
};

// Parses a whole script; `path` only labels errors. Besides each command's own form, the raw finger is
// checked in order: move and up need a finger put down by down, and down, tap, drag and steer need it lifted.
std::variant<std::vector<ScriptCommand>, ScriptError> ParseScenarioScript(std::string_view text,
                                                                          std::string_view path);
// The largest script file read, in bytes: far beyond any hand-written scenario.
inline constexpr long long kMaxScriptBytes = 1 << 20;
// Reads and parses the script file at `path`: a regular file of at most kMaxScriptBytes. A device or FIFO
// (/dev/zero, a pipe nobody writes) is refused at once instead of being read without end or waited on.
std::variant<std::vector<ScriptCommand>, ScriptError> LoadScenarioScript(const std::string& path);

// One frame's finger, in design pixels (1080 x 1920, origin bottom left).
struct TouchSample {
    bool down = false;
    float x = 0, y = 0;
    bool operator==(const TouchSample&) const = default;
};

// Plays parsed commands as touches, one frame at a time, without knowing the engine.
//
// Frame accounting. Step is called once before each frame and returns that frame's finger (nullopt: none
// down; every sample returned has down == true). Commands that take no frame (snapshot, wait 0, frames 0) run
// inside the Step of the frame that follows the previous command's last frame, so a snapshot sees the state
// after every earlier command has been played out. Frames per command, with P a resolved target point:
//
//   wait S        frames pass until their dt add up to S (within 1e-4 s): 0.5 s at 1/60 s is 30 frames
//   frames N      N frames
//   tap T         2 frames: down at P(T); released
//   drag A B      14 frames: down at P(A); 12 frames stepping linearly to P(B), the 12th exactly at P(B);
//   released steer x y S   down at the centre C = (540, 960) on the first frame; the k-th frame after it is
//   at
//                 C + 150 px * normalize(x, y) * min(k, 6) / 6; the finger stays down until the down frames'
//                 dt add up to S (at least one down frame), then one released frame: S = 3 at 1/60 s is 180
//                 down frames and a release
//   down X Y      1 frame down at (X, Y); the finger then stays there
//   move X Y      1 frame down at (X, Y); the finger then stays there
//   up            1 frame released
//   snapshot N    no frame: calls the snapshot callback with N
//
// During wait and frames the raw finger of down/move stays where it is; otherwise no finger is down between
// commands. Targets are resolved once, on the command's first frame; a target the resolver does not find ends
// the script with "PATH:LINE: button:buy is not on screen". Finished() turns true right after the Step that
// returned the last command's last frame (run that frame), or after an error; Step then returns nullopt.
class ScriptPlayer {
public:
    using Point = std::array<float, 2>;
    using Resolver = std::function<std::optional<Point>(const ScriptTarget&)>;
    using SnapshotWriter = std::function<void(const std::string& name)>;

    static constexpr float kCentreX = 540.0f;
    static constexpr float kCentreY = 960.0f;
    static constexpr float kSteerReach = 150.0f;  // design pixels
    static constexpr int kSteerRampFrames = 6;
    static constexpr int kDragMoveFrames = 12;
    static constexpr double kTimeEpsilon = 1e-4;  // seconds; absorbs float dt rounding, far below any frame

    explicit ScriptPlayer(std::vector<ScriptCommand> commands, std::string scriptPath);

    // `dt` is the coming frame's game time in seconds (1/60 headless).
    std::optional<TouchSample> Step(float dt, const Resolver& resolve, const SnapshotWriter& snapshot);

    bool Finished() const { return _error.has_value() || _index >= _commands.size(); }
    const std::optional<std::string>& Error() const { return _error; }

private:
    // What a command did with the coming frame: nullopt when it took none (finished without it).
    using FrameUse = std::optional<std::optional<TouchSample>>;

    FrameUse Play(const ScriptCommand& command, float dt, const Resolver& resolve,
                  const SnapshotWriter& snapshot);
    std::optional<Point> Resolve(const ScriptCommand& command, const ScriptTarget& target,
                                 const Resolver& resolve);
    void Next();

    std::vector<ScriptCommand> _commands;
    std::string _scriptPath;
    std::size_t _index = 0;
    // Progress of the current command: frames it has produced, their dt summed, and its resolved points.
    std::uint64_t _framesDone = 0;
    double _elapsed = 0;
    bool _releasing = false;
    Point _from{};
    Point _to{};
    // The raw finger left by down/move, kept through wait and frames.
    std::optional<TouchSample> _held;
    std::optional<std::string> _error;
};

enum class ScriptTouchPhase { Began, Moved, Stationary, Ended };

struct TrackedTouch {
    ScriptTouchPhase phase = ScriptTouchPhase::Began;
    float x = 0, y = 0;
    bool operator==(const TrackedTouch&) const = default;
};

// Turns one finger sample a frame into touch phases: Began on the first frame down, Moved or Stationary while
// it stays down (position changed or not), Ended on the first frame without it, at the last position it was
// down.
class TouchPhaseTracker {
public:
    // `sample` nullopt or with down == false: no finger this frame. Returns nullopt when no finger is down
    // and none was lifted.
    std::optional<TrackedTouch> Update(const std::optional<TouchSample>& sample);
    void Reset() { _last.reset(); }

private:
    std::optional<TouchSample> _last;
};

}  // namespace horde
