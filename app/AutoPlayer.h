#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/ScenarioScript.h"

namespace horde {

// The bot of --autoplay: presses whatever button moves the game on (start, tap to play, continue, restart);
// in the merge phase it first merges what it can and buys while the buy button takes its tap; otherwise it
// holds the joystick, turned the way `steer` says (straight ahead, toward the finish line, without one). It
// plays through the touch screen only, like a player.
class AutoPlayer {
public:
    // How the bot plays, for balancing: the default is the bot at its best. A person is slower to react and
    // less exact; a careless one does not steer at all.
    struct Style {
        // Follow the steerer; false holds the joystick straight ahead.
        bool steer = true;
        // Frames between seeing where to go and turning the finger that way (0: at once).
        int reactionFrames = 0;
        // The finger is off by up to this many degrees either way, a new error every few looks.
        float aimJitterDegrees = 0;
        // Seed of the jitter; the same seed plays the same level the same way.
        std::uint64_t seed = 1;
    };
    // A merge the board offers now, as a player would see it: drag merge cell `from` onto cell `to`.
    struct MergeMove {
        int from = 0;
        int to = 0;
    };
    using MergeFinder = std::function<std::optional<MergeMove>()>;
    // The joystick direction to hold (screen axes, y up), or nullopt for straight ahead.
    using Steerer = std::function<std::optional<std::array<float, 2>>()>;

    // Drags per merge phase at most, so a board that keeps refusing cannot hold the bot for ever.
    static constexpr int kMaxMergeDrags = 16;
    static constexpr int kDragMoveFrames = 12;
    // Frames without a finger after a merge-phase gesture, before the bot looks again.
    static constexpr int kPauseFrames = 10;
    // While steering the bot looks where to go this often, and for buttons this often (frames).
    static constexpr int kSteerLookFrames = 6;
    static constexpr int kButtonLookFrames = 60;
    // How far from where it pressed the finger holds the joystick (pixels; past the joystick's reach).
    static constexpr float kSteerReach = 150;

    AutoPlayer() = default;
    explicit AutoPlayer(const Style& style) : _style(style), _random(style.seed) {}

    // One frame's finger, or nullopt for no finger down. `find` returns the screen centre of a named button
    // that a tap would click now, or of a merge cell; `merge` (optional) the merge to make now.
    std::optional<TouchSample> Step(const ScriptPlayer::Resolver& find, const MergeFinder& merge = {},
                                    const Steerer& steer = {});

private:
    enum class Phase { Idle, TapDown, TapUp, Steering, Dragging, Pausing };
    bool SeesButton(const ScriptPlayer::Resolver& find) const;
    TouchSample SteerSample(const Steerer& steer);
    std::optional<TouchSample> StartDrag(const ScriptPlayer::Resolver& find, const MergeFinder& merge);

    std::array<float, 2> Aim(std::array<float, 2> direction);

    Style _style;
    // The jitter's own generator: the game's random draws must not depend on how the bot plays.
    std::uint64_t _random = 1;
    static constexpr int kJitterHoldLooks = 8;
    int _jitterLooks = 0;
    double _jitter = 0;
    // Directions seen but not yet acted on, oldest first, for the reaction delay.
    std::array<std::array<float, 2>, 64> _seen{};
    int _seenCount = 0;
    Phase _phase = Phase::Idle;
    TouchSample _tap{};
    int _steerFrames = 0;
    std::array<float, 2> _steerDirection{0, 1};
    // After the tap: steer (a button that moves the game on) or only pause (a merge-phase button).
    bool _steerAfterTap = true;
    ScriptPlayer::Point _dragFrom{}, _dragTo{};
    int _dragFrame = 0;
    int _pauseFrames = 0;
    int _mergeDrags = 0;
};

}  // namespace horde
