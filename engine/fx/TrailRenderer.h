#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/fx/Material.h"
#include "engine/tween/AnimationCurve.h"

namespace horde {

// A ribbon left behind a moving object: after the frame's movement (LateUpdate) it adds the object's world
// position when it moved at least minVertexDistance, and drops points older than time() seconds. At most
// kMaxPoints points are kept (the oldest go first), in a buffer allocated once. Calls are recorded for tests.
class TrailRenderer : public Component {
    HORDE_COMPONENT(TrailRenderer)
public:
    static constexpr size_t kMaxPoints = 256;

    bool emitting() const { return _emitting; }
    void SetEmitting(bool value);
    // Seconds a point lives.
    float time() const { return _time; }
    void SetTime(float seconds) { _time = seconds; }
    // World units the object must move before a new point is added.
    float minVertexDistance() const { return _minVertexDistance; }
    void SetMinVertexDistance(float distance) { _minVertexDistance = distance; }
    // Width along the trail: curve time 0 is the newest point, 1 the oldest; values in world units.
    const AnimationCurve& widthCurve() const { return _widthCurve; }
    void SetWidthCurve(AnimationCurve curve) { _widthCurve = std::move(curve); }
    int numCornerVertices() const { return _cornerVertices; }
    void SetNumCornerVertices(int count) { _cornerVertices = count; }
    int numCapVertices() const { return _capVertices; }
    void SetNumCapVertices(int count) { _capVertices = count; }
    const std::shared_ptr<Material>& sharedMaterial() const { return _material; }
    void SetSharedMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }

    // Removes every point.
    void Clear();
    int clearCount() const { return _clears; }
    int emittingChanges() const { return _emittingChanges; }

    // Points, oldest first, in world units.
    size_t positionCount() const { return _count; }
    Vec3 GetPosition(size_t index) const { return _points[(_head + index) % kMaxPoints].position; }

    void Awake() override;
    void LateUpdate() override;

private:
    struct Point {
        Vec3 position{0};
        double time = 0;
    };

    bool _emitting = true;
    float _time = 0.5f;
    float _minVertexDistance = 0.1f;
    AnimationCurve _widthCurve = AnimationCurve::Linear(0, 1, 1, 1);
    int _cornerVertices = 0;
    int _capVertices = 0;
    std::shared_ptr<Material> _material;
    int _clears = 0;
    int _emittingChanges = 0;
    std::vector<Point> _points;
    size_t _head = 0;
    size_t _count = 0;
};

}  // namespace horde
