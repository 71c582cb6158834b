#include "game/views/Helper.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/StdCompat.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"

namespace horde {

namespace {

// The helpers' caches for one engine's run. The session outlives the engine's routines, which copy the
// duration when they start waiting anyway, so dropping the waits cannot strand a sleeper.
struct HelperState {
    // Keyed by the float's bits: exact comparison, and a NaN duration maps to one entry instead of a new one
    // per call.
    std::unordered_map<uint32_t, WaitForSeconds> waits;
    // Scratch list of IsPointerOverUI, kept so the test allocates only while the list grows.
    std::vector<RaycastResult> raycastScratch;
    // Kept as a Ref: a destroyed camera reads as empty and is looked up again.
    Ref<horde::Camera> camera;
};

HelperState& State() {
    return Session::Current().Get<HelperState>();
}

}  // namespace

horde::Camera* Helper::Camera() {
    Ref<horde::Camera>& cached = State().camera;
    if (!cached) cached = horde::Camera::main();
    return cached.Get();
}

const WaitForSeconds& Helper::GetWait(float time) {
    auto& waits = State().waits;
    const uint32_t key = std::bit_cast<uint32_t>(time);
    auto it = waits.find(key);
    if (it == waits.end()) it = waits.emplace(key, WaitForSeconds(time)).first;
    return it->second;
}

bool Helper::IsPointerOverUI() {
    EventSystem* events = EventSystem::current();
    if (!events) return false;
    std::vector<RaycastResult>& results = State().raycastScratch;
    events->RaycastAll(Input::mousePosition(), results);
    const bool over = !results.empty();
    results.clear();  // the entries refer to scene objects: keep none past the call
    return over;
}

Sequence Helper::PerformCuteScale(Vec3 startScale, Vec3 endScale, Transform& transformToScale, float duration,
                                  std::function<void()> doOnComplete, Ease ease) {
    constexpr float kOvershoot = 1.45f;
    transformToScale.SetLocalScale(startScale);
    const Vec3 peak = kOvershoot * (endScale == Vec3(0.0f) ? startScale : endScale);
    const float half = duration / 2.0f;
    return Sequence::Create()
        .Append(DOScale(transformToScale, peak, half).SetEase(ease))
        .Append(DOScale(transformToScale, endScale, half))
        .SetTarget(transformToScale)
        .OnComplete([done = std::move(doOnComplete)] {
            if (done) done();
        });
}

Vec3 Helper::GetRandomPointOnPlane(const Transform& target, float radius) {
    // The square root of a uniform draw spreads the radius so that equal areas get equal chances.
    Random& random = Random::Global();
    const float distance = radius * std::sqrt(random.Value());
    const float angle = random.Range(0.0f, 2.0f * math::kPi);
    const Vec3 centre = target.position();
    return centre + Vec3(std::cos(angle) * distance, 0.0f, std::sin(angle) * distance);
}

Task Helper::DelayForSeconds(float delay, std::function<void()> doAfterDelay) {
    // Truncated as a float: a cast to int would overflow on huge delays.
    const float wholeSeconds = std::trunc(delay);
    if (wholeSeconds > 0.0f) co_await GetWait(wholeSeconds);
    if (doAfterDelay) doAfterDelay();
}

}  // namespace horde
