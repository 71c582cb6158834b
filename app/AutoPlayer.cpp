#include "app/AutoPlayer.h"

#include <vector>

namespace horde {

namespace {
// In the order the bot prefers them when several are on screen.
const char* const kButtons[] = {"policy_accept", "rate_close", "continue",
                                "lose_restart",  "start",      "tap_to_play"};
constexpr float kCentreX = 540, kCentreY = 960;
// A steer is held this long before the bot looks at the buttons again (frames of 1/60 s).
constexpr int kSteerFrames = 60;
}  // namespace

std::optional<TouchSample> AutoPlayer::Step(const ScriptPlayer::Resolver& find) {
    switch (_phase) {
        case Phase::TapDown:
            _phase = Phase::TapUp;
            return std::nullopt;  // lift: the tap is a press and a release on the next frame
        case Phase::TapUp:
            // Steer a while before looking for buttons again, so a button that stays on screen is not
            // hammered.
            _phase = Phase::Steering;
            _steerFrames = 0;
            return TouchSample{true, kCentreX, kCentreY};
        case Phase::Steering:
            if (++_steerFrames < kSteerFrames) return TouchSample{true, kCentreX, kCentreY + 150};
            _phase = Phase::Idle;
            return std::nullopt;
        case Phase::Idle:
            break;
    }
    static const std::vector<ScriptTarget> targets = [] {
        std::vector<ScriptTarget> list;
        for (const char* name : kButtons) list.push_back({ScriptTarget::Kind::Button, name, 0});
        return list;
    }();
    for (const ScriptTarget& target : targets) {
        if (auto centre = find(target)) {
            _phase = Phase::TapDown;
            return TouchSample{true, (*centre)[0], (*centre)[1]};
        }
    }
    _phase = Phase::Steering;
    _steerFrames = 0;
    return TouchSample{true, kCentreX, kCentreY};
}

}  // namespace horde
