/*
 * Builds keyframe curves and samples them at a time. The constructors, FromKeys and AddKey all
 * leave `_keys` sorted by time and without NaN or infinite times and values, and Evaluate's binary
 * search relies on both. They differ on a bad key: FromKeys rejects the whole set, the others
 * assert and, in release builds, skip that key.
 */
#include "engine/tween/AnimationCurve.h"

#include <fmt/format.h>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace horde {
namespace {

// Infinite tangents pass, since Evaluate reads them as steps; only NaN tangents are refused.
bool KeyIsSound(const Keyframe& k) {
    return std::isfinite(k.time) && std::isfinite(k.value) && !std::isnan(k.inTangent) &&
           !std::isnan(k.outTangent);
}

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
#ifndef NDEBUG
    for (const Keyframe& k : _keys)
        assert(KeyIsSound(k) &&
               "curve keys need finite times and values; use AnimationCurve::FromKeys for content");
#endif
    // Release builds drop what the assert names rather than poison every evaluation with NaN.
    std::erase_if(_keys, [](const Keyframe& k) { return !KeyIsSound(k); });
    // Sorts after the erase, because a NaN time would break the ordering std::stable_sort needs.
    Sort();
}

std::optional<AnimationCurve> AnimationCurve::FromKeys(std::vector<Keyframe> keys, std::string* error) {
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!KeyIsSound(keys[i])) {
            if (error)
                *error = fmt::format(
                    "curve key {}: time and value must be finite numbers and tangents not NaN", i);
            return std::nullopt;
        }
    }
    AnimationCurve curve;
    curve._keys = std::move(keys);
    curve.Sort();
    return curve;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve{{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve{{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}

void AnimationCurve::Sort() {
    // Stable, so keys given at the same time keep their order (the later one wins from that time on).
    std::stable_sort(_keys.begin(), _keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

void AnimationCurve::AddKey(const Keyframe& key) {
    assert(KeyIsSound(key) && "curve keys need finite times and values");
    if (!KeyIsSound(key)) return;
    auto it = std::lower_bound(_keys.begin(), _keys.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != _keys.end() && it->time == key.time)
        *it = key;
    else
        _keys.insert(it, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0.0f;
    // NaN fails both range checks below, and upper_bound would then return end(), which must not
    // be dereferenced.
    if (std::isnan(time)) return _keys.front().value;
    if (time <= _keys.front().time) return _keys.front().value;
    if (time >= _keys.back().time) return _keys.back().value;

    // The first key after `time`; there is one before it since time is inside the range.
    auto hi = std::upper_bound(_keys.begin(), _keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *hi;
    const Keyframe& k0 = *(hi - 1);
    const float dt = k1.time - k0.time;
    if (!(dt > 0.0f)) return k1.value;
    // Must come before the Hermite sum: at s = 0 an infinite tangent times a zero weight gives
    // NaN.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

    // s runs from 0 to 1 across the segment, so the tangents, slopes per unit of time, are scaled
    // by dt below. With flat keys (0, 0) and (2, 10), time 0.5 gives s = 0.25, h01 = 0.15625 and
    // the result 1.5625.
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace horde
