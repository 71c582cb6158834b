/*
 * Describes the fields of the navigation components, binding each name to a setter call with
 * bounds that are checked as the file is read. The ground and the obstacle share one templated
 * description, so a field added there appears on both.
 */
#include "engine/content/EngineNavContent.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshGround.h"
#include "engine/nav/NavMeshObstacle.h"

namespace horde {

namespace {

void DescribeAgent(Fields<NavMeshAgent>& f) {
    const FieldOptions positive = FieldOptions::AtLeast(0);
    // Speeds, distances and the radius accept 0 but nothing below it. baseOffset has no bounds, so
    // it may be negative.
    f.Property(
         "speed", [](NavMeshAgent& a, float v) { a.SetSpeed(v); }, positive)
        .Property(
            "acceleration", [](NavMeshAgent& a, float v) { a.SetAcceleration(v); }, positive)
        .Property(
            "angularSpeed", [](NavMeshAgent& a, float v) { a.SetAngularSpeed(v); }, positive)
        .Property("updateRotation", [](NavMeshAgent& a, bool v) { a.SetUpdateRotation(v); })
        .Property(
            "stoppingDistance", [](NavMeshAgent& a, float v) { a.SetStoppingDistance(v); }, positive)
        .Property("baseOffset", [](NavMeshAgent& a, float v) { a.SetBaseOffset(v); })
        .Property(
            "radius", [](NavMeshAgent& a, float v) { a.SetRadius(v); }, positive)
        .Property("isStopped", [](NavMeshAgent& a, bool v) { a.SetStopped(v); });
}

// Fits a component whose SetCenter and SetSize take a Vec3. The bounds apply to each coordinate,
// and they are the ones the colliders use for their own centre and size.
template <class B>
void DescribeBakeBox(Fields<B>& f) {
    f.Property(
         "center", [](B& b, const Vec3& local) { b.SetCenter(local); }, ContentLoader::PositionBounds())
        .Property(
            "size", [](B& b, const Vec3& local) { b.SetSize(local); }, ContentLoader::LengthBounds());
}

}  // namespace

void RegisterEngineNavContent(ContentRegistry& registry) {
    registry.AddComponent(&DescribeAgent);
    registry.AddComponent<NavMeshGround>(&DescribeBakeBox<NavMeshGround>);
    registry.AddComponent<NavMeshObstacle>(&DescribeBakeBox<NavMeshObstacle>);
}

}  // namespace horde
