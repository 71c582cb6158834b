#include "render/GameRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <typeinfo>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/Outline.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "render/FontAtlas.h"
#include "render/GlProgram.h"
#include "render/MeshLibrary.h"
#include "render/Shaders.h"
#include "render/UiBatch.h"

namespace horde {

namespace {

struct MeshInstance {
    Mat4 model;
    Vec4 colorA;
    Vec4 colorB;
    Vec4 extra;  // emission rgb, outline push (world units)
};
struct SpriteInstance {
    Vec4 positionSize;
    Vec4 color;
};
struct ColorVertex {
    Vec3 position;
    Vec4 color;
};
struct CanvasEntry {
    const Canvas* canvas;
    uint64_t sequence;
};

constexpr const char* kEmission = "_EmissionColor";

Vec4 ToVec(const Color& c) {
    return Vec4(c.r, c.g, c.b, c.a);
}

Mat4 LocalMatrix(const Transform& t) {
    return glm::translate(Mat4(1.0f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(Mat4(1.0f), t.localScale());
}

// A colour slightly lighter than `c`, for the head of a figure when content gives no detail colour.
Color Lighter(const Color& c, float k) {
    return Color{c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}
Color Scaled(const Color& c, float k) {
    return Color{c.r * k, c.g * k, c.b * k, c.a};
}

float Hash01(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float EaseOut(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return 1 - (1 - t) * (1 - t);
}

// The pose an animator's state gives its figure: an extra local transform, in the animator object's space.
Mat4 PoseOf(const Animator& animator, uint32_t phaseSeed) {
    const float t = static_cast<float>(Time::time());
    const float phase = Hash01(phaseSeed) * 6.2831853f;
    std::string_view action = animator.GetCurrentStateName(0);
    // Without a controller the latest trigger tells what the figure is doing.
    for (size_t i = animator.historySize(); i-- > 0 && i + 8 >= animator.historySize();) {
        const Animator::Call& call = animator.historyAt(i);
        if (call.kind == Animator::CallKind::Play || call.kind == Animator::CallKind::EnterState) break;
        if (call.kind == Animator::CallKind::SetTrigger) {
            action = call.name;
            break;
        }
    }
    const float normalized = animator.GetCurrentNormalizedTime(0);
    const float speed = animator.GetFloat("Speed");
    Mat4 pose(1.0f);
    auto rotate = [&](float degrees, Vec3 axis) {
        pose = pose * glm::rotate(Mat4(1.0f), degrees * math::kDeg2Rad, axis);
    };
    if (action == "Death" || action == "Dead" || action == "Lie") {
        rotate(-84.0f * EaseOut(normalized * 2.5f), Vec3(1, 0, 0));
        pose = glm::translate(Mat4(1.0f), Vec3(0, 0.25f * EaseOut(normalized * 2.5f), 0)) * pose;
    } else if (action == "StandUp") {
        const float up = EaseOut(normalized * 1.3f);
        rotate(-84.0f * (1 - up), Vec3(1, 0, 0));
    } else if (action == "GoAttack" || action == "Attack") {
        rotate(28.0f, Vec3(1, 0, 0));
    } else if (action == "GoPickUp" || action == "PickUp") {
        pose = glm::translate(Mat4(1.0f), Vec3(0, 0.35f, 0));
        rotate(std::sin(t * 9.0f + phase) * 10.0f, Vec3(0, 0, 1));
        rotate(std::sin(t * 7.0f + phase) * 6.0f, Vec3(1, 0, 0));
    } else if (speed > 0.1f || action == "Run" || action == "GoMove") {
        const float bob = std::abs(std::sin(t * 11.0f + phase));
        pose = glm::translate(Mat4(1.0f), Vec3(0, bob * 0.12f, 0));
        rotate(9.0f, Vec3(1, 0, 0));
        rotate(std::sin(t * 11.0f + phase) * 5.0f, Vec3(0, 0, 1));
    } else {
        rotate(std::sin(t * 2.2f + phase) * 3.5f, Vec3(0, 0, 1));
        pose = glm::scale(Mat4(1.0f), Vec3(1, 1 + std::sin(t * 2.6f + phase) * 0.015f, 1)) * pose;
    }
    return pose;
}

// Blob shadow radius per unit of scale, and whether the kind casts one.
float ShadowRadius(MeshLibrary::Kind kind) {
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

}  // namespace

struct GameRenderer::Impl {
    FontAtlas font;
    MeshLibrary meshes;
    UiBatch ui{font};

    GLuint meshProgram = 0, spriteProgram = 0, colorProgram = 0, uiProgram = 0, skyProgram = 0;
    GLuint meshVao = 0, meshVbo = 0, meshIbo = 0, instanceVbo = 0;
    GLuint spriteVao = 0, quadVbo = 0, spriteInstanceVbo = 0;
    GLuint colorVao = 0, colorVbo = 0;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    GLuint blitVao = 0, blitVbo = 0;
    GLuint atlasTexture = 0;
    size_t instanceCapacity = 0, spriteCapacity = 0, colorCapacity = 0, uiCapacity = 0, uiIndexQuads = 0;

    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0, resolveFbo = 0, resolveTexture = 0;
    int targetWidth = 0, targetHeight = 0, samples = 0;
    bool hasFrame = false;

    // Reused every frame.
    std::array<std::vector<MeshInstance>, MeshLibrary::Count> plain, outlined, hulls;
    std::vector<MeshInstance> instanceStaging;
    std::vector<SpriteInstance> shadows, particles;
    std::vector<ColorVertex> trails;
    std::vector<CanvasEntry> canvases;
    std::vector<const TrailRenderer*> trailList;

    float shake = 0;
    double shakeStart = 0;
    bool interfaceHidden = false;

    bool Init(const std::string& contentDir, std::string* error);
    bool InitGl(std::string* error);
    void EnsureTarget(int width, int height);
    void Collect();
    void VisitWorld(const GameObject& object, const Mat4& parent, const Outline* outline);
    void AddMesh(const MeshRenderer& renderer, const Mat4& model, const Outline* outline);
    void AddParticles(const ParticleSystem& system, const Mat4& model);
    void AddTrail(const TrailRenderer& trail, const Vec3& cameraPos);
    void VisitUi(const GameObject& object, const Mat4& parent, float alpha);
    void DrawMeshes(const std::array<std::vector<MeshInstance>, MeshLibrary::Count>& lists, Stats& stats);
    void DrawSprites(const std::vector<SpriteInstance>& list, float mode, Stats& stats);
    void DrawUi(const Mat4& proj, Stats& stats);
    void Render(int width, int height, Stats& stats);
};

bool GameRenderer::Impl::Init(const std::string& contentDir, std::string* error) {
    // A face under content/fonts wins, so a designer can change it; else the system's DejaVu Sans Bold. One
    // that cannot be used must not cost the window: warn and draw with the default.
    std::string why;
    const std::string fontPath = ContentFontPath(contentDir, &why);
    if (!fontPath.empty()) {
        if (font.Build(fontPath, &why)) return InitGl(error);
        font = FontAtlas();
    }
    if (!why.empty()) Log::Warning("{}; the text uses the default face instead", why);
    if (!font.Build(HORDE_SYSTEM_FONT, error)) return false;
    return InitGl(error);
}

bool GameRenderer::Impl::InitGl(std::string* error) {
    const std::pair<GLuint*, std::pair<const char*, const char*>> programs[] = {
        {&meshProgram, {shaders::kMeshVertex, shaders::kMeshFragment}},
        {&spriteProgram, {shaders::kSpriteVertex, shaders::kSpriteFragment}},
        {&colorProgram, {shaders::kColorVertex, shaders::kColorFragment}},
        {&uiProgram, {shaders::kUiVertex, shaders::kUiFragment}},
        {&skyProgram, {shaders::kBlitVertex, shaders::kSkyFragment}},
    };
    for (const auto& [program, sources] : programs) {
        *program = gl::BuildProgram(sources.first, sources.second, error);
        if (!*program) return false;
    }

    // Meshes: one vertex and index buffer for every kind; instances in a second buffer.
    glGenVertexArrays(1, &meshVao);
    glBindVertexArray(meshVao);
    glGenBuffers(1, &meshVbo);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(meshes.vertices().size() * sizeof(MeshLibrary::Vertex)),
                 meshes.vertices().data(), GL_STATIC_DRAW);
    const GLsizei vstride = sizeof(MeshLibrary::Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, vstride,
                          reinterpret_cast<void*>(offsetof(MeshLibrary::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, vstride,
                          reinterpret_cast<void*>(offsetof(MeshLibrary::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, vstride,
                          reinterpret_cast<void*>(offsetof(MeshLibrary::Vertex, part)));
    glGenBuffers(1, &meshIbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshes.indices().size() * sizeof(uint32_t)),
                 meshes.indices().data(), GL_STATIC_DRAW);
    glGenBuffers(1, &instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint a = 3; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }

    // Unit quad corners for sprites, and a full-screen pair of triangles.
    const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &spriteVao);
    glBindVertexArray(spriteVao);
    glGenBuffers(1, &quadVbo);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &spriteInstanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, spriteInstanceVbo);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance),
                          reinterpret_cast<void*>(sizeof(Vec4)));
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &blitVao);
    glBindVertexArray(blitVao);
    glGenBuffers(1, &blitVbo);
    glBindBuffer(GL_ARRAY_BUFFER, blitVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    glGenVertexArrays(1, &colorVao);
    glBindVertexArray(colorVao);
    glGenBuffers(1, &colorVbo);
    glBindBuffer(GL_ARRAY_BUFFER, colorVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<void*>(sizeof(Vec3)));

    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    glGenBuffers(1, &uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glGenBuffers(1, &uiIbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    using V = UiBatch::Vertex;
    const GLsizei us = sizeof(V);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(V, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(V, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, us, reinterpret_cast<void*>(offsetof(V, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(V, shape)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, us, reinterpret_cast<void*>(offsetof(V, outline)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(V, extra)));
    glBindVertexArray(0);

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, font.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(4, static_cast<int>(maxSamples));

    for (auto& list : plain) list.reserve(256);
    for (auto& list : outlined) list.reserve(64);
    for (auto& list : hulls) list.reserve(64);
    instanceStaging.reserve(2048);
    shadows.reserve(512);
    particles.reserve(2048);
    trails.reserve(2048);
    canvases.reserve(32);
    trailList.reserve(128);
    return glGetError() == GL_NO_ERROR || (error && (*error = "OpenGL error while setting up", false));
}

void GameRenderer::Impl::EnsureTarget(int width, int height) {
    if (width == targetWidth && height == targetHeight && msaaFbo) return;
    if (msaaFbo) {
        glDeleteFramebuffers(1, &msaaFbo);
        glDeleteRenderbuffers(1, &msaaColor);
        glDeleteRenderbuffers(1, &msaaDepth);
        glDeleteFramebuffers(1, &resolveFbo);
        glDeleteTextures(1, &resolveTexture);
    }
    targetWidth = width;
    targetHeight = height;
    glGenRenderbuffers(1, &msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &msaaFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);

    glGenTextures(1, &resolveTexture);
    glBindTexture(GL_TEXTURE_2D, resolveTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTexture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GameRenderer::Impl::AddMesh(const MeshRenderer& renderer, const Mat4& model, const Outline* outline) {
    const MeshLibrary::Kind kind = MeshLibrary::KindOf(renderer.meshKind());
    Color base = renderer.baseColor();
    Color emission = Color::Clear();
    if (const auto& material = renderer.currentMaterial()) {
        const Color tint = material->color();
        base = Color{base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a};
        if (material->HasColor(kEmission)) emission = material->GetColor(kEmission);
    }
    Color detail = renderer.detailColor();
    if (detail.a <= 0) {
        // Without a detail colour: a lighter head for figures, a darker shade for bushes, dark squares for
        // the checker, a bright rim for tiles.
        switch (kind) {
            case MeshLibrary::Humanoid:
            case MeshLibrary::HumanoidReach:
                detail = Lighter(base, 0.18f);
                break;
            case MeshLibrary::Bush:
                detail = Scaled(base, 0.78f);
                break;
            case MeshLibrary::Checker:
                detail = Color{0.08f, 0.08f, 0.09f, 1};
                break;
            case MeshLibrary::Tile:
                detail = Lighter(base, 0.35f);
                break;
            default:
                detail = base;
                break;
        }
    }
    const MeshInstance instance{model, ToVec(base), ToVec(detail),
                                Vec4(emission.r, emission.g, emission.b, 0)};
    if (outline) {
        outlined[kind].push_back(instance);
        // The outline's width is in design pixels; about 1/120 of a world unit each at play distance.
        const Color oc = outline->outlineColor();
        hulls[kind].push_back(
            MeshInstance{model, ToVec(oc), ToVec(oc), Vec4(0, 0, 0, 0.012f * outline->outlineWidth())});
    } else {
        plain[kind].push_back(instance);
    }
    if (const float radius = ShadowRadius(kind); radius > 0) {
        // Figures and bushes stand on their origin: the shadow lies there, on whatever they stand on (ground,
        // a merge tile). Centred kinds cast onto the ground below, fading as they rise.
        const Vec3 p(model[3]);
        const bool standing =
            kind == MeshLibrary::Humanoid || kind == MeshLibrary::HumanoidReach || kind == MeshLibrary::Bush;
        const float scale = std::max(glm::length(Vec3(model[0])), glm::length(Vec3(model[2])));
        const float height = standing ? 0.0f : std::max(0.0f, p.y - 0.5f * glm::length(Vec3(model[1])));
        const float floorY = standing ? p.y : 0.0f;
        const float alpha = 0.42f * std::clamp(1.0f - height / 5.0f, 0.0f, 1.0f);
        if (alpha > 0.01f)
            shadows.push_back({Vec4(p.x, floorY + 0.025f, p.z, radius * scale * (1 + height * 0.1f)),
                               Vec4(0, 0, 0, alpha)});
    }
}

void GameRenderer::Impl::AddParticles(const ParticleSystem& system, const Mat4& model) {
    const auto& m = system.main();
    const auto& shape = system.shape();
    const Vec3 origin(model[3]);
    const glm::mat3 rotation = glm::mat3(glm::normalize(Vec3(model[0])), glm::normalize(Vec3(model[1])),
                                         glm::normalize(Vec3(model[2])));
    const uint32_t seed = static_cast<uint32_t>(system.Id().index) * 7919u;
    const Color end =
        m.endColor.a > 0 ? m.endColor : Color{m.startColor.r, m.startColor.g, m.startColor.b, 0};
    const float lifetime = std::max(m.startLifetime, 0.001f);
    const float cone = std::tan(std::clamp(shape.angle, 0.0f, 89.0f) * math::kDeg2Rad);
    for (int i = 0; i < system.particleCount(); ++i) {
        const float age = system.ParticleAge(i);
        const uint32_t id = seed + static_cast<uint32_t>(system.ParticleSlot(i)) * 2654435761u +
                            static_cast<uint32_t>(system.ParticleBirth(i) * 977.0);
        const float h1 = Hash01(id), h2 = Hash01(id + 1), h3 = Hash01(id + 2), h4 = Hash01(id + 3);
        Vec3 dir;
        if (shape.shape == ParticleSystem::Shape::Cone) {
            const float a = h1 * 6.2831853f, r = std::sqrt(h2) * cone;
            dir = glm::normalize(Vec3(std::cos(a) * r, 1, std::sin(a) * r));
        } else {
            const float z = shape.shape == ParticleSystem::Shape::Hemisphere ? h1 : h1 * 2 - 1;
            const float a = h2 * 6.2831853f, r = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = Vec3(std::cos(a) * r, z, std::sin(a) * r);
        }
        const float speed = m.startSpeed * (0.6f + 0.4f * h3);
        Vec3 local = dir * (speed * age) + dir * (shape.radius * h4);
        Vec3 p = origin + rotation * local;
        p.y -= 0.5f * 9.81f * m.gravityModifier * age * age;
        const float t = age / lifetime;
        const Color c{
            m.startColor.r + (end.r - m.startColor.r) * t, m.startColor.g + (end.g - m.startColor.g) * t,
            m.startColor.b + (end.b - m.startColor.b) * t, m.startColor.a + (end.a - m.startColor.a) * t};
        const float size = m.startSize * 0.5f * (1 + (m.endSize - 1) * t) * (0.75f + 0.5f * h4);
        particles.push_back({Vec4(p, size), ToVec(c)});
    }
}

void GameRenderer::Impl::AddTrail(const TrailRenderer& trail, const Vec3& cameraPos) {
    const size_t n = trail.positionCount();
    if (n < 2) return;
    Color color = Color{1.0f, 0.93f, 0.55f, 0.85f};
    if (const auto& material = trail.sharedMaterial()) color = material->color();
    // A ribbon facing the camera; two triangles per segment, as a plain list (no strips to restart).
    auto sideAt = [&](size_t i) {
        const Vec3 p = trail.GetPosition(i);
        const Vec3 next = trail.GetPosition(std::min(i + 1, n - 1));
        const Vec3 prev = trail.GetPosition(i > 0 ? i - 1 : 0);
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
        const Vec3 sa = sideAt(i) * w0, sb = sideAt(i + 1) * w1;
        const Vec4 ca(color.r, color.g, color.b, color.a * (1 - t0)),
            cb(color.r, color.g, color.b, color.a * (1 - t1));
        trails.push_back({a - sa, ca});
        trails.push_back({a + sa, ca});
        trails.push_back({b + sb, cb});
        trails.push_back({a - sa, ca});
        trails.push_back({b + sb, cb});
        trails.push_back({b - sb, cb});
    }
}

void GameRenderer::Impl::VisitWorld(const GameObject& object, const Mat4& parent, const Outline* outline) {
    if (!object.activeInHierarchy()) return;
    Mat4 model = parent * LocalMatrix(object.transform());
    for (const auto& c : object.components()) {
        const Component* component = c.get();
        const std::type_info& type = typeid(*component);
        if (type == typeid(Canvas)) {
            const auto* canvas = static_cast<const Canvas*>(component);
            if (canvas->enabled() && canvas->isRootCanvas()) canvases.push_back({canvas, object.sequence()});
            return;  // interface trees are drawn with the canvases
        }
        if (type == typeid(Outline) && component->enabled()) outline = static_cast<const Outline*>(component);
        if (type == typeid(Animator) && component->enabled())
            model = model * PoseOf(*static_cast<const Animator*>(component), object.Id().index);
    }
    for (const auto& c : object.components()) {
        const Component* component = c.get();
        if (!component->enabled()) continue;
        const std::type_info& type = typeid(*component);
        if (type == typeid(MeshRenderer)) {
            AddMesh(*static_cast<const MeshRenderer*>(component), model, outline);
        } else if (type == typeid(ParticleSystem)) {
            const auto* system = static_cast<const ParticleSystem*>(component);
            if (system->particleCount() > 0) AddParticles(*system, model);
        } else if (type == typeid(TrailRenderer)) {
            trailList.push_back(static_cast<const TrailRenderer*>(component));
        }
    }
    for (const auto& child : object.children()) VisitWorld(*child, model, outline);
}

void GameRenderer::Impl::Collect() {
    for (auto& list : plain) list.clear();
    for (auto& list : outlined) list.clear();
    for (auto& list : hulls) list.clear();
    shadows.clear();
    particles.clear();
    trails.clear();
    canvases.clear();
    trailList.clear();
    Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    for (const auto& scene : engine->world().scenes())
        for (const auto& root : scene->rootObjects()) VisitWorld(*root, Mat4(1.0f), nullptr);
    // World canvases first, then screen canvases; each by sorting order, ties in creation order.
    // std::sort: a stable sort would take a scratch buffer from the heap every frame; creation order breaks
    // ties.
    std::sort(canvases.begin(), canvases.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        const bool aw = a.canvas->renderMode() == RenderMode::WorldSpace;
        const bool bw = b.canvas->renderMode() == RenderMode::WorldSpace;
        if (aw != bw) return aw;
        if (a.canvas->sortingOrder() != b.canvas->sortingOrder())
            return a.canvas->sortingOrder() < b.canvas->sortingOrder();
        return a.sequence < b.sequence;
    });
}

void GameRenderer::Impl::VisitUi(const GameObject& object, const Mat4& parent, float alpha) {
    if (!object.activeInHierarchy()) return;
    const Mat4 m = parent * LocalMatrix(object.transform());
    for (const auto& c : object.components()) {
        const Component* component = c.get();
        const std::type_info& type = typeid(*component);
        if (type == typeid(Canvas) && !component->enabled()) return;
        if (type == typeid(CanvasGroup) && component->enabled())
            alpha *= static_cast<const CanvasGroup*>(component)->alpha();
    }
    if (alpha <= 0.002f) return;
    const RectTransform* rect = object.GetComponent<RectTransform>();
    for (const auto& c : object.components()) {
        const Component* component = c.get();
        if (!component->enabled() || !rect) continue;
        const std::type_info& type = typeid(*component);
        if (type == typeid(Image)) {
            const auto* image = static_cast<const Image*>(component);
            Color color = image->color();
            color.a *= alpha;
            ui.AddImage(*image, m, rect->rect(), color);
        } else if (type == typeid(Text)) {
            const auto* text = static_cast<const Text*>(component);
            Color color = text->color();
            color.a *= alpha;
            ui.AddText(*text, m, rect->rect(), color, alpha);
        }
    }
    for (const auto& child : object.children()) VisitUi(*child, m, alpha);
}

void GameRenderer::Impl::DrawMeshes(const std::array<std::vector<MeshInstance>, MeshLibrary::Count>& lists,
                                    Stats& stats) {
    instanceStaging.clear();
    for (const auto& list : lists) instanceStaging.insert(instanceStaging.end(), list.begin(), list.end());
    if (instanceStaging.empty()) return;
    glBindVertexArray(meshVao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const size_t bytes = instanceStaging.size() * sizeof(MeshInstance);
    if (bytes > instanceCapacity) {
        instanceCapacity = std::max(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instanceStaging.data());
    size_t first = 0;
    for (int kind = 0; kind < MeshLibrary::Count; ++kind) {
        const size_t count = lists[kind].size();
        if (count == 0) continue;
        const size_t base = first * sizeof(MeshInstance);
        for (GLuint col = 0; col < 4; ++col)
            glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  reinterpret_cast<void*>(base + col * sizeof(Vec4)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, colorA)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, colorB)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, extra)));
        const MeshLibrary::Range& range = meshes.range(static_cast<MeshLibrary::Kind>(kind));
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(range.firstIndex * sizeof(uint32_t)),
                                static_cast<GLsizei>(count));
        ++stats.drawCalls;
        stats.meshInstances += static_cast<int>(count);
        first += count;
    }
}

void GameRenderer::Impl::DrawSprites(const std::vector<SpriteInstance>& list, float mode, Stats& stats) {
    if (list.empty()) return;
    glUseProgram(spriteProgram);
    glUniform1f(glGetUniformLocation(spriteProgram, "u_mode"), mode);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteInstanceVbo);
    const size_t bytes = list.size() * sizeof(SpriteInstance);
    if (bytes > spriteCapacity) {
        spriteCapacity = std::max(bytes, spriteCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), list.data());
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(list.size()));
    ++stats.drawCalls;
}

void GameRenderer::Impl::DrawUi(const Mat4& proj, Stats& stats) {
    const auto& vertices = ui.vertices();
    if (vertices.empty()) return;
    const size_t quads = vertices.size() / 4;
    glUseProgram(uiProgram);
    glUniformMatrix4fv(glGetUniformLocation(uiProgram, "u_proj"), 1, GL_FALSE, &proj[0][0]);
    glUniform1i(glGetUniformLocation(uiProgram, "u_atlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    const size_t bytes = vertices.size() * sizeof(UiBatch::Vertex);
    if (bytes > uiCapacity) {
        uiCapacity = std::max(bytes, uiCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    if (quads > uiIndexQuads) {
        uiIndexQuads = std::max(quads, uiIndexQuads * 2);
        std::vector<uint32_t> indices;  // only when the interface grows past its largest frame so far
        indices.reserve(uiIndexQuads * 6);
        for (uint32_t q = 0; q < uiIndexQuads; ++q)
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + i);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.uiQuads += static_cast<int>(quads);
}

void GameRenderer::Impl::Render(int width, int height, Stats& stats) {
    stats = Stats{};
    EnsureTarget(width, height);
    Collect();

    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    const Camera* camera = Camera::main();
    const Color background = camera ? camera->backgroundColor() : Color{0.16f, 0.2f, 0.28f, 1};
    const Vec3 top(background.r, background.g, background.b);
    const Vec3 horizon = glm::mix(top, Vec3(1.0f, 0.97f, 0.92f), 0.45f);

    // The sky: a gradient from the camera's background colour down to a pale horizon, which the fog matches.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(skyProgram);
    glUniform3fv(glGetUniformLocation(skyProgram, "u_top"), 1, &top[0]);
    glUniform3fv(glGetUniformLocation(skyProgram, "u_bottom"), 1, &horizon[0]);
    glBindVertexArray(blitVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats.drawCalls;

    if (camera) {
        Mat4 view = camera->worldToCameraMatrix();
        if (shake > 0) {
            const float age = static_cast<float>(Time::time() - shakeStart);
            const float k = shake * std::max(0.0f, 1 - age / 0.25f);
            if (k > 0)
                view = glm::translate(Mat4(1.0f),
                                      Vec3(std::sin(age * 91.0f), std::cos(age * 77.0f), 0) * (0.12f * k)) *
                       view;
            else
                shake = 0;
        }
        const Mat4 viewProj = camera->projectionMatrix() * view;
        const Vec3 cameraPos = camera->transform().position();
        const Mat4 inverseView = glm::inverse(view);
        const Vec3 right(inverseView[0]), up(inverseView[1]);
        for (const TrailRenderer* trail : trailList) AddTrail(*trail, cameraPos);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glUseProgram(meshProgram);
        glUniformMatrix4fv(glGetUniformLocation(meshProgram, "u_viewProj"), 1, GL_FALSE, &viewProj[0][0]);
        glUniform3fv(glGetUniformLocation(meshProgram, "u_cameraPos"), 1, &cameraPos[0]);
        const Vec3 sun = glm::normalize(Vec3(0.45f, -0.85f, 0.35f));
        const Vec3 sunColor(0.95f, 0.86f, 0.72f), sky(0.52f, 0.58f, 0.7f), ground(0.42f, 0.38f, 0.33f);
        glUniform3fv(glGetUniformLocation(meshProgram, "u_sunDirection"), 1, &sun[0]);
        glUniform3fv(glGetUniformLocation(meshProgram, "u_sunColor"), 1, &sunColor[0]);
        glUniform3fv(glGetUniformLocation(meshProgram, "u_skyColor"), 1, &sky[0]);
        glUniform3fv(glGetUniformLocation(meshProgram, "u_groundColor"), 1, &ground[0]);
        glUniform3fv(glGetUniformLocation(meshProgram, "u_fogColor"), 1, &horizon[0]);
        glUniform2f(glGetUniformLocation(meshProgram, "u_fogRange"), 45.0f, 170.0f);
        glUniform1f(glGetUniformLocation(meshProgram, "u_unlit"), 0);
        DrawMeshes(plain, stats);

        // Outlined bodies mark the stencil; their pushed-out hulls then show only around them.
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        DrawMeshes(outlined, stats);
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glUniform1f(glGetUniformLocation(meshProgram, "u_unlit"), 1);
        DrawMeshes(hulls, stats);
        glDisable(GL_STENCIL_TEST);

        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glUseProgram(spriteProgram);
        glUniformMatrix4fv(glGetUniformLocation(spriteProgram, "u_viewProj"), 1, GL_FALSE, &viewProj[0][0]);
        glUniform3fv(glGetUniformLocation(spriteProgram, "u_right"), 1, &right[0]);
        glUniform3fv(glGetUniformLocation(spriteProgram, "u_up"), 1, &up[0]);
        DrawSprites(shadows, 0, stats);
        if (!trails.empty()) {
            glUseProgram(colorProgram);
            glUniformMatrix4fv(glGetUniformLocation(colorProgram, "u_viewProj"), 1, GL_FALSE,
                               &viewProj[0][0]);
            glBindVertexArray(colorVao);
            glBindBuffer(GL_ARRAY_BUFFER, colorVbo);
            const size_t bytes = trails.size() * sizeof(ColorVertex);
            if (bytes > colorCapacity) {
                colorCapacity = std::max(bytes, colorCapacity * 2);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(colorCapacity), nullptr,
                             GL_DYNAMIC_DRAW);
            }
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), trails.data());
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(trails.size()));
            ++stats.drawCalls;
        }
        DrawSprites(particles, 1, stats);
        stats.particles = static_cast<int>(particles.size());
        glDepthMask(GL_TRUE);

        // World canvases (bars and labels over heads) stay readable over the bodies.
        glDisable(GL_DEPTH_TEST);
        for (const CanvasEntry& entry : canvases) {
            if (entry.canvas->renderMode() != RenderMode::WorldSpace) continue;
            ui.Clear();
            VisitUi(entry.canvas->gameObject(),
                    entry.canvas->transform().parent()
                        ? entry.canvas->transform().parent()->localToWorldMatrix()
                        : Mat4(1.0f),
                    1.0f);
            DrawUi(viewProj, stats);
        }
    }

    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const Mat4 screenProj = glm::ortho(0.0f, static_cast<float>(Screen::width()), 0.0f,
                                       static_cast<float>(Screen::height()), -10000.0f, 10000.0f);
    ui.Clear();
    for (const CanvasEntry& entry : canvases) {
        if (entry.canvas->renderMode() == RenderMode::WorldSpace || interfaceHidden) continue;
        const Transform* parent = entry.canvas->transform().parent();
        VisitUi(entry.canvas->gameObject(), parent ? parent->localToWorldMatrix() : Mat4(1.0f), 1.0f);
    }
    DrawUi(screenProj, stats);
    glDisable(GL_BLEND);

    // Resolve the samples into the picture that is shown and kept.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    hasFrame = true;
}

GameRenderer::GameRenderer() : _impl(std::make_unique<Impl>()) {}
GameRenderer::~GameRenderer() = default;

std::unique_ptr<GameRenderer> GameRenderer::Create(const std::string& contentDir, std::string* error) {
    auto renderer = std::unique_ptr<GameRenderer>(new GameRenderer());
    if (!renderer->_impl->Init(contentDir, error)) return nullptr;
    return renderer;
}

void GameRenderer::Render(int width, int height) {
    _impl->Render(std::max(width, 1), std::max(height, 1), _stats);
}

void GameRenderer::Present(int windowWidth, int windowHeight, const Viewport& viewport) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0.02f, 0.02f, 0.03f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (!_impl->hasFrame) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _impl->resolveFbo);
    glBlitFramebuffer(0, 0, _impl->targetWidth, _impl->targetHeight, viewport.x, viewport.y,
                      viewport.x + viewport.width, viewport.y + viewport.height, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GameRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    if (!_impl->hasFrame) return false;
    width = _impl->targetWidth;
    height = _impl->targetHeight;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _impl->resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom up; images top down.
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

void GameRenderer::SetInterfaceHidden(bool hidden) {
    _impl->interfaceHidden = hidden;
}

void GameRenderer::Shake(float strength) {
    _impl->shake = std::clamp(strength, 0.0f, 1.0f);
    _impl->shakeStart = Engine::TryCurrent() ? Time::time() : 0.0;
}

}  // namespace horde
