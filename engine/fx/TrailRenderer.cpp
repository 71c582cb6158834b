/*
 * Records a moving object's path in a fixed ring buffer, where LateUpdate first expires old points
 * and then may append the current position.
 */
#include "engine/fx/TrailRenderer.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace horde {

void TrailRenderer::Awake() {
    _points.resize(kMaxPoints);
}

void TrailRenderer::SetEmitting(bool value) {
    if (value != _emitting) ++_emittingChanges;
    _emitting = value;
}

void TrailRenderer::Clear() {
    ++_clears;
    _head = 0;
    _count = 0;
}

void TrailRenderer::LateUpdate() {
    const double now = Time::time();
    while (_count > 0 && now - _points[_head].time > static_cast<double>(_time)) {
        _head = (_head + 1) % kMaxPoints;
        --_count;
    }
    if (!_emitting) return;
    const Vec3 here = transform().position();
    if (_count > 0) {
        const Vec3 last = GetPosition(_count - 1);
        // Measured from the newest stored point, so slow movement adds up over frames until it
        // reaches the minimum.
        if (math::Distance(here, last) < _minVertexDistance) return;
    }
    // When full, the oldest point gives up its slot to the new one.
    if (_count == kMaxPoints) {
        _head = (_head + 1) % kMaxPoints;
        --_count;
    }
    _points[(_head + _count) % kMaxPoints] = {here, now};
    ++_count;
}

}  // namespace horde
