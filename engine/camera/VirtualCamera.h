#pragma once

#include "engine/camera/CameraPose.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace horde {

class FramingTransposer;
class Transform;

// A place the real camera may be put. The CameraBrain shows the enabled virtual camera of highest priority
// and blends when that changes. With a FramingTransposer on the same object and a follow target, the virtual
// camera keeps its distance behind the target along its own forward; without one it stays where its transform
// is. A look-at target turns it to face the target. The virtual camera's transform carries the pose it
// computed.
class VirtualCamera : public Component {
    HORDE_COMPONENT(VirtualCamera)
public:
    // Higher wins; among equals the one enabled last wins.
    int priority() const { return _priority; }
    void SetPriority(int priority) { _priority = priority; }

    Transform* follow() const;
    void SetFollow(Transform* target);
    Transform* lookAt() const;
    void SetLookAt(Transform* target);

    // The lens this camera asks for: vertical, degrees, kept inside 0.01..179.
    float fieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees);

    // The body stage on this object, or nullptr.
    FramingTransposer* body() const;

    // The pose computed by the last update.
    const CameraPose& state() const { return _state; }
    // The next update jumps to the wanted pose without damping (after a follow target was teleported).
    void InvalidateState() { _hasState = false; }

    // Run by the brain once a frame for every enabled virtual camera, live or not, so that a camera blended
    // in is already where its damping would have brought it.
    void UpdateState(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

private:
    int _priority = 10;
    Ref<Transform> _follow;
    Ref<Transform> _lookAt;
    float _fieldOfView = 60.0f;
    CameraPose _state;
    bool _hasState = false;
};

}  // namespace horde
