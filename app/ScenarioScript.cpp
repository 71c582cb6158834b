/*
 * Turns scenario text into an ordered list of touch commands, then plays that list back as one
 * finger sample per frame. Loading reads the whole file into memory and hands it to the parser,
 * which feeds one LineReader line by line; the first bad command stops the parse and discards what
 * was collected. ScriptPlayer then walks the list, and each Step runs commands until one claims
 * the coming frame. Form and finger order are settled while parsing, so a target that cannot be
 * resolved is the one script error left for play time. TouchPhaseTracker works from successive
 * samples alone, so it has to be given the empty frames too.
 */
#include "app/ScenarioScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/ArgumentText.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace horde {
namespace {

// Both edges count as inside, so x = 1080 and y = 1920 are accepted. The error texts for down and
// move spell these limits out by hand and have to change with them.
constexpr float kScreenWidth = 1080.0f;   // design pixels
constexpr float kScreenHeight = 1920.0f;  // design pixels
constexpr std::size_t kMaxSnapshotName = 100;

// Letters are compared as ASCII ranges, so the result does not depend on the locale. Refusing a
// leading '.' rules out "." and "..", and '/' is not in the allowed set, so a name cannot form a
// path.
bool IsSnapshotName(std::string_view name) {
    if (name.empty() || name.size() > kMaxSnapshotName || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

// Built from the same list that Target searches, so the names offered in an error match the names
// accepted.
std::string ButtonList() {
    std::string list;
    for (std::string_view name : ScriptButtonNames()) {
        if (!list.empty()) list += ", ";
        list += name;
    }
    return list;
}

using Tokens = std::vector<std::string_view>;

// The tokens are views into `line` and are valid only while its text lives; commands that keep a
// name copy it into a string. Treating '\r' as blank lets files with CRLF line ends parse like
// those with LF.
Tokens Split(std::string_view line) {
    Tokens tokens;
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// Reads one script line's commands in order, keeping the raw finger across lines.
class LineReader {
public:
    // Keeps a view of the path and a reference to the list, so both must outlive the reader. One
    // reader has to serve the whole script, or a down on one line would be forgotten by the next.
    LineReader(std::string_view path, std::vector<ScriptCommand>& out) : _path(path), _out(out) {}

    // Returns the error line, or nullopt when every command of the line was read.
    std::optional<std::string> Read(int line, std::string_view text) {
        _line = line;
        if (auto hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
        const Tokens tokens = Split(text);
        std::size_t start = 0;
        // Runs one step past the last token so that the end of the line closes a command just as
        // "/" does. For "frames 2 / wait 1", i = 2 closes the first command and i = 5 the second.
        // Only a token that is exactly "/" separates: "frames 2/wait 1" stays one command and
        // fails.
        for (std::size_t i = 0; i <= tokens.size(); ++i) {
            if (i < tokens.size() && tokens[i] != "/") continue;
            if (tokens.empty()) return std::nullopt;
            // An empty stretch between separators: a trailing "/" leaves start equal to
            // tokens.size(), while a leading or doubled one is met at a "/" token.
            if (i == start)
                return Fail(i == tokens.size() ? "expected a command after '/'"
                                               : "expected a command before '/'");
            if (auto error = Command(Tokens(tokens.begin() + start, tokens.begin() + i))) return error;
            start = i + 1;
        }
        return std::nullopt;
    }

private:
    std::string Fail(const std::string& what) const {
        return PathForError(_path) + ":" + std::to_string(_line) + ": " + what;
    }

    // Needs at least one token, which Read has checked. Each branch tests the token count first,
    // then the finger state, then the arguments from left to right, and pushes last, so a refused
    // command adds nothing to the list.
    std::optional<std::string> Command(const Tokens& t) {
        const std::string_view verb = t[0];
        auto usage = [&](const char* form) -> std::optional<std::string> {
            return Fail(std::string(verb) + ": expected '" + form + "'");
        };
        // Commands that share a line through "/" get the same line number. The nullopt it returns
        // means "no error", so a branch can end with `return push(...)`.
        auto push = [&](ScriptAction action) -> std::optional<std::string> {
            _out.push_back(ScriptCommand{_line, std::move(action)});
            return std::nullopt;
        };

        if (verb == "wait") {
            if (t.size() != 2) return usage("wait SECONDS");
            auto seconds = ParseSeconds(t[1]);
            if (!seconds) return Fail("wait: expected seconds >= 0, got " + QuoteForError(t[1]));
            return push(ScriptWait{*seconds});
        }
        if (verb == "frames") {
            if (t.size() != 2) return usage("frames COUNT");
            auto count = ParseWhole<std::uint64_t>(t[1]);
            if (!count) return Fail("frames: expected a whole number >= 0, got " + QuoteForError(t[1]));
            return push(ScriptFrames{*count});
        }
        if (verb == "tap") {
            if (t.size() != 2) return usage("tap TARGET");
            if (auto error = FingerUp(verb)) return error;
            ScriptTap tap;
            if (auto error = Target(verb, t[1], tap.target)) return error;
            return push(std::move(tap));
        }
        if (verb == "drag") {
            if (t.size() != 3) return usage("drag FROM TO");
            if (auto error = FingerUp(verb)) return error;
            ScriptDrag drag;
            if (auto error = Target(verb, t[1], drag.from)) return error;
            if (auto error = Target(verb, t[2], drag.to)) return error;
            return push(std::move(drag));
        }
        if (verb == "steer") {
            if (t.size() != 4) return usage("steer X Y SECONDS");
            if (auto error = FingerUp(verb)) return error;
            auto x = ParseNumber(t[1]);
            if (!x) return Fail("steer: expected a direction x (a number), got " + QuoteForError(t[1]));
            auto y = ParseNumber(t[2]);
            if (!y) return Fail("steer: expected a direction y (a number), got " + QuoteForError(t[2]));
            // The direction is judged in float because that is how it is stored and played. For
            // example 3e38 3e38 fits as two floats, but its length of about 4.2e38 exceeds the
            // float range and becomes infinite, so it is refused.
            const auto fx = static_cast<float>(*x);
            const auto fy = static_cast<float>(*y);
            // Rounds to zero as a float too (1e-300), or overflows its length: no direction to normalise.
            if (!std::isfinite(std::hypot(fx, fy)) || std::hypot(fx, fy) == 0.0f)
                return Fail("steer: expected a direction other than 0 0, got " + QuoteForError(t[1]) + " " +
                            QuoteForError(t[2]));
            auto seconds = ParseSeconds(t[3]);
            if (!seconds) return Fail("steer: expected seconds >= 0 to hold, got " + QuoteForError(t[3]));
            return push(ScriptSteer{fx, fy, *seconds});
        }
        if (verb == "down" || verb == "move") {
            if (t.size() != 3) return usage(verb == "down" ? "down X Y" : "move X Y");
            if (verb == "down" && _downLine)
                return Fail("down: expected the finger up, but the down of line " +
                            std::to_string(*_downLine) + " has no up yet");
            if (verb == "move" && !_downLine) return Fail("move: expected a finger down first (down X Y)");
            auto x = ParseNumber(t[1]);
            if (!x || *x > kScreenWidth || *x < 0)
                return Fail(std::string(verb) + ": expected x from 0 to 1080 (pixels), got " +
                            QuoteForError(t[1]));
            auto y = ParseNumber(t[2]);
            if (!y || *y > kScreenHeight || *y < 0)
                return Fail(std::string(verb) + ": expected y from 0 to 1920 (pixels), got " +
                            QuoteForError(t[2]));
            if (verb == "down") {
                // Set only once both coordinates have passed, and remembered as a line number so
                // that a later clash can point back to this down. A script may end with the finger
                // still down; nothing checks for a final up.
                _downLine = _line;
                return push(ScriptDown{static_cast<float>(*x), static_cast<float>(*y)});
            }
            return push(ScriptMove{static_cast<float>(*x), static_cast<float>(*y)});
        }
        if (verb == "up") {
            if (t.size() != 1) return usage("up");
            if (!_downLine) return Fail("up: expected a finger down first (down X Y)");
            _downLine.reset();
            return push(ScriptUp{});
        }
        if (verb == "snapshot") {
            if (t.size() != 2) return usage("snapshot NAME");
            // The name becomes NAME.json beside the --snapshot file: nothing in it may leave that folder.
            if (!IsSnapshotName(t[1]))
                return Fail(
                    "snapshot: expected a name of letters, digits, '_', '-' and '.' (not first), at most 100 "
                    "long, "
                    "got " +
                    QuoteForError(t[1]));
            return push(ScriptSnapshot{std::string(t[1])});
        }
        return Fail("expected a command (wait, frames, tap, drag, steer, down, move, up, snapshot), got " +
                    QuoteForError(verb));
    }

    // Shared by tap, drag and steer, which make their own press and release and so cannot run
    // while a raw down is open.
    std::optional<std::string> FingerUp(std::string_view verb) const {
        if (!_downLine) return std::nullopt;
        return Fail(std::string(verb) + ": expected the finger up, but the down of line " +
                    std::to_string(*_downLine) + " has no up yet");
    }

    // Writes to `target` only on success. The substr calls with a length are fine on short text,
    // since substr shortens the count to what is there.
    std::optional<std::string> Target(std::string_view verb, std::string_view text,
                                      ScriptTarget& target) const {
        const std::string context = std::string(verb) + ": ";
        if (text.substr(0, 7) == "button:") {
            // Everything after the first "button:" is the name, so "button:rate_star:3" looks up
            // "rate_star:3". A bare "button:" gives an empty name, which is not in the list.
            const std::string_view name = text.substr(7);
            const auto& names = ScriptButtonNames();
            if (std::find(names.begin(), names.end(), name) == names.end())
                return Fail(context + "expected a button (" + ButtonList() + "), got " + QuoteForError(text));
            target.kind = ScriptTarget::Kind::Button;
            target.button = std::string(name);
            return std::nullopt;
        }
        if (text.substr(0, 5) == "cell:") {
            // No upper bound is checked here: whether the cell exists is left to the resolver at
            // play time.
            auto cell = ParseWhole<int>(text.substr(5));
            if (!cell)
                return Fail(context + "expected cell:N with N a whole number >= 0, got " +
                            QuoteForError(text));
            target.kind = ScriptTarget::Kind::Cell;
            target.cell = *cell;
            return std::nullopt;
        }
        return Fail(context + "expected a target button:NAME or cell:N, got " + QuoteForError(text));
    }

    std::string_view _path;
    std::vector<ScriptCommand>& _out;
    int _line = 0;
    // Line of the raw down still waiting for its up.
    std::optional<int> _downLine;
};

}  // namespace

// The reverse of LineReader::Target, used so that a play-time error names the target in script
// form.
std::string ScriptTarget::Text() const {
    if (kind == Kind::Cell) return "cell:" + std::to_string(cell);
    return "button:" + button;
}

// The views point at string literals and the vector is a function-local static, so the reference
// and the names stay valid until static objects are destroyed at exit.
const std::vector<std::string_view>& ScriptButtonNames() {
    static const std::vector<std::string_view> names = {
        "buy",           "start",          "tap_to_play",  "restart",        "continue",
        "lose_restart",  "settings",       "vibro",        "settings_close", "rate_star:1",
        "rate_star:2",   "rate_star:3",    "rate_star:4",  "rate_star:5",    "rate_close",
        "policy_accept", "policy_privacy", "policy_terms", "sound",
    };
    return names;
}

std::variant<std::vector<ScriptCommand>, ScriptError> ParseScenarioScript(std::string_view text,
                                                                          std::string_view path) {
    std::vector<ScriptCommand> commands;
    LineReader reader(path, commands);
    int line = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++line;
        if (auto error = reader.Read(line, text.substr(start, end - start)))
            return ScriptError{std::move(*error)};
        start = end + 1;
    }
    return commands;
}

std::variant<std::vector<ScriptCommand>, ScriptError> LoadScenarioScript(const std::string& path) {
    auto refuse = [&](const std::string& why) {
        return ScriptError{PathForError(path) + ": cannot read the script: " + why};
    };
    // Opened without waiting, so a FIFO with no writer does not hold the start; what it is is asked of the
    // open file itself, so nothing can be swapped in between the check and the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse("no such file or no permission");
    // Closes the descriptor on every return below, including the refusals.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return refuse("read error");
    if (S_ISDIR(info.st_mode)) return refuse("a folder");
    if (!S_ISREG(info.st_mode)) return refuse("not a regular file (a device, FIFO or socket)");
    if (info.st_size > kMaxScriptBytes)
        return refuse("larger than " + std::to_string(kMaxScriptBytes) + " bytes");
    // One byte more than the limit is asked for, so a file that grows after the check is still caught.
    std::string text(static_cast<size_t>(kMaxScriptBytes) + 1, '\0');
    // read may deliver less than asked, so it is repeated until the end of the file or a full
    // buffer. A call interrupted by a signal before any data arrived is simply tried again.
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse("read error");
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    // A file of exactly 1048576 bytes passes; the buffer holds 1048577, so filling it proves the
    // file is too large.
    if (done > static_cast<size_t>(kMaxScriptBytes))
        return refuse("larger than " + std::to_string(kMaxScriptBytes) + " bytes");
    // Cuts off the unused zero bytes, which the parser would otherwise take as part of the last
    // line.
    text.resize(done);
    return ParseScenarioScript(text, path);
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> commands, std::string scriptPath)
    : _commands(std::move(commands)), _scriptPath(std::move(scriptPath)) {}

std::optional<TouchSample> ScriptPlayer::Step(float dt, const Resolver& resolve,
                                              const SnapshotWriter& snapshot) {
    assert(std::isfinite(dt) && dt >= 0 && "ScriptPlayer::Step: pass the coming frame's dt, finite and >= 0");
    // With asserts compiled out, a bad dt counts as no time passing: the frame is still used, but
    // wait and steer make no progress, and NaN cannot get into _elapsed.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // Commands that take no frame finish inside this loop; the first one that takes the frame ends it.
    while (!Finished()) {
        // The test looks at the outer optional only: an engaged result ends the loop even when the
        // finger inside is empty. The loop terminates because every command that takes no frame
        // calls Next.
        if (FrameUse use = Play(_commands[_index], dt, resolve, snapshot)) return *use;
    }
    return std::nullopt;
}

// Clears the progress that all commands share; without this the next command would start partway
// through. _held is left alone on purpose, since a raw finger has to last across commands.
void ScriptPlayer::Next() {
    ++_index;
    _framesDone = 0;
    _elapsed = 0;
    _releasing = false;
}

// A miss sets _error, which makes Finished() true and stops the script at this command. An empty
// resolver counts as a miss when asserts are off.
std::optional<ScriptPlayer::Point> ScriptPlayer::Resolve(const ScriptCommand& command,
                                                         const ScriptTarget& target,
                                                         const Resolver& resolve) {
    assert(resolve && "ScriptPlayer::Step: pass a resolver for scripts with tap or drag");
    std::optional<Point> point = resolve ? resolve(target) : std::nullopt;
    if (!point)
        _error = PathForError(_scriptPath) + ":" + std::to_string(command.line) + ": " + target.Text() +
                 " is not on screen";
    return point;
}

// Two kinds of empty result must not be mixed up: std::nullopt says the command took no frame,
// while std::optional<TouchSample>{} says it took the frame with no finger down.
ScriptPlayer::FrameUse ScriptPlayer::Play(const ScriptCommand& command, float dt, const Resolver& resolve,
                                          const SnapshotWriter& snapshot) {
    const auto down = [](Point p) { return TouchSample{true, p[0], p[1]}; };
    const ScriptAction& action = command.action;

    if (const auto* wait = std::get_if<ScriptWait>(&action)) {
        // True only on the first visit and only for waits of at most the epsilon, since longer
        // ones are ended by the check after the addition.
        if (_elapsed >= wait->seconds - kTimeEpsilon) {
            Next();
            return std::nullopt;
        }
        _elapsed += dt;
        const std::optional<TouchSample> held = _held;
        // Ends the wait within its last frame, so the next command starts on the following one.
        // With dt = 0.02f, five frames add up to slightly under 0.1; without the epsilon "wait
        // 0.1" would take a sixth. Any overshoot is dropped, not carried into the next command.
        if (_elapsed >= wait->seconds - kTimeEpsilon) Next();
        return held;
    }
    if (const auto* frames = std::get_if<ScriptFrames>(&action)) {
        if (_framesDone >= frames->count) {
            Next();
            return std::nullopt;
        }
        const std::optional<TouchSample> held = _held;
        if (++_framesDone >= frames->count) Next();
        return held;
    }
    if (const auto* tap = std::get_if<ScriptTap>(&action)) {
        // The first visit presses, the second releases. The released frame is needed: without it a
        // press right after this one would reach TouchPhaseTracker as a move instead of Began.
        if (_framesDone == 0) {
            auto point = Resolve(command, tap->target, resolve);
            if (!point) return std::optional<TouchSample>{};
            _held.reset();
            ++_framesDone;
            return down(*point);
        }
        Next();
        return std::optional<TouchSample>{};
    }
    if (const auto* drag = std::get_if<ScriptDrag>(&action)) {
        if (_framesDone == 0) {
            // Both ends are resolved before the press, so a missing destination stops the script
            // without touching the screen. Cells that shift during the drag are not followed.
            auto from = Resolve(command, drag->from, resolve);
            if (!from) return std::optional<TouchSample>{};
            auto to = Resolve(command, drag->to, resolve);
            if (!to) return std::optional<TouchSample>{};
            _from = *from;
            _to = *to;
            _held.reset();
        }
        // _framesDone runs from 0 to 12 here, giving 13 down frames before the release. Dragging
        // from x = 100 to x = 220 moves 10 px a frame, so _framesDone = 3 gives t = 0.25 and x =
        // 130.
        if (_framesDone <= static_cast<std::uint64_t>(kDragMoveFrames)) {
            // std::lerp is exact at t = 1, so the last move frame lands on the target itself.
            const float t = static_cast<float>(_framesDone) / static_cast<float>(kDragMoveFrames);
            ++_framesDone;
            return down({std::lerp(_from[0], _to[0], t), std::lerp(_from[1], _to[1], t)});
        }
        Next();
        return std::optional<TouchSample>{};
    }
    if (const auto* steer = std::get_if<ScriptSteer>(&action)) {
        if (_releasing) {
            Next();
            return std::optional<TouchSample>{};
        }
        _held.reset();
        const float length = std::hypot(steer->x, steer->y);
        // Scales the direction to the full reach whatever its length. For "steer 3 4 1" the length
        // is 5 and reach is 30, a full push of (90, 120); at _framesDone = 3 the ramp is 0.5 and
        // the finger is at (585, 1020). The zero guard covers commands not built by the parser and
        // keeps the finger at the centre.
        const float reach = length > 0 ? kSteerReach / length : 0.0f;
        const float ramp = static_cast<float>(std::min<std::uint64_t>(_framesDone, kSteerRampFrames)) /
                           static_cast<float>(kSteerRampFrames);
        ++_framesDone;
        _elapsed += dt;
        // Checked after the frame is counted, so even "steer 0 1 0" presses for one frame, at the
        // centre, before its release. A short hold never reaches the full push: 0.05 s at 1/60 s
        // is three down frames, ending 50 px out.
        if (_elapsed >= steer->seconds - kTimeEpsilon) _releasing = true;
        return down({kCentreX + steer->x * reach * ramp, kCentreY + steer->y * reach * ramp});
    }
    if (const auto* press = std::get_if<ScriptDown>(&action)) {
        // Stored as well as returned, so that following wait and frames commands repeat the same
        // position.
        _held = TouchSample{true, press->x, press->y};
        Next();
        return _held;
    }
    if (const auto* move = std::get_if<ScriptMove>(&action)) {
        _held = TouchSample{true, move->x, move->y};
        Next();
        return _held;
    }
    if (std::holds_alternative<ScriptUp>(action)) {
        _held.reset();
        Next();
        return std::optional<TouchSample>{};
    }
    if (const auto* shot = std::get_if<ScriptSnapshot>(&action)) {
        assert(snapshot && "ScriptPlayer::Step: pass a snapshot writer for scripts with snapshot");
        // Runs inside Step, before the coming frame. A snapshot that ends the script therefore
        // needs one more Step after the previous command's last frame, and that Step returns no
        // finger.
        if (snapshot) snapshot(shot->name);
        Next();
        return std::nullopt;
    }
    assert(false && "ScriptPlayer::Play: handle every ScriptAction alternative");
    // With asserts off, an unhandled action is skipped; without Next, Step would loop on it
    // forever.
    Next();
    return std::nullopt;
}

std::optional<TrackedTouch> TouchPhaseTracker::Update(const std::optional<TouchSample>& sample) {
    const bool down = sample && sample->down;
    if (!down) {
        if (!_last) return std::nullopt;
        // The lifting frame carries no position of its own, so the last one is reused. Clearing
        // _last makes a second empty frame report nothing and the next press report Began.
        const TrackedTouch ended{ScriptTouchPhase::Ended, _last->x, _last->y};
        _last.reset();
        return ended;
    }
    ScriptTouchPhase phase = ScriptTouchPhase::Began;
    // Positions are compared exactly, which suits a held finger that repeats the same sample.
    // Samples (5,5), (5,5), (6,5), none, none give Began, Stationary, Moved, Ended at (6,5), then
    // nullopt.
    if (_last)
        phase = (_last->x == sample->x && _last->y == sample->y) ? ScriptTouchPhase::Stationary
                                                                 : ScriptTouchPhase::Moved;
    _last = sample;
    return TrackedTouch{phase, sample->x, sample->y};
}

}  // namespace horde
