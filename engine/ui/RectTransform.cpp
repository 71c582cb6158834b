/*
 * Computes an element's rectangle from its anchors and its parent's size, and maps between that
 * rectangle and the screen. Sizes are worked out on demand by walking up the parents, so nothing
 * is cached or needs invalidating. Position lives in the Transform alone, with the anchors only
 * supplying an offset when it is read or set. Hit tests run the other way: a screen point becomes
 * a ray, the ray meets the element's plane, and the local result is compared with the rectangle.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ray.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"

namespace horde {

namespace {
// Squared area of the unit square after the element's matrix; below it the element has collapsed to a line.
constexpr float kMinPlaneArea = 1e-12f;
}  // namespace

RectTransform& RectTransform::Ensure(GameObject& object) {
    if (auto* existing = object.GetComponent<RectTransform>()) return *existing;
    return *object.AddComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
    GameObject* parent = gameObject().parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

// Recurses through the parents for their sizes. With a parent 200 wide, anchors 0 to 1, sizeDelta
// -20 and pivot 0.5, the width is 180 and x runs from -90 to 90. A negative size contains no
// point.
Rect RectTransform::rect() const {
    Vec2 parentSize(0);
    if (const RectTransform* parent = parentRect()) parentSize = parent->rect().size();
    const Vec2 size = (_anchorMax - _anchorMin) * parentSize + _sizeDelta;
    return Rect::MinMax(-_pivot * size, (Vec2(1) - _pivot) * size);
}

// Inverts the size formula in rect(): a width of 180 across a full 200 span stores -20.
void RectTransform::SetSize(Vec2 size) {
    Vec2 parentSize(0);
    if (const RectTransform* parent = parentRect()) parentSize = parent->rect().size();
    _sizeDelta = size - (_anchorMax - _anchorMin) * parentSize;
}

// The result is in the parent's local space, whose origin is the parent's pivot. For a parent
// spanning -100 to 100, anchors 0.25 and 0.75 give -50 and 50, and a pivot of 0.5 lands on 0.
Vec2 RectTransform::AnchorReference() const {
    const RectTransform* parent = parentRect();
    if (!parent) return Vec2(0);
    const Rect p = parent->rect();
    const Vec2 minPoint = p.min() + _anchorMin * p.size();
    const Vec2 maxPoint = p.min() + _anchorMax * p.size();
    return minPoint + (maxPoint - minPoint) * _pivot;
}

Vec2 RectTransform::anchoredPosition() const {
    return Vec2(transform().localPosition()) - AnchorReference();
}

void RectTransform::SetAnchoredPosition(Vec2 value) {
    const Vec3 local = transform().localPosition();
    const Vec2 xy = AnchorReference() + value;
    // Local z is carried over, so moving in the plane keeps the element's depth.
    transform().SetLocalPosition(Vec3(xy, local.z));
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    const Rect r = rect();
    const Mat4 m = transform().localToWorldMatrix();
    auto world = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
    return {world(r.x, r.y), world(r.x, r.y + r.height), world(r.x + r.width, r.y + r.height),
            world(r.x + r.width, r.y)};
}

Rect RectTransform::ScreenRect() const {
    const Canvas* root = Canvas::RootOf(gameObject());
    const bool world = root && root->renderMode() == RenderMode::WorldSpace;
    const Camera* camera = world ? root->eventCamera() : nullptr;
    if (world && !camera) return Rect{};
    // Starts inside out so that the first corner replaces both bounds.
    Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Vec3& corner : GetWorldCorners()) {
        const Vec2 p = world ? Vec2(camera->WorldToScreenPoint(corner)) : Vec2(corner);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect::MinMax(lo, hi);
}

std::optional<Vec2> RectTransform::ScreenPointToLocalPoint(Vec2 screen, float* distance) const {
    return ScreenPointToLocalPoint(screen, Canvas::RootOf(gameObject()), distance);
}

std::optional<Vec2> RectTransform::ScreenPointToLocalPoint(Vec2 screen, const Canvas* root,
                                                           float* distance) const {
    const bool world = root && root->renderMode() == RenderMode::WorldSpace;
    Ray ray;
    if (world) {
        const Camera* camera = root->eventCamera();
        if (!camera) return std::nullopt;
        ray = camera->ScreenPointToRay(screen);
    } else {
        // A screen canvas lies in the screen plane: the point goes straight through it along +Z.
        ray = Ray{Vec3(screen, 0), Vec3(0, 0, 1)};
    }

    // Solved against the element's plane, not through an inverse matrix, so a zero scale fails cleanly.
    const Mat4 m = transform().localToWorldMatrix();
    // The matrix columns are the element's origin and its local x and y axes in world space, scale
    // included.
    const Vec3 origin(m[3]);
    const Vec3 u(m[0]);
    const Vec3 v(m[1]);
    const Vec3 normal = glm::cross(u, v);
    const float area = glm::dot(normal, normal);
    // Written negated so that a NaN area is rejected too.
    if (!(area > kMinPlaneArea)) return std::nullopt;
    const float facing = glm::dot(normal, ray.direction);
    // The normal's length is sqrt(area), so scaling by it makes the edge-on limit independent of
    // element size.
    if (std::abs(facing) < 1e-6f * std::sqrt(area)) return std::nullopt;
    const float t = glm::dot(normal, origin - ray.origin) / facing;
    // Screen canvases accept a negative t, since their ray starts at z 0 and an element may lie at
    // negative z.
    if (world && t < 0) return std::nullopt;

    const Vec3 d = ray.origin + ray.direction * t - origin;
    const float uu = glm::dot(u, u), uv = glm::dot(u, v), vv = glm::dot(v, v);
    const float du = glm::dot(d, u), dv = glm::dot(d, v);
    const float det = uu * vv - uv * uv;
    if (!(det > kMinPlaneArea)) return std::nullopt;
    if (distance) *distance = world ? t : 0.0f;
    // Solves d = a*u + b*v, which stays right when the axes are skewed. With u = (2,0,0), v =
    // (0,4,0) and d = (6,4,0), det is 64 and the result is (3, 1).
    return Vec2((du * vv - dv * uv) / det, (dv * uu - du * uv) / det);
}

// The distance is written whenever the plane is hit, even if the point then falls outside the
// rectangle, so use it only on true.
bool RectTransform::ContainsScreenPoint(Vec2 screen, float* distance) const {
    const std::optional<Vec2> local = ScreenPointToLocalPoint(screen, distance);
    return local && rect().Contains(*local);
}

bool RectTransform::ContainsScreenPoint(Vec2 screen, const Canvas& root, float* distance) const {
    const std::optional<Vec2> local = ScreenPointToLocalPoint(screen, &root, distance);
    return local && rect().Contains(*local);
}

}  // namespace horde
