/*
 * Describes the rendering and particle components to the content system as tables of named fields.
 * Each Describe function binds a field name to a small function that calls a setter or writes into
 * a module of the component, some with bounds. The bounds are checked when a file is read, so the
 * bound functions store what they receive without checking it again. RegisterEngineFxContent hands
 * the descriptions to the registry.
 */
#include "engine/content/EngineFxContent.h"

#include "engine/content/ContentRegistry.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/Outline.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"

namespace horde {

namespace {

void DescribeMeshRenderer(Fields<MeshRenderer>& f) {
    // The kind is read as a free string: unlike a particle system's shape, it is not matched
    // against a table of names when the file is read.
    f.Property("meshKind", [](MeshRenderer& r, const std::string& kind) { r.SetMeshKind(kind); })
        .Property("baseColor", [](MeshRenderer& r, const Color& c) { r.SetBaseColor(c); })
        .Property("detailColor", [](MeshRenderer& r, const Color& c) { r.SetDetailColor(c); });
}

// The main and emission modules' settings, flat: "duration", "rateOverTime", ...
void DescribeParticles(Fields<ParticleSystem>& f) {
    using P = ParticleSystem;
    // Zero passes this bound despite the name: a rateOverTime of 0 loads, while -1 is refused.
    const FieldOptions positive = FieldOptions::AtLeast(0);
    // Room for the limit is made when the system starts: a limit far past what a screen shows only takes
    // memory (2^31 particles would take 16 GB).
    constexpr double kMaxParticles = 10000;
    // A duration of 0 is refused, since Above excludes its limit. Fields without options, such as
    // startSpeed and gravityModifier, take any finite float, negative ones too. Between includes
    // both ends, so maxParticles may be 0 or exactly kMaxParticles.
    f.Property(
         "duration", [](P& p, float s) { p.main().duration = s; }, FieldOptions::Above(0))
        .Property("loop", [](P& p, bool v) { p.main().loop = v; })
        .Property(
            "startLifetime", [](P& p, float s) { p.main().startLifetime = s; }, positive)
        .Property("startSpeed", [](P& p, float v) { p.main().startSpeed = v; })
        .Property(
            "startSize", [](P& p, float v) { p.main().startSize = v; }, positive)
        .Property("startColor", [](P& p, const Color& c) { p.main().startColor = c; })
        .Property("endColor", [](P& p, const Color& c) { p.main().endColor = c; })
        .Property(
            "endSize", [](P& p, float v) { p.main().endSize = v; }, positive)
        .Property("gravityModifier", [](P& p, float v) { p.main().gravityModifier = v; })
        .Property("additive", [](P& p, bool v) { p.main().additive = v; })
        .Property("overInterface", [](P& p, bool v) { p.main().overInterface = v; })
        .Property("shape", [](P& p, ParticleSystem::Shape s) { p.shape().shape = s; })
        .Property(
            "shapeAngle", [](P& p, float v) { p.shape().angle = v; }, positive)
        .Property(
            "shapeRadius", [](P& p, float v) { p.shape().radius = v; }, positive)
        .Property(
            "maxParticles", [](P& p, int n) { p.main().maxParticles = n; },
            FieldOptions::Between(0, kMaxParticles))
        .Property("playOnAwake", [](P& p, bool v) { p.main().playOnAwake = v; })
        .Property(
            "simulationSpeed", [](P& p, float v) { p.main().simulationSpeed = v; }, positive)
        .Property("emissionEnabled", [](P& p, bool v) { p.emission().enabled = v; })
        .Property(
            "rateOverTime", [](P& p, float r) { p.emission().rateOverTime = r; }, positive)
        .Property(
            "burstCount", [](P& p, int n) { p.emission().burstCount = n; }, positive)
        .Property(
            "burstTime", [](P& p, float s) { p.emission().burstTime = s; }, positive);
}

void DescribeTrail(Fields<TrailRenderer>& f) {
    const FieldOptions positive = FieldOptions::AtLeast(0);
    // The curve is built and checked when the file loads, so its setter receives a finished one.
    // The vertex counts are read as integers, so 2.5 is refused as well as -1.
    f.Property("emitting", [](TrailRenderer& t, bool v) { t.SetEmitting(v); })
        .Property(
            "time", [](TrailRenderer& t, float s) { t.SetTime(s); }, positive)
        .Property(
            "minVertexDistance", [](TrailRenderer& t, float d) { t.SetMinVertexDistance(d); }, positive)
        .Property("widthCurve", [](TrailRenderer& t, const AnimationCurve& c) { t.SetWidthCurve(c); })
        .Property(
            "numCornerVertices", [](TrailRenderer& t, int n) { t.SetNumCornerVertices(n); }, positive)
        .Property(
            "numCapVertices", [](TrailRenderer& t, int n) { t.SetNumCapVertices(n); }, positive);
}

void DescribeOutline(Fields<Outline>& f) {
    // The colour has no options because the colour codec ignores them; a width of 0 is accepted.
    f.Property("outlineColor", [](Outline& o, const Color& c) { o.SetOutlineColor(c); })
        .Property(
            "outlineWidth", [](Outline& o, float w) { o.SetOutlineWidth(w); }, FieldOptions::AtLeast(0));
}

}  // namespace

// The component type is deduced from each function's Fields parameter. A Describe function has no
// effect until it has its line here.
void RegisterEngineFxContent(ContentRegistry& registry) {
    registry.AddComponent(&DescribeMeshRenderer);
    registry.AddComponent(&DescribeParticles);
    registry.AddComponent(&DescribeTrail);
    registry.AddComponent(&DescribeOutline);
}

}  // namespace horde
