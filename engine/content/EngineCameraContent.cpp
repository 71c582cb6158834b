/*
 * Describes three camera components to the registry from outside their classes. Each Describe
 * function runs during registration and only lists fields with their bounds; the lambdas run
 * later, with a component to set, and go through its public setters.
 */
#include "engine/content/EngineCameraContent.h"

#include "engine/camera/Camera.h"
#include "engine/camera/FramingTransposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/content/ContentRegistry.h"

namespace horde {

namespace {

// The field of view stays inside 0 and 180 degrees because a perspective projection uses the
// tangent of half the angle, which is 0 at one end and unbounded at the other. The clip plane
// bounds check one plane at a time, so they do not compare near with far.
void DescribeCamera(Fields<Camera>& f) {
    // Near before far: each keeps the other plane, and far is kept beyond near.
    f.Property("isMain", [](Camera& c, bool v) { c.SetIsMain(v); })
        .Property(
            "fieldOfView", [](Camera& c, float degrees) { c.SetFieldOfView(degrees); },
            FieldOptions::Between(0.01, 179))
        .Property(
            "nearClipPlane", [](Camera& c, float n) { c.SetClipPlanes(n, c.farClipPlane()); },
            FieldOptions::Above(0))
        .Property(
            "farClipPlane", [](Camera& c, float far) { c.SetClipPlanes(c.nearClipPlane(), far); },
            FieldOptions::Above(0))
        .Property("backgroundColor", [](Camera& c, const Color& color) { c.SetBackgroundColor(color); });
}

// The Ref is resolved when the setter runs, so the camera receives what Get() returns at that
// moment, not the Ref itself.
void DescribeVirtualCamera(Fields<VirtualCamera>& f) {
    f.Property("priority", [](VirtualCamera& c, int p) { c.SetPriority(p); })
        .Property("follow", [](VirtualCamera& c, const Ref<Transform>& t) { c.SetFollow(t.Get()); })
        .Property("lookAt", [](VirtualCamera& c, const Ref<Transform>& t) { c.SetLookAt(t.Get()); })
        .Property(
            "fieldOfView", [](VirtualCamera& c, float degrees) { c.SetFieldOfView(degrees); },
            FieldOptions::Between(0.01, 179));
}

// The offset has no bounds, so negative components are accepted, unlike in damping.
void DescribeFraming(Fields<FramingTransposer>& f) {
    f.Property(
         "cameraDistance", [](FramingTransposer& t, float d) { t.SetCameraDistance(d); },
         FieldOptions::AtLeast(0))
        .Property("trackedObjectOffset",
                  [](FramingTransposer& t, const Vec3& v) { t.SetTrackedObjectOffset(v); })
        .Property(
            "damping", [](FramingTransposer& t, const Vec3& s) { t.SetDamping(s); },
            FieldOptions::AtLeast(0));
}

}  // namespace

void RegisterEngineCameraContent(ContentRegistry& registry) {
    registry.AddComponent(&DescribeCamera);
    registry.AddComponent(&DescribeVirtualCamera);
    registry.AddComponent(&DescribeFraming);
}

}  // namespace horde
