/*
 * Describes the colliders and the rigidbody to the content system, and tells it how to measure
 * them. Each collider's description first adds the shared fields through DescribeCollider, then
 * its own. VolumeOf replays a collider's parsed fields on a temporary collider to get its bounding
 * radius, and the registry receives one such function for each collider type.
 */
#include "engine/content/EnginePhysicsContent.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldResolver.h"
#include "engine/content/ParsedNode.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace horde {

namespace {

// Called by each collider's Describe function, so a field added here becomes available on all
// three shapes.
template <class C>
void DescribeCollider(Fields<C>& f) {
    f.Property("isTrigger", [](C& c, bool value) { c.SetIsTrigger(value); })
        .Property(
            "center", [](C& c, const Vec3& local) { c.SetCenter(local); }, ContentLoader::PositionBounds());
}

void DescribeSphere(Fields<SphereCollider>& f) {
    DescribeCollider(f);
    f.Property(
        "radius", [](SphereCollider& c, float r) { c.SetRadius(r); }, ContentLoader::LengthBounds());
}

void DescribeBox(Fields<BoxCollider>& f) {
    DescribeCollider(f);
    f.Property(
        "size", [](BoxCollider& c, const Vec3& size) { c.SetSize(size); }, ContentLoader::LengthBounds());
}

void DescribeCapsule(Fields<CapsuleCollider>& f) {
    DescribeCollider(f);
    // The direction is an axis index: Between includes both ends, so exactly 0, 1 and 2 are
    // accepted.
    f.Property(
         "radius", [](CapsuleCollider& c, float r) { c.SetRadius(r); }, ContentLoader::LengthBounds())
        .Property(
            "height", [](CapsuleCollider& c, float h) { c.SetHeight(h); }, ContentLoader::LengthBounds())
        .Property(
            "direction", [](CapsuleCollider& c, int axis) { c.SetDirection(axis); },
            FieldOptions::Between(0, 2));
}

void DescribeRigidbody(Fields<Rigidbody>& f) {
    // Above refuses a mass of exactly 0.
    f.Property(
         "mass", [](Rigidbody& b, float kilograms) { b.SetMass(kilograms); }, FieldOptions::Above(0))
        .Property("isKinematic", [](Rigidbody& b, bool value) { b.SetIsKinematic(value); })
        .Property("useGravity", [](Rigidbody& b, bool value) { b.SetUseGravity(value); })
        // A start velocity near the float limit carries the body (and whatever follows it) to infinity within
        // a step; each coordinate stays within 1,000 units/s, far past anything a level moves at.
        .Property(
            "velocity", [](Rigidbody& b, const Vec3& v) { b.SetVelocity(v); },
            FieldOptions::Between(-1000, 1000));
}

// The fields set on a collider that belongs to no object (colliders only store them until they are enabled),
// measured as the physics world would build it.
template <class C>
RestingVolume VolumeOf(const std::vector<ParsedApplier>& fields, const Vec3& lossyScale) {
    // The probe starts with the type's defaults, so a field the file leaves out is measured at its
    // default value.
    C probe;
    // The appliers take an untyped pointer, so the fields must have been parsed for this same C.
    // An empty resolver is enough because collider fields hold no node references.
    for (const ParsedApplier& f : fields) f.apply(&probe, FieldResolver());
    const Collider::Shape shape = probe.WorldShape(lossyScale);
    // A sphere keeps extents.x. A box takes the length of its extents, so 3, 4 and 12 give 13; a
    // capsule adds two of them, so 0.5 and 1 give 1.5.
    float radius = shape.extents.x;
    if (shape.kind == Collider::Shape::Kind::Box) radius = glm::length(shape.extents);
    if (shape.kind == Collider::Shape::Kind::Capsule) radius = shape.extents.x + shape.extents.y;
    // The centre is returned as the collider stores it, while lossyScale has gone into the shape
    // the radius comes from.
    return {probe.center(), radius, probe.isTrigger()};
}

}  // namespace

void RegisterEnginePhysicsContent(ContentRegistry& registry) {
    registry.AddComponent(&DescribeSphere);
    registry.AddComponent(&DescribeBox);
    registry.AddComponent(&DescribeCapsule);
    registry.AddComponent(&DescribeRigidbody);
    registry.SetPhysics(SphereCollider::kTypeName, &VolumeOf<SphereCollider>, false);
    registry.SetPhysics(BoxCollider::kTypeName, &VolumeOf<BoxCollider>, false);
    registry.SetPhysics(CapsuleCollider::kTypeName, &VolumeOf<CapsuleCollider>, false);
    // A rigidbody has no shape of its own to measure, hence the null function; it is the one type
    // here registered with true.
    registry.SetPhysics(Rigidbody::kTypeName, nullptr, true);
}

}  // namespace horde
