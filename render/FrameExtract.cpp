/*
 * Turns the scene into one frame's lists in two stages. A depth-first walk of the object tree
 * emits meshes, shadows, glows and particles at once, while canvases and trails are just
 * collected, because they must wait for sorting or for the camera position. Matrices go down the
 * recursion, so a parent's pose also moves its children. The collected pointers are borrowed from
 * the scene and dropped when the next extraction starts. Motion comes from game time and hashed
 * ids instead of stored animation state; what lasts between frames is the view shake and the
 * switch that hides the screen canvases.
 */
#include "render/FrameExtract.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <typeinfo>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/fx/Material.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/Outline.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace horde {

namespace {

using MeshInstance = DrawList::MeshInstance;

// The shake fades linearly to nothing over this time; see ShakenView.
constexpr float kShakeSeconds = 0.25f;

Vec4 ToVec(const Color& c) {
    return Vec4(c.r, c.g, c.b, c.a);
}

// Read right to left: scale, then rotation, then translation, so an object's scale does not
// stretch its own offset from the parent.
Mat4 LocalMatrix(const Transform& t) {
    return glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(Mat4(1.0f), t.localScale());
}

// A colour slightly lighter than `c`, for the head of a figure when content gives no detail colour.
Color Lighter(const Color& c, float k) {
    // Moves each channel the fraction k of the way to 1 and keeps alpha: 0.5 with k = 0.18 becomes
    // 0.59. A channel within 0..1 cannot overshoot.
    return Color{c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
Color Scaled(const Color& c, float k) {
    return Color{c.r * k, c.g * k, c.b * k, c.a};
}

// A repeatable pseudo-random number from 0 to 1, both ends included: the same input gives the same
// result in every frame, so nothing has to be stored per particle or figure. The low 24 bits are
// kept because a float holds them exactly.
float Hash01(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// Quick at first, then slowing: 0.5 gives 0.75. The clamp lets callers pass a time that runs past
// 1 and hold the end value.
float EaseOut(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return 1 - (1 - t) * (1 - t);
}

// Blob shadow radius per unit of scale, and whether the kind casts one.
float ShadowRadius(MeshLibrary::Kind kind) {
    // Zero means no shadow; AddMesh tests for it.
    switch (kind) {
        case MeshLibrary::Humanoid:
        case MeshLibrary::HumanoidReach:
            return 0.55f;
        case MeshLibrary::Bush:
            return 1.15f;
        case MeshLibrary::Sphere:
        case MeshLibrary::Cone:
            return 0.55f;
        case MeshLibrary::Capsule:
        case MeshLibrary::Cylinder:
            return 0.6f;
        default:
            return 0;
    }
}

// Without a detail colour: a lighter head for figures, a darker shade for bushes, dark squares for the
// checker, a bright rim for tiles.
Color DerivedDetail(MeshLibrary::Kind kind, const Color& base) {
    switch (kind) {
        case MeshLibrary::Humanoid:
        case MeshLibrary::HumanoidReach:
            return Lighter(base, 0.18f);
        case MeshLibrary::Bush:
            return Scaled(base, 0.78f);
        case MeshLibrary::Checker:
            return Color{0.08f, 0.08f, 0.09f, 1};
        case MeshLibrary::Tile:
            return Lighter(base, 0.35f);
        default:
            return base;
    }
}

}  // namespace

// The vectors are cleared, not freed, between frames, so this room is reused and a frame allocates
// for them only when it outgrows the largest so far.
FrameExtract::FrameExtract(const FontAtlas& font) : _ui(font) {
    _canvases.reserve(32);
    _trails.reserve(128);
}

// A new shake replaces one still running, even a stronger one, and restarts the fade. The clock is
// read only when an engine is running.
void FrameExtract::Shake(float strength) {
    _shake = std::clamp(strength, 0.0f, 1.0f);
    _shakeStart = Engine::TryCurrent() ? Time::time() : 0.0;
}

AnimatorPose FrameExtract::CurrentPose(const Animator& animator) {
    // Zero stands for no trigger, in which case the state of layer 0 decides.
    const int trigger = animator.latestTrigger();
    const int action = trigger != 0 ? trigger : animator.GetCurrentStateHash(0);
    const AnimatorPose pose = animator.PoseOf(action).value_or(AnimatorPose::Idle);
    // The walk parameter is a speed blend between standing and walking: it walks an idle figure and stands
    // a walking one still, but leaves every other pose (a strike, a fall) as it is.
    if ((pose == AnimatorPose::Idle || pose == AnimatorPose::Walk) && animator.walkParameter() != 0)
        return animator.GetFloat(animator.walkParameter()) > animator.walkThreshold() ? AnimatorPose::Walk
                                                                                      : AnimatorPose::Idle;
    return pose;
}

// Each rotate call multiplies on the right, so the last one called acts on the figure first; a
// translation put on the left moves the figure after it has been turned. Swapping the sides would
// make the lifts follow the tilted axes.
Mat4 FrameExtract::PoseMatrix(const Animator& animator, uint32_t phaseSeed, float t) {
    // The hash becomes an angle within one full turn, so figures with different seeds start at
    // different points of the same sine.
    const float phase = Hash01(phaseSeed) * 6.2831853f;
    const float normalized = animator.GetCurrentNormalizedTime(0);
    Mat4 pose(1.0f);
    auto rotate = [&](float degrees, Vec3 axis) {
        pose = pose * glm::rotate(Mat4(1.0f), degrees * math::kDeg2Rad, axis);
    };
    switch (CurrentPose(animator)) {
        case AnimatorPose::Fall:
            // The fall is over at 0.4 of the state's normalized time and then holds. At 0.2 the
            // eased value is 0.75, so the figure has tipped 63 of its 84 degrees.
            rotate(-84.0f * EaseOut(normalized * 2.5f), Vec3(1, 0, 0));
            pose = glm::translate(Mat4(1.0f), Vec3(0, 0.25f * EaseOut(normalized * 2.5f), 0)) * pose;
            break;
        case AnimatorPose::Rise: {
            // Starts at the lying angle where Fall ended and stands upright from about 0.77 of the
            // normalized time.
            const float up = EaseOut(normalized * 1.3f);
            rotate(-84.0f * (1 - up), Vec3(1, 0, 0));
            break;
        }
        case AnimatorPose::Lean:
            rotate(28.0f, Vec3(1, 0, 0));
            break;
        case AnimatorPose::Carried:
            pose = glm::translate(Mat4(1.0f), Vec3(0, 0.35f, 0));
            rotate(std::sin(t * 9.0f + phase) * 10.0f, Vec3(0, 0, 1));
            rotate(std::sin(t * 7.0f + phase) * 6.0f, Vec3(1, 0, 0));
            break;
        case AnimatorPose::Walk: {
            // The absolute value keeps the bob at or above the ground and gives two hops per
            // side-to-side sway; both use the same sine, so the figure is highest when it tilts
            // furthest.
            const float bob = std::abs(std::sin(t * 11.0f + phase));
            pose = glm::translate(Mat4(1.0f), Vec3(0, bob * 0.12f, 0));
            rotate(9.0f, Vec3(1, 0, 0));
            rotate(std::sin(t * 11.0f + phase) * 5.0f, Vec3(0, 0, 1));
            break;
        }
        case AnimatorPose::Idle:
            rotate(std::sin(t * 2.2f + phase) * 3.5f, Vec3(0, 0, 1));
            // Stretches the height by up to 1.5 percent either way, at a slightly different rate
            // from the sway so the two drift apart.
            pose = glm::scale(Mat4(1.0f), Vec3(1, 1 + std::sin(t * 2.6f + phase) * 0.015f, 1)) * pose;
            break;
    }
    return pose;
}

void FrameExtract::AddMesh(const MeshRenderer& renderer, const Mat4& model, const Outline* outline,
                           DrawList& out) {
    if (renderer.meshKind() == kGlowKind) {
        // Light, not a body: no outline, no shadow, and no depth of its own, so it never hides what stands in
        // it. 1 across at scale 1, lying on its origin.
        const Vec3 p(model[3]);
        // The lengths of the matrix columns are the scales along X and Z, whatever the rotation; a
        // larger scale of 3 gives a radius of 1.5.
        const float radius = 0.5f * std::max(glm::length(Vec3(model[0])), glm::length(Vec3(model[2])));
        out.glows.push_back({Vec4(p.x, p.y + 0.02f, p.z, radius), ToVec(renderer.baseColor())});
        return;
    }
    const MeshLibrary::Kind kind = MeshLibrary::KindOf(renderer.meshKind());
    Color base = renderer.baseColor();
    Color emission = Color::Clear();
    // The material tints the renderer's colour by multiplying it, alpha included. This has to come
    // before the detail colour is derived, so that a derived detail carries the tint too.
    if (const auto& material = renderer.currentMaterial()) {
        const Color tint = material->color();
        base = Color{base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a};
        if (material->HasColor(Material::kEmissionColor))
            emission = material->GetColor(Material::kEmissionColor);
    }
    // An alpha of zero or less means that no detail colour was given.
    Color detail = renderer.detailColor();
    if (detail.a <= 0) detail = DerivedDetail(kind, base);
    const MeshInstance instance{model, ToVec(base), ToVec(detail),
                                Vec4(emission.r, emission.g, emission.b, 0)};
    // An outlined mesh goes into two lists of its kind, the body and the hull, and not into the
    // plain one. The fourth component of the last vector holds the hull's width and stays 0 for
    // bodies.
    if (outline) {
        out.outlined[kind].push_back(instance);
        // The outline's width is in design pixels; about 1/120 of a world unit each at play distance.
        const Color oc = outline->outlineColor();
        out.hulls[kind].push_back(
            MeshInstance{model, ToVec(oc), ToVec(oc), Vec4(0, 0, 0, 0.012f * outline->outlineWidth())});
    } else {
        out.plain[kind].push_back(instance);
    }
    if (const float radius = ShadowRadius(kind); radius > 0) {
        // Figures and bushes stand on their origin: the shadow lies there, on whatever they stand on (ground,
        // a merge tile). Centred kinds cast onto the ground below, fading as they rise.
        const Vec3 p(model[3]);
        const bool standing =
            kind == MeshLibrary::Humanoid || kind == MeshLibrary::HumanoidReach || kind == MeshLibrary::Bush;
        const float scale = std::max(glm::length(Vec3(model[0])), glm::length(Vec3(model[2])));
        // Half the scaled height is taken off to get from the centre of a unit-high mesh to its
        // underside. A capsule of scale 1 at y = 3 is 2.5 up: its alpha halves to 0.21 and its
        // radius grows from 0.6 to 0.75.
        const float height = standing ? 0.0f : std::max(0.0f, p.y - 0.5f * glm::length(Vec3(model[1])));
        const float floorY = standing ? p.y : 0.0f;
        const float alpha = 0.42f * std::clamp(1.0f - height / 5.0f, 0.0f, 1.0f);
        // From a height of 5 the alpha is zero, so nothing is added.
        if (alpha > 0.01f)
            out.shadows.push_back({Vec4(p.x, floorY + 0.025f, p.z, radius * scale * (1 + height * 0.1f)),
                                   Vec4(0, 0, 0, alpha)});
    }
}

// Works out each particle afresh from its age and a hash of its identity, so the path is a formula
// of time and does not depend on the frame rate.
void FrameExtract::AddParticles(const ParticleSystem& system, const Mat4& model, DrawList& out) {
    const auto& m = system.main();
    const auto& shape = system.shape();
    const Vec3 origin(model[3]);
    // Normalizing the columns removes the scale: an object's size does not change how far or how
    // fast its particles fly.
    const glm::mat3 rotation = glm::mat3(glm::normalize(Vec3(model[0])), glm::normalize(Vec3(model[1])),
                                         glm::normalize(Vec3(model[2])));
    const uint32_t seed = static_cast<uint32_t>(system.Id().index) * 7919u;
    // An end colour with zero alpha counts as unset, and the particle then fades out in its start
    // colour.
    const Color end =
        m.endColor.a > 0 ? m.endColor : Color{m.startColor.r, m.startColor.g, m.startColor.b, 0};
    // Keeps the division by the lifetime below from dividing by zero.
    const float lifetime = std::max(m.startLifetime, 0.001f);
    // The radius of the cone one unit above its tip. The tangent grows without limit towards 90
    // degrees, hence the cap at 89.
    const float cone = std::tan(std::clamp(shape.angle, 0.0f, 89.0f) * math::kDeg2Rad);
    for (int i = 0; i < system.particleCount(); ++i) {
        const float age = system.ParticleAge(i);
        // The birth time is part of the id, so a slot that is used again gets a new direction,
        // speed and size. Unsigned arithmetic wraps, which is harmless for a hash.
        const uint32_t id = seed + static_cast<uint32_t>(system.ParticleSlot(i)) * 2654435761u +
                            static_cast<uint32_t>(system.ParticleBirth(i) * 977.0);
        const float h1 = Hash01(id), h2 = Hash01(id + 1), h3 = Hash01(id + 2), h4 = Hash01(id + 3);
        Vec3 dir;
        if (shape.shape == ParticleSystem::Shape::Cone) {
            // The square root spreads directions evenly over the cone's disc instead of crowding
            // its middle. At 45 degrees the disc's radius is 1, and h2 = 0.25 gives r = 0.5.
            const float a = h1 * 6.2831853f, r = std::sqrt(h2) * cone;
            dir = glm::normalize(Vec3(std::cos(a) * r, 1, std::sin(a) * r));
        } else {
            // A height chosen evenly, with the circle's radius taken from it, covers the sphere
            // evenly. The height goes into Y, so a hemisphere opens along the object's own up
            // axis.
            const float z = shape.shape == ParticleSystem::Shape::Hemisphere ? h1 : h1 * 2 - 1;
            const float a = h2 * 6.2831853f, r = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = Vec3(std::cos(a) * r, z, std::sin(a) * r);
        }
        const float speed = m.startSpeed * (0.6f + 0.4f * h3);
        Vec3 local = dir * (speed * age) + dir * (shape.radius * h4);
        Vec3 p = origin + rotation * local;
        // Applied after the rotation, so gravity pulls down in the world however the system is
        // turned.
        p.y -= 0.5f * 9.81f * m.gravityModifier * age * age;
        const float t = age / lifetime;
        const Color c{
            m.startColor.r + (end.r - m.startColor.r) * t, m.startColor.g + (end.g - m.startColor.g) * t,
            m.startColor.b + (end.b - m.startColor.b) * t, m.startColor.a + (end.a - m.startColor.a) * t};
        // Half the width, since the start size is halved; endSize is a factor on it, not a size.
        // With startSize 0.4, endSize 0, t = 0.5 and h4 = 0.5 the result is 0.1.
        const float size = m.startSize * 0.5f * (1 + (m.endSize - 1) * t) * (0.75f + 0.5f * h4);
        // Drawing over the interface takes precedence over additive.
        auto& list = m.overInterface ? out.overlayParticles
                     : m.additive    ? out.additiveParticles
                                     : out.particles;
        list.push_back({Vec4(p, size), ToVec(c)});
    }
}

void FrameExtract::AddTrail(const TrailRenderer& trail, const Vec3& cameraPos, DrawList& out) {
    const size_t n = trail.positionCount();
    // One point makes no segment, and the divisions by n - 1 below need at least two.
    if (n < 2) return;
    Color color = Color{1.0f, 0.93f, 0.55f, 0.85f};
    if (const auto& material = trail.sharedMaterial()) color = material->color();
    // A ribbon facing the camera; two triangles per segment, as a plain list (no strips to restart).
    auto sideAt = [&](size_t i) {
        const Vec3 p = trail.GetPosition(i);
        const Vec3 next = trail.GetPosition(std::min(i + 1, n - 1));
        const Vec3 prev = trail.GetPosition(i > 0 ? i - 1 : 0);
        // Perpendicular to both the path and the line to the camera. The path's direction comes
        // from the neighbouring points, or from the point itself at either end. Repeated points or
        // a path straight at the camera give no usable length, so the X axis stands in.
        Vec3 side = glm::cross(next - prev, cameraPos - p);
        const float len = glm::length(side);
        return len > 1e-5f ? side / len : Vec3(1, 0, 0);
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        // Curve time 0 is the newest point (the end of the list).
        const float t0 = 1.0f - static_cast<float>(i) / static_cast<float>(n - 1);
        const float t1 = 1.0f - static_cast<float>(i + 1) / static_cast<float>(n - 1);
        const float w0 = 0.5f * trail.widthCurve().Evaluate(t0), w1 = 0.5f * trail.widthCurve().Evaluate(t1);
        const Vec3 a = trail.GetPosition(i), b = trail.GetPosition(i + 1);
        // Neighbouring segments compute the same side and width for the point they share, so their
        // edges meet without gaps.
        const Vec3 sa = sideAt(i) * w0, sb = sideAt(i + 1) * w1;
        // Fades along the length: with five points the alpha factors are 0, 0.25, 0.5, 0.75 and 1
        // from oldest to newest.
        const Vec4 ca(color.r, color.g, color.b, color.a * (1 - t0)),
            cb(color.r, color.g, color.b, color.a * (1 - t1));
        const DrawList::ColorVertex segment[] = {{a - sa, ca}, {a + sa, ca}, {b + sb, cb},
                                                 {a - sa, ca}, {b + sb, cb}, {b - sb, cb}};
        out.trails.insert(out.trails.end(), std::begin(segment), std::end(segment));
    }
}

void FrameExtract::VisitWorld(const GameObject& object, const Mat4& parent, const Outline* outline,
                              DrawList& out) {
    if (!object.activeInHierarchy()) return;
    Mat4 model = parent * LocalMatrix(object.transform());
    // Pose and outline are settled in this first pass, so the order of an object's components does
    // not affect how its meshes are drawn. The type test is for the exact class; a derived class
    // does not match.
    for (const auto& c : object.components()) {
        const Component* component = c.get();
        const std::type_info& type = typeid(*component);
        if (type == typeid(Canvas)) {
            const auto* canvas = static_cast<const Canvas*>(component);
            // The return below applies to disabled and nested canvases too, so nothing under a
            // canvas reaches the mesh lists.
            if (canvas->enabled() && canvas->isRootCanvas()) _canvases.push_back({canvas, object.sequence()});
            return;  // interface trees are drawn with the canvases
        }
        // Replaces the inherited outline for this object and its descendants; a disabled one
        // leaves the parent's in force.
        if (type == typeid(Outline) && component->enabled()) outline = static_cast<const Outline*>(component);
        if (type == typeid(Animator) && component->enabled())
            model = model * PoseMatrix(*static_cast<const Animator*>(component), object.Id().index,
                                       static_cast<float>(Time::time()));
    }
    for (const auto& c : object.components()) {
        const Component* component = c.get();
        if (!component->enabled()) continue;
        const std::type_info& type = typeid(*component);
        if (type == typeid(MeshRenderer)) {
            AddMesh(*static_cast<const MeshRenderer*>(component), model, outline, out);
        } else if (type == typeid(ParticleSystem)) {
            const auto* system = static_cast<const ParticleSystem*>(component);
            if (system->particleCount() > 0) AddParticles(*system, model, out);
        } else if (type == typeid(TrailRenderer)) {
            // Kept for later because the ribbon must face a camera whose position is not yet read.
            _trails.push_back(static_cast<const TrailRenderer*>(component));
        }
    }
    for (const auto& child : object.children()) VisitWorld(*child, model, outline, out);
}

void FrameExtract::AddCanvas(const Canvas& canvas) {
    // VisitUi applies the canvas's own local matrix, so it is given the parent's; passing the
    // canvas's world matrix would apply that step twice.
    const Transform* parent = canvas.transform().parent();
    VisitUi(canvas.gameObject(), parent ? parent->localToWorldMatrix() : Mat4(1.0f), 1.0f);
}

void FrameExtract::VisitUi(const GameObject& object, const Mat4& parent, float alpha) {
    if (!object.activeInHierarchy()) return;
    const Mat4 m = parent * LocalMatrix(object.transform());
    for (const auto& c : object.components()) {
        const Component* component = c.get();
        const std::type_info& type = typeid(*component);
        // A disabled nested canvas hides its whole subtree.
        if (type == typeid(Canvas) && !component->enabled()) return;
        if (type == typeid(CanvasGroup) && component->enabled())
            alpha *= static_cast<const CanvasGroup*>(component)->alpha();
    }
    // Group alphas multiply on the way down, so 0.5 inside 0.5 gives 0.25. Below this limit the
    // whole branch is skipped, as the fade is less than one step of an 8-bit channel.
    if (alpha <= 0.002f) return;
    // An object without a rectangle draws nothing itself, but its children are still visited.
    const RectTransform* rect = object.GetComponent<RectTransform>();
    for (const auto& c : object.components()) {
        const Component* component = c.get();
        if (!component->enabled() || !rect) continue;
        const std::type_info& type = typeid(*component);
        if (type == typeid(Image)) {
            const auto* image = static_cast<const Image*>(component);
            Color color = image->color();
            color.a *= alpha;
            _ui.AddImage(*image, m, rect->rect(), color);
        } else if (type == typeid(Text)) {
            const auto* text = static_cast<const Text*>(component);
            Color color = text->color();
            color.a *= alpha;
            _ui.AddText(*text, m, rect->rect(), color, alpha);
        }
    }
    for (const auto& child : object.children()) VisitUi(*child, m, alpha);
}

Mat4 FrameExtract::ShakenView(const Mat4& view) {
    if (_shake <= 0) return view;
    const float age = static_cast<float>(Time::time() - _shakeStart);
    // At full strength and half the time, 0.125 s, k is 0.5 and the shift is at most 0.06 along
    // each axis.
    const float k = _shake * std::max(0.0f, 1 - age / kShakeSeconds);
    if (k <= 0) {
        // Ends the shake, so later frames leave at the first test.
        _shake = 0;
        return view;
    }
    // Multiplied on the left of the view, the shift runs along the camera's right and up axes, not
    // the world's.
    return glm::translate(Mat4(1.0f), Vec3(std::sin(age * 91.0f), std::cos(age * 77.0f), 0) * (0.12f * k)) *
           view;
}

void FrameExtract::Extract(DrawList& out) {
    out.Clear();
    _canvases.clear();
    _trails.clear();
    _ui.Clear();
    Engine* engine = Engine::TryCurrent();
    if (engine)
        for (const auto& scene : engine->world().scenes())
            for (const auto& root : scene->rootObjects()) VisitWorld(*root, Mat4(1.0f), nullptr, out);
    // World canvases first, then screen canvases; each by sorting order, ties in creation order.
    // std::sort: a stable sort would take a scratch buffer from the heap every frame; creation order breaks
    // ties.
    std::sort(_canvases.begin(), _canvases.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        // Both passes below go through this one order and pick out their own render mode.
        const bool aw = a.canvas->renderMode() == RenderMode::WorldSpace;
        const bool bw = b.canvas->renderMode() == RenderMode::WorldSpace;
        if (aw != bw) return aw;
        if (a.canvas->sortingOrder() != b.canvas->sortingOrder())
            return a.canvas->sortingOrder() < b.canvas->sortingOrder();
        return a.sequence < b.sequence;
    });

    // The sky: a gradient from the camera's background colour down to a pale horizon, which the fog matches.
    const Camera* camera = engine ? Camera::main() : nullptr;
    const Color background = camera ? camera->backgroundColor() : Color{0.16f, 0.2f, 0.28f, 1};
    out.skyTop = Vec3(background.r, background.g, background.b);
    out.skyHorizon = glm::mix(out.skyTop, Vec3(1.0f, 0.97f, 0.92f), 0.45f);

    if (camera) {
        const Mat4 view = ShakenView(camera->worldToCameraMatrix());
        out.hasCamera = true;
        out.viewProj = camera->projectionMatrix() * view;
        out.cameraPos = camera->transform().position();
        // The first two columns of the inverse view are the camera's right and up directions in
        // the world.
        const Mat4 inverseView = glm::inverse(view);
        out.cameraRight = Vec3(inverseView[0]);
        out.cameraUp = Vec3(inverseView[1]);
        for (const TrailRenderer* trail : _trails) AddTrail(*trail, out.cameraPos, out);
        for (const CanvasEntry& entry : _canvases)
            if (entry.canvas->renderMode() == RenderMode::WorldSpace) AddCanvas(*entry.canvas);
    }
    // World and screen quads share one vertex list, and this count marks where the screen ones
    // begin. It must be read between the two canvas passes; without a camera it is zero.
    out.worldUiQuads = _ui.quadCount();

    // One unit is one pixel, with the origin at the bottom left; the wide depth range keeps
    // elements with a Z offset or a tilt from being clipped.
    out.screenProj = glm::ortho(0.0f, static_cast<float>(Screen::width()), 0.0f,
                                static_cast<float>(Screen::height()), -10000.0f, 10000.0f);
    if (!_interfaceHidden)
        for (const CanvasEntry& entry : _canvases)
            if (entry.canvas->renderMode() != RenderMode::WorldSpace) AddCanvas(*entry.canvas);
    // Must follow the last AddCanvas, since this hands over the batch's finished vertices.
    _ui.SwapVertices(out.uiVertices);
}

}  // namespace horde
