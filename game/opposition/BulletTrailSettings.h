#pragma once

#include <memory>

#include "engine/content/Fields.h"
#include "engine/tween/AnimationCurve.h"

namespace horde {

class Material;
class TrailRenderer;

// The look of one bullet kind's trail (a settings record, content/settings/BulletTrail_*.json). Kept for
// designers who prefer a trail renderer to the flight particles; the game itself draws the particles.
struct BulletTrailSettings {
    // World units along the trail: time 0 is the newest point.
    AnimationCurve WidthCurve = AnimationCurve::Linear(0, 1, 1, 1);
    // Seconds a trail point lives.
    float Time = 0.5f;
    // World units the bullet moves before a new trail point.
    float MinVertexDistance = 0.1f;
    // Not a content field: materials are made by code.
    std::shared_ptr<::horde::Material> Material;
    int CornerVertices = 0;
    int EndCapVertices = 0;

    static void Describe(Fields<BulletTrailSettings>& f);
    // Copies every value onto `trail`.
    void SetupTrail(TrailRenderer& trail) const;
};

}  // namespace horde
