/*
 * Computes a virtual camera's pose whenever the brain calls UpdateState: the body stage places it,
 * the look-at target then turns it, and the result goes to both the transform and _state. Being
 * enabled is what registers it with the brain.
 */
#include "engine/camera/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/FramingTransposer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace horde {

void VirtualCamera::SetFieldOfView(float degrees) {
    if (!std::isfinite(degrees)) return;
    _fieldOfView = std::clamp(degrees, 0.01f, 179.0f);
}

Transform* VirtualCamera::follow() const {
    return _follow.Get();
}
void VirtualCamera::SetFollow(Transform* target) {
    _follow = target;
}
Transform* VirtualCamera::lookAt() const {
    return _lookAt.Get();
}
void VirtualCamera::SetLookAt(Transform* target) {
    _lookAt = target;
}

FramingTransposer* VirtualCamera::body() const {
    return GetComponent<FramingTransposer>();
}

void VirtualCamera::UpdateState(float deltaTime) {
    Transform& t = transform();
    Quat rotation = t.rotation();
    Vec3 position = t.position();
    FramingTransposer* framing = body();
    Transform* target = _follow.Get();
    // Damping continues from _state.position, not from the transform, so moving the transform by
    // hand has no lasting effect while a target is followed.
    if (framing && framing->enabled() && target)
        position =
            framing->ComputePosition(target->position(), rotation, _state.position, _hasState, deltaTime);
    if (Transform* aim = _lookAt.Get()) {
        const Vec3 direction = aim->position() - position;
        // With the target practically at the camera there is no direction to face, so the rotation
        // stays.
        if (glm::length(direction) > 1e-6f) rotation = math::LookRotation(direction);
    }
    t.SetPosition(position);
    t.SetRotation(rotation);
    _state.position = position;
    _state.rotation = t.rotation();
    _state.fieldOfView = _fieldOfView;
    _hasState = true;
}

void VirtualCamera::OnEnable() {
    // Makes the first update after enabling snap instead of drifting from an old pose.
    _hasState = false;
    Engine::Current().Service<CameraBrain>().Register(*this);
}

void VirtualCamera::OnDisable() {
    if (auto* brain = Engine::Current().FindService<CameraBrain>()) brain->Unregister(*this);
}

}  // namespace horde
