#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace horde {

namespace {
// In the order the bot prefers them when several are on screen; merges come between the pop-ups and "buy".
const char* const kPopUpButtons[] = {"policy_accept", "rate_close", "continue", "lose_restart"};
const char* const kMergePhaseButton = "buy";
const char* const kOnwardButtons[] = {"start", "tap_to_play"};
constexpr float kCentreX = 540, kCentreY = 960;

std::optional<ScriptPlayer::Point> FindButton(const ScriptPlayer::Resolver& find, const char* name) {
    return find(ScriptTarget{ScriptTarget::Kind::Button, name, 0});
}
}  // namespace

bool AutoPlayer::SeesButton(const ScriptPlayer::Resolver& find) const {
    for (const char* name : kPopUpButtons)
        if (FindButton(find, name)) return true;
    if (FindButton(find, kMergePhaseButton)) return true;
    for (const char* name : kOnwardButtons)
        if (FindButton(find, name)) return true;
    return false;
}

std::array<float, 2> AutoPlayer::Aim(std::array<float, 2> direction) {
    if (_style.aimJitterDegrees <= 0) return direction;
    // A person's aim is off by a while, not by a new amount every tenth of a second (which would average
    // out): one error is kept for several looks.
    if (_jitterLooks++ % kJitterHoldLooks == 0) {
        // xorshift64: small, exact on every platform, and its own stream.
        _random ^= _random << 13;
        _random ^= _random >> 7;
        _random ^= _random << 17;
        const double unit = static_cast<double>(_random >> 11) / static_cast<double>(1ull << 53);
        _jitter = (unit * 2 - 1) * _style.aimJitterDegrees * 3.14159265358979 / 180;
    }
    const double angle = _jitter;
    const double c = std::cos(angle), s = std::sin(angle);
    return {static_cast<float>(direction[0] * c - direction[1] * s),
            static_cast<float>(direction[0] * s + direction[1] * c)};
}

TouchSample AutoPlayer::SteerSample(const Steerer& steer) {
    if (_style.steer && steer && (_steerFrames - 1) % kSteerLookFrames == 0) {
        const auto direction = steer();
        const std::array<float, 2> seen = Aim(direction ? *direction : std::array<float, 2>{0, 1});
        // The finger turns to what was seen `reactionFrames` ago: looks are kSteerLookFrames apart.
        const int delay = std::min<int>(_style.reactionFrames / kSteerLookFrames, _seen.size() - 1);
        if (delay == 0) {
            _steerDirection = seen;
        } else {
            if (_seenCount == static_cast<int>(_seen.size())) {
                std::copy(_seen.begin() + 1, _seen.end(), _seen.begin());
                --_seenCount;
            }
            _seen[_seenCount++] = seen;
            if (_seenCount > delay) {
                _steerDirection = _seen[0];
                std::copy(_seen.begin() + 1, _seen.begin() + _seenCount, _seen.begin());
                --_seenCount;
            }
        }
    }
    return TouchSample{true, kCentreX + kSteerReach * _steerDirection[0],
                       kCentreY + kSteerReach * _steerDirection[1]};
}

std::optional<TouchSample> AutoPlayer::StartDrag(const ScriptPlayer::Resolver& find,
                                                 const MergeFinder& merge) {
    // Once the limit is reached no drag starts, and Step goes on to the buy button.
    if (!merge || _mergeDrags >= kMaxMergeDrags) return std::nullopt;
    const std::optional<MergeMove> move = merge();
    if (!move) return std::nullopt;
    auto from = find(ScriptTarget{ScriptTarget::Kind::Cell, "", move->from});
    auto to = find(ScriptTarget{ScriptTarget::Kind::Cell, "", move->to});
    // A move whose cells cannot both be found on screen starts nothing and does not use up a drag.
    if (!from || !to) return std::nullopt;
    ++_mergeDrags;
    _dragFrom = *from;
    _dragTo = *to;
    _dragFrame = 0;
    _phase = Phase::Dragging;
    return TouchSample{true, _dragFrom[0], _dragFrom[1]};
}

std::optional<TouchSample> AutoPlayer::Step(const ScriptPlayer::Resolver& find, const MergeFinder& merge,
                                            const Steerer& steer) {
    switch (_phase) {
        case Phase::TapDown:
            _phase = Phase::TapUp;
            return std::nullopt;  // lift: the tap is a press and a release on the next frame
        case Phase::TapUp:
            if (!_steerAfterTap) {
                _phase = Phase::Pausing;
                _pauseFrames = 0;
                return std::nullopt;
            }
            // Steer a while before looking for buttons again, so a button that stays on screen is not
            // hammered.
            _phase = Phase::Steering;
            _steerFrames = 0;
            return TouchSample{true, kCentreX, kCentreY};
        case Phase::Steering:
            // The finger stays down while the run goes on; it lifts only for a button that wants a tap.
            if (++_steerFrames % kButtonLookFrames != 0 || !SeesButton(find)) return SteerSample(steer);
            _phase = Phase::Idle;
            return std::nullopt;
        case Phase::Dragging:
            if (++_dragFrame <= kDragMoveFrames) {
                const float t = static_cast<float>(_dragFrame) / static_cast<float>(kDragMoveFrames);
                return TouchSample{true, std::lerp(_dragFrom[0], _dragTo[0], t),
                                   std::lerp(_dragFrom[1], _dragTo[1], t)};
            }
            _phase = Phase::Pausing;
            _pauseFrames = 0;
            return std::nullopt;
        case Phase::Pausing:
            if (++_pauseFrames < kPauseFrames) return std::nullopt;
            _phase = Phase::Idle;
            return std::nullopt;
        case Phase::Idle:
            break;
    }
    auto tap = [this](const ScriptPlayer::Point& centre, bool steerAfter) {
        _phase = Phase::TapDown;
        _steerAfterTap = steerAfter;
        return TouchSample{true, centre[0], centre[1]};
    };
    for (const char* name : kPopUpButtons)
        if (auto centre = FindButton(find, name)) return tap(*centre, true);
    if (auto drag = StartDrag(find, merge)) return drag;
    if (auto centre = FindButton(find, kMergePhaseButton)) return tap(*centre, false);
    for (const char* name : kOnwardButtons) {
        if (auto centre = FindButton(find, name)) {
            if (std::string_view(name) == "start") {
                _mergeDrags = 0;
                _seenCount = 0;  // what was seen on the last level is no guide to this one
            }
            return tap(*centre, true);
        }
    }
    _phase = Phase::Steering;
    _steerFrames = 0;
    return TouchSample{true, kCentreX, kCentreY};
}

}  // namespace horde
