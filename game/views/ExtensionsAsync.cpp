/*
 * Moves or rescales a transform as a coroutine that adds a share of the duration to its progress
 * once a frame. The jump and the follow share one loop and differ only in the function that places
 * the object; rescaling has its own loop. Transforms are held as Refs between frames and resolved
 * again after each wait.
 */
#include "game/views/ExtensionsAsync.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace horde {

namespace {

// The reference returned is good only until the next suspension, since the object may be destroyed
// between frames. `role` just names it in the error.
Transform& Alive(const Ref<Transform>& transform, const char* role) {
    Transform* t = transform.Get();
    if (!t) throw std::runtime_error(std::string("the ") + role + " of a motion was destroyed mid-way");
    return *t;
}

// Shared by the jump and the follow: `place(start, end, t)` gives the position at clamped progress t.
template <class Place>
Task MoveOnto(Ref<Transform> moved, Ref<Transform> target, CancellationToken token, float duration,
              bool rotate, Place place) {
    // Keeps the division below finite: a duration of 0 becomes 0.1 s, about five steps at 0.02 s a
    // frame.
    duration = std::max(duration, ExtensionsAsync::kMinJumpDuration);
    float transition = 0.0f;
    const Vec3 startPosition = Alive(moved, "moved transform").position();
    const Quat startRotation = Alive(moved, "moved transform").rotation();
    while (transition < 1.0f) {
        if (token.IsCancellationRequested()) co_return;
        transition += Time::deltaTime() / duration;
        Transform& self = Alive(moved, "moved transform");
        Transform& goal = Alive(target, "target");
        // The last addition usually passes 1, and the clamp keeps that step from overshooting the
        // target.
        const float t = math::Clamp01(transition);
        self.SetPosition(place(startPosition, goal.position(), t));
        if (rotate) self.SetRotation(math::NormalizedLerp(startRotation, goal.rotation(), t));
        co_await NextFrame{};
    }
    // One frame has passed since the last step, so the target may have moved. It is resolved again
    // and its present position taken, which makes the landing exact.
    Transform& self = Alive(moved, "moved transform");
    Transform& goal = Alive(target, "target");
    self.SetPosition(goal.position());
    if (rotate) self.SetRotation(goal.rotation());
}

}  // namespace

Task ExtensionsAsync::JumpAsync(Transform& transform, Transform& target, CancellationToken token,
                                float height, float duration, bool rotate) {
    // A quadratic Bezier curve from the start through a point straight above the target down onto it.
    return MoveOnto(Ref<Transform>(&transform), Ref<Transform>(&target), std::move(token), duration, rotate,
                    [height](const Vec3& start, const Vec3& end, float t) {
                        // With start (0,0,0), end (4,0,0) and height 2 the control point is
                        // (4,2,0). At t = 0.5, a is (2,1,0), b is (4,1,0) and the result (3,1,0).
                        const Vec3 control = end + Vec3(0.0f, height, 0.0f);
                        const Vec3 a = start + (control - start) * t;
                        const Vec3 b = control + (end - control) * t;
                        return a + (b - a) * t;
                    });
}

Task ExtensionsAsync::FollowAsync(Transform& transform, Transform& target, CancellationToken token,
                                  float duration, bool rotate) {
    return MoveOnto(Ref<Transform>(&transform), Ref<Transform>(&target), std::move(token), duration, rotate,
                    [](const Vec3& start, const Vec3& end, float t) { return math::Lerp(start, end, t); });
}

Task ExtensionsAsync::RescaleAsync(Transform& transform, Vec3 from, Vec3 to, CancellationToken token,
                                   float duration, std::optional<AnimationCurve> curve) {
    // Read before the first suspension; only the Ref crosses frames.
    Ref<Transform> moved(&transform);
    // Written as a negation so that a NaN duration, which fails every comparison, is caught too.
    if (!(duration > 0.0f)) {
        // Dividing by it would give NaN or a progress that never grows: it means "at once".
        if (!token.IsCancellationRequested()) transform.SetLocalScale(to);
        co_return;
    }
    float progress = 0.0f;
    while (progress < 1.0f) {
        if (token.IsCancellationRequested()) co_return;
        progress += Time::deltaTime() / duration;
        // The curve's output replaces the progress, so the loop ends when that output reaches 1,
        // not when the duration has elapsed. Without a curve the last step clamps to 1 and lands
        // on `to`.
        if (curve) progress = curve->Evaluate(progress);
        Alive(moved, "moved transform").SetLocalScale(math::Lerp(from, to, math::Clamp01(progress)));
        co_await NextFrame{};
    }
}

}  // namespace horde
