/*
 * Turns per-frame finger states into script lines by comparing each frame with the one before.
 * Frames that change nothing are only counted, and FlushIdle writes that count ahead of the next
 * command, which keeps waits and commands in order.
 */
#include "app/ScriptRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace horde {
namespace {

constexpr float kScreenWidth = 1080, kScreenHeight = 1920;

// Enough digits that the replay reads back the very float the game saw.
std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string Point(const TouchSample& at) {
    return Number(at.x) + " " + Number(at.y);
}

}  // namespace

void ScriptRecorder::FlushIdle() {
    if (_idle == 0) return;
    _body += "frames " + std::to_string(_idle) + "\n";
    _idle = 0;
}

void ScriptRecorder::Frame(const std::optional<TouchSample>& finger) {
    ++_frames;
    std::optional<TouchSample> now;
    // Clamping comes before the comparison with `_last`, so a finger sliding from x 1100 to 1200
    // stays at 1080 and counts as idle.
    if (finger && finger->down)
        now = TouchSample{true, std::clamp(finger->x, 0.0f, kScreenWidth),
                          std::clamp(finger->y, 0.0f, kScreenHeight)};
    // A command takes up its own frame: touching at 5 5, holding two more frames, then lifting
    // gives "down 5 5", "frames 2", "up" for four frames.
    if (!now && !_last) {
        ++_idle;
    } else if (now && !_last) {
        FlushIdle();
        _body += "down " + Point(*now) + "\n";
    } else if (!now) {
        FlushIdle();
        _body += "up\n";
    } else if (now->x != _last->x || now->y != _last->y) {
        FlushIdle();
        _body += "move " + Point(*now) + "\n";
    } else {
        ++_idle;  // a held finger stays where it is through `frames`
    }
    _last = now;
}

std::string ScriptRecorder::Text(std::uint64_t seed) const {
    std::string text = "# recorded touches, " + std::to_string(_frames) +
                       " frames; replay with: horde --headless --seed " + std::to_string(seed) +
                       " --script THIS_FILE (on a copy of the preference store the run started from)\n";
    text += _body;
    // The pending count goes into the copy only, so recording can continue afterwards.
    if (_idle > 0) text += "frames " + std::to_string(_idle) + "\n";
    return text;
}

}  // namespace horde
