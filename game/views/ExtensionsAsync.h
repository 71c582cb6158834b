#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/AnimationCurve.h"

namespace horde {

class Transform;

// Awaitable motions of one transform, one step per frame (the first step runs inside the call). Nothing stops
// them when the moved object is disabled or pooled: only their end or their token does. A moved or target
// transform destroyed mid-way ends the motion with a failure held by the returned task (callers may ignore
// it).
class ExtensionsAsync {
public:
    ExtensionsAsync() = delete;

    // An arc from the current position onto the target's position, read afresh every step, through a control
    // point `height` world units above the target; lands exactly on the target. `duration` seconds, at least
    // 0.1. With `rotate`, turns from the start rotation towards the target's current rotation along the way.
    static Task JumpAsync(Transform& transform, Transform& target, CancellationToken token, float height,
                          float duration, bool rotate);

    // As JumpAsync along a straight line.
    static Task FollowAsync(Transform& transform, Transform& target, CancellationToken token, float duration,
                            bool rotate);

    // Blends the local scale from `from` to `to` over `duration` seconds. A set `curve` maps the progress
    // every step, and its result is the progress the next step adds to. Ends when the progress reaches 1,
    // without a final snap; a duration that is not above zero sets `to` at once.
    static Task RescaleAsync(Transform& transform, Vec3 from, Vec3 to, CancellationToken token,
                             float duration, std::optional<AnimationCurve> curve = std::nullopt);

    static constexpr float kMinJumpDuration = 0.1f;
};

}  // namespace horde
