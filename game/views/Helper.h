#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Sequence.h"

namespace horde {

class Camera;
class Transform;

// Shared helpers of the game: the cached waits every timed routine sleeps through, the cached main camera and
// a few small utilities.
class Helper {
public:
    Helper() = delete;

    // The scene's main camera, looked up again only when the cached one is gone; nullptr when there is none.
    static horde::Camera* Camera();

    // One wait object per exact duration in seconds (bit-exact: 0.3f and the next float up are two objects),
    // kept for the rest of the run so that `co_await Helper::GetWait(0.1f)` allocates nothing once warm. The
    // reference stays valid until the engine that made it is destroyed.
    static const WaitForSeconds& GetWait(float time);

    // True when an interface element lies under the mouse position (the last position of finger 0 too); false
    // without an event system.
    static bool IsPointerOverUI();

    // A pop: sets the local scale to `startScale`, grows it with `ease` over half of `duration` seconds
    // to 1.45 x `endScale` (1.45 x `startScale` when `endScale` is zero, so a pop-out still swells first),
    // settles on `endScale` over the other half, then calls `doOnComplete` if set. The sequence dies silently
    // with the transform.
    static Sequence PerformCuteScale(Vec3 startScale, Vec3 endScale, Transform& transformToScale,
                                     float duration, std::function<void()> doOnComplete, Ease ease);

    // A uniformly random point of the horizontal disc of `radius` world units around the target, at its
    // height.
    static Vec3 GetRandomPointOnPlane(const Transform& target, float radius);

    // Fisher-Yates from the end, drawing from the engine's random source; returns the same list.
    template <class T>
    static std::vector<T>& ShuffleList(std::vector<T>& list) {
        for (size_t n = list.size(); n >= 2; --n) {
            const size_t k = static_cast<size_t>(Random::Global().Range(0, static_cast<int>(n)));
            using std::swap;
            swap(list[k], list[n - 1]);
        }
        return list;
    }

    // Fire and forget: waits the whole seconds of `delay` in game time (the fraction is dropped, so 0.5 waits
    // nothing and calls at once), then calls `doAfterDelay` if it is set.
    static Task DelayForSeconds(float delay, std::function<void()> doAfterDelay);
};

}  // namespace horde
