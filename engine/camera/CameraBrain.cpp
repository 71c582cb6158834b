/*
 * Drives the main camera from the registered virtual cameras once a frame. OnAfterLateUpdate first
 * updates every virtual camera, then picks the live one, starts or advances a blend, and finally
 * writes the resulting pose to the main camera. That pose stays in _output, which is also the
 * starting point when a blend is interrupted or the outgoing camera has left.
 */
#include "engine/camera/CameraBrain.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace horde {

namespace {
// Accumulated frame times fall a hair short of round blend times; this keeps a 1 s blend at 60 frames.
constexpr float kBlendEndTolerance = 1e-4f;
}  // namespace

void CameraBrain::SetDefaultBlend(float seconds) {
    // A running blend isn't affected, because it copied its duration when it started.
    _defaultBlend = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

float CameraBrain::EaseInOut(float t) {
    t = math::Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

float CameraBrain::blendProgress() const {
    if (!_blending || _blendDuration <= 0.0f) return 1.0f;
    return math::Clamp01(_blendElapsed / _blendDuration);
}

void CameraBrain::Register(VirtualCamera& camera) {
    assert(!IsRegistered(&camera) && "a virtual camera registered twice; only its OnEnable registers it");
    if (IsRegistered(&camera)) return;
    // Stamps only grow, so a camera that is disabled and enabled again gets a newer one and wins
    // ties.
    _cameras.push_back({&camera, ++_nextStamp});
}

void CameraBrain::Unregister(VirtualCamera& camera) {
    std::erase_if(_cameras, [&](const Entry& e) { return e.camera == &camera; });
}

bool CameraBrain::IsRegistered(const VirtualCamera* camera) const {
    return std::any_of(_cameras.begin(), _cameras.end(), [&](const Entry& e) { return e.camera == camera; });
}

VirtualCamera* CameraBrain::PickLive() const {
    const Entry* best = nullptr;
    for (const Entry& e : _cameras) {
        if (!best || e.camera->priority() > best->camera->priority() ||
            (e.camera->priority() == best->camera->priority() && e.enabledStamp > best->enabledStamp))
            best = &e;
    }
    return best ? best->camera : nullptr;
}

void CameraBrain::OnAfterLateUpdate() {
    const float dt = Time::deltaTime();
    // All poses must be current before the choice and the blend below read them.
    for (size_t i = 0; i < _cameras.size(); ++i) _cameras[i].camera->UpdateState(dt);

    VirtualCamera* live = PickLive();
    if (live != _live.Get()) {
        // _hadLive is still last frame's value here; after a frame without a live camera it is
        // false, which turns the change into a cut.
        if (live && _hadLive && _hasOutput && _defaultBlend > 0.0f) {
            VirtualCamera* outgoing = _live.Get();
            // Mid-blend, or when the outgoing camera is gone, the only honest start is where the camera is
            // now.
            if (!_blending && outgoing && IsRegistered(outgoing)) {
                _blendFrom = outgoing;
                _blendFromPose = outgoing->state();
            } else {
                _blendFrom.Reset();
                _blendFromPose = _output;
            }
            _blending = true;
            // The frame of the change adds no time and still shows the starting pose; dt counts
            // from the next frame on.
            _blendElapsed = 0.0f;
            _blendDuration = _defaultBlend;
        } else {
            _blending = false;
        }
        _live = live;
    } else if (_blending) {
        _blendElapsed += dt;
    }
    _hadLive = live != nullptr;
    if (!live) {
        _blending = false;
        // _output and the main camera keep their last pose while no virtual camera is live.
        return;
    }

    if (_blending) {
        VirtualCamera* from = _blendFrom.Get();
        if (from && IsRegistered(from)) {
            // The outgoing camera is followed while it stays registered. Once it leaves, its last
            // copied pose remains as a fixed start, and enabling it again doesn't resume the
            // tracking.
            _blendFromPose = from->state();
        } else {
            _blendFrom.Reset();
        }
        if (_blendElapsed + kBlendEndTolerance >= _blendDuration) {
            _blending = false;
            _blendFrom.Reset();
        }
    }
    // The division is sound because a blend starts only with a duration above 0.
    _output = _blending
                  ? CameraPose::Lerp(_blendFromPose, live->state(), EaseInOut(_blendElapsed / _blendDuration))
                  : live->state();
    _hasOutput = true;

    if (Camera* camera = Camera::main()) {
        camera->transform().SetPosition(_output.position);
        camera->transform().SetRotation(_output.rotation);
        camera->SetFieldOfView(_output.fieldOfView);
    }
}

}  // namespace horde
