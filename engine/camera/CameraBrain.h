#pragma once

#include <cstdint>
#include <vector>

#include "engine/camera/CameraPose.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace horde {

class VirtualCamera;

// Puts the main camera where the live virtual camera wants it, once a frame after LateUpdate. The live one is
// the enabled virtual camera of highest priority (ties: the one enabled last). When it changes, the camera
// blends from the outgoing pose to the incoming one over the default blend time with an ease in and out; a
// blend interrupted by another change starts again from wherever the camera is. The first live camera, and
// any camera that becomes live after a time without one, is cut to at once.
class CameraBrain : public EngineSystem {
public:
    // Seconds; 0 cuts. Negative values count as 0.
    float defaultBlend() const { return _defaultBlend; }
    void SetDefaultBlend(float seconds);

    VirtualCamera* ActiveVirtualCamera() const { return _live.Get(); }
    bool IsBlending() const { return _blending; }
    // 0..1 through the running blend (1 when none runs).
    float blendProgress() const;
    // The pose given to the camera last frame; meaningless before any virtual camera was live.
    const CameraPose& output() const { return _output; }

    SystemPhase Phase() const override { return SystemPhase::Camera; }
    void OnAfterLateUpdate() override;

    // Virtual cameras register themselves while enabled.
    void Register(VirtualCamera& camera);
    void Unregister(VirtualCamera& camera);

    // The smooth 0..1 curve of blends (3t^2 - 2t^3).
    static float EaseInOut(float t);

private:
    struct Entry {
        VirtualCamera* camera;
        uint64_t enabledStamp;
    };
    VirtualCamera* PickLive() const;
    bool IsRegistered(const VirtualCamera* camera) const;

    float _defaultBlend = 1.0f;
    std::vector<Entry> _cameras;  // enabled virtual cameras; they leave in OnDisable, before any destroy
    uint64_t _nextStamp = 0;

    Ref<VirtualCamera> _live;
    bool _hadLive = false;
    bool _hasOutput = false;
    CameraPose _output;

    bool _blending = false;
    Ref<VirtualCamera> _blendFrom;  // empty: blend from the frozen _blendFromPose
    CameraPose _blendFromPose;
    float _blendElapsed = 0;
    float _blendDuration = 0;
};

}  // namespace horde
