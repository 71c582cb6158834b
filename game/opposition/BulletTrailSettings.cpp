/*
 * Declares a trail's look as content fields and copies it onto a trail renderer.
 */
#include "game/opposition/BulletTrailSettings.h"

#include "engine/fx/TrailRenderer.h"

namespace horde {

void BulletTrailSettings::Describe(Fields<BulletTrailSettings>& f) {
    // The four numbers may be zero but not negative; the curve carries no bound.
    f.Field("WidthCurve", &BulletTrailSettings::WidthCurve)
        .Field("Time", &BulletTrailSettings::Time, FieldOptions::AtLeast(0))
        .Field("MinVertexDistance", &BulletTrailSettings::MinVertexDistance, FieldOptions::AtLeast(0))
        .Field("CornerVertices", &BulletTrailSettings::CornerVertices, FieldOptions::AtLeast(0))
        .Field("EndCapVertices", &BulletTrailSettings::EndCapVertices, FieldOptions::AtLeast(0));
}

// The trail is not remembered, so a number changed in this record later reaches it only through
// another call.
void BulletTrailSettings::SetupTrail(TrailRenderer& trail) const {
    trail.SetWidthCurve(WidthCurve);
    trail.SetTime(Time);
    trail.SetMinVertexDistance(MinVertexDistance);
    trail.SetSharedMaterial(Material);
    trail.SetNumCornerVertices(CornerVertices);
    trail.SetNumCapVertices(EndCapVertices);
}

}  // namespace horde
