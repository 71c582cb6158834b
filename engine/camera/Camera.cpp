#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Screen.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace horde {

namespace {

// The enabled cameras and the cached main one of the current engine's run. Cameras remove themselves when
// disabled, which always happens before they are destroyed, so the raw pointers never outlive their cameras.
struct CameraState {
    std::vector<Camera*> enabled;
    Ref<Camera> cachedMain;
};
CameraState& State() {
    return Session::Current().Get<CameraState>();
}
std::vector<Camera*>& Enabled() {
    return State().enabled;
}
Ref<Camera>& CachedMain() {
    return State().cachedMain;
}

// Below this depth a point counts as lying on the camera plane; it keeps the projection finite.
constexpr float kMinDepth = 1e-6f;

}  // namespace

Camera* Camera::main() {
    Ref<Camera>& cached = CachedMain();
    // The cached camera wins as long as it qualifies: flagging a second camera main changes
    // nothing until the first is disabled, destroyed or loses its flag.
    if (Camera* c = cached.Get(); c && c->isActiveAndEnabled() && c->_isMain) return c;
    cached.Reset();
    for (Camera* c : Enabled()) {
        if (c->_isMain) {
            cached = c;
            return c;
        }
    }
    return nullptr;
}

const std::vector<Camera*>& Camera::allCameras() {
    return Enabled();
}

void Camera::OnEnable() {
    Enabled().push_back(this);
}

void Camera::OnDisable() {
    std::erase(Enabled(), this);
}

void Camera::SetFieldOfView(float degrees) {
    if (!std::isfinite(degrees)) return;
    _fieldOfView = std::clamp(degrees, 0.01f, 179.0f);
}

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    if (!std::isfinite(nearPlane) || !std::isfinite(farPlane)) return;
    _near = std::max(nearPlane, 1e-4f);
    // Uses the near plane already clamped above, so the depth range can't collapse: planes of 5
    // and 2 become 5 and 5.005.
    _far = std::max(farPlane, _near * 1.001f);
}

int Camera::pixelWidth() const {
    return Screen::width();
}
int Camera::pixelHeight() const {
    return Screen::height();
}
float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

float Camera::TanHalfFov() const {
    return std::tan(_fieldOfView * 0.5f * math::kDeg2Rad);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Transform& t = transform();
    const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
    float depth = local.z;
    // Keeps the sign, so a point just behind the camera still divides by a negative depth. The
    // returned z is the unclamped local.z.
    if (std::abs(depth) < kMinDepth) depth = depth < 0 ? -kMinDepth : kMinDepth;
    const float halfHeight = depth * TanHalfFov();
    const float halfWidth = halfHeight * aspect();
    const float ndcX = local.x / halfWidth;
    const float ndcY = local.y / halfHeight;
    return Vec3((ndcX + 1.0f) * 0.5f * static_cast<float>(pixelWidth()),
                (ndcY + 1.0f) * 0.5f * static_cast<float>(pixelHeight()), local.z);
}

// Undoes WorldToScreenPoint: on a 1080 pixel wide screen x = 810 gives ndcX = 0.5, halfway from
// the centre to the right edge at that depth.
Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const Transform& t = transform();
    const float ndcX = screen.x / static_cast<float>(pixelWidth()) * 2.0f - 1.0f;
    const float ndcY = screen.y / static_cast<float>(pixelHeight()) * 2.0f - 1.0f;
    const float halfHeight = screen.z * TanHalfFov();
    const float halfWidth = halfHeight * aspect();
    const Vec3 local(ndcX * halfWidth, ndcY * halfHeight, screen.z);
    return t.position() + t.rotation() * local;
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    // The depth must be above 0: at 0 every pixel maps to the camera's own position, leaving the
    // direction below without a length.
    const Vec3 onNear = ScreenToWorldPoint(Vec3(screen, _near));
    Ray ray;
    ray.origin = onNear;
    ray.direction = glm::normalize(onNear - transform().position());
    return ray;
}

Mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Camera space keeps forward as +Z; the graphics convention wants the eye looking down -Z, hence the
    // flip.
    const Mat4 cameraToWorld = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The flip stands on the left so that it applies last, in camera space: a point 5 units ahead
    // ends at z = -5.
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

Mat4 Camera::projectionMatrix() const {
    return glm::perspective(_fieldOfView * math::kDeg2Rad, aspect(), _near, _far);
}

}  // namespace horde
