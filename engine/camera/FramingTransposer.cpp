#include "engine/camera/FramingTransposer.h"

#include <cmath>

namespace horde {

namespace {
// ln(0.01): after the damping time only 1% of a jump is left to cover.
constexpr float kLogResidual = -4.605170186f;

float NonNegative(float v) {
    return std::isfinite(v) && v > 0.0f ? v : 0.0f;
}
}  // namespace

void FramingTransposer::SetCameraDistance(float distance) {
    if (!std::isfinite(distance)) return;
    _cameraDistance = distance > 0.0f ? distance : 0.0f;
}

void FramingTransposer::SetDamping(const Vec3& seconds) {
    _damping = Vec3(NonNegative(seconds.x), NonNegative(seconds.y), NonNegative(seconds.z));
}

float FramingTransposer::DampFraction(float seconds, float deltaTime) {
    if (seconds <= 0.0f || deltaTime <= 0.0f) return seconds <= 0.0f ? 1.0f : 0.0f;
    return 1.0f - std::exp(kLogResidual * deltaTime / seconds);
}

Vec3 FramingTransposer::ComputePosition(const Vec3& target, const Quat& rotation, const Vec3& previous,
                                        bool hasPrevious, float deltaTime) const {
    const Vec3 forward = rotation * Vec3(0, 0, 1);
    const Vec3 desired = target + _trackedObjectOffset - forward * _cameraDistance;
    if (!hasPrevious) return desired;
    // Damp in camera space so that, say, a slow forward follow can still track sideways at once.
    const Quat inverse = glm::inverse(rotation);
    Vec3 local = inverse * (desired - previous);
    local.x *= DampFraction(_damping.x, deltaTime);
    local.y *= DampFraction(_damping.y, deltaTime);
    local.z *= DampFraction(_damping.z, deltaTime);
    return previous + rotation * local;
}

}  // namespace horde
