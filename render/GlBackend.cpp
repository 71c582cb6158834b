/*
 * Turns one frame's draw list into OpenGL calls and keeps the resulting picture. Init builds the
 * programs, then the mesh buffers, then the remaining buffers and the font texture, and must
 * succeed before Draw. Draw sizes the target, uploads the interface, and paints from back to
 * front: sky, meshes, outlines, translucent sprites and trails, world canvases, screen canvases.
 * It then resolves the multisampled target into a plain texture, which Present scales into the
 * window and ReadPixels copies out. The helpers share the GL state that Draw sets between them, so
 * the order of its calls matters.
 */
#include "render/GlBackend.h"

#include "render/Gl.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "render/DrawList.h"
#include "render/FontAtlas.h"
#include "render/GlProgram.h"
#include "render/MeshLibrary.h"
#include "render/Shaders.h"
#include "render/UiBatch.h"

namespace horde {

namespace {

using MeshInstance = DrawList::MeshInstance;
using SpriteInstance = DrawList::SpriteInstance;
using ColorVertex = DrawList::ColorVertex;

// One vertex attribute read from the bound array buffer, `offset` bytes into each element; `divisor` 1 reads
// it once per instance.
void Attribute(GLuint index, GLint size, GLenum type, GLsizei stride, size_t offset, GLuint divisor = 0,
               GLboolean normalized = GL_FALSE) {
    // These calls record into the bound vertex array object, and the pointer keeps the array
    // buffer bound at this moment. Both must therefore be bound before the call, and binding
    // another buffer later does not change the attribute.
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, type, normalized, stride, reinterpret_cast<void*>(offset));
    if (divisor) glVertexAttribDivisor(index, divisor);
}

// Writes `bytes` to the start of the buffer bound at `target`, growing it (to at least twice its size) only
// when the frame needs more than it holds.
void Upload(GLenum target, size_t& capacity, const void* data, size_t bytes) {
    // With a capacity of 1000 bytes, a need of 1500 allocates 2000, and a need of 5000 allocates
    // 5000. Doubling keeps a slowly growing scene from reallocating every frame. The buffer name
    // stays the same, so attribute pointers already recorded for it remain valid.
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

// Makes a vertex array whose attribute 0 is a corner of the quad, two floats each. It returns with
// both the vertex array and `vbo` still bound, which BuildBuffers relies on to add the sprite's
// instance attributes to the same object.
GLuint StaticQuadVao(GLuint& vbo) {
    // Unit quad corners as a pair of triangles.
    static constexpr float kQuad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
    Attribute(0, 2, GL_FLOAT, 0, 0);
    return vao;
}

// The light and fog of every frame (world units for the fog's start and end).
constexpr Vec3 kSunColor(0.95f, 0.86f, 0.72f), kSkyLight(0.52f, 0.58f, 0.7f),
    kGroundLight(0.42f, 0.38f, 0.33f);
constexpr float kFogStart = 45.0f, kFogEnd = 170.0f;

}  // namespace

// All GL object names and sizes behind the back end. A name of 0 means not created yet.
// BuildPrograms, BuildMeshes and BuildBuffers fill it once; the target and the growing buffers
// change later, as frames need them.
struct GlBackend::Impl {
    struct MeshUniforms {
        GLint viewProj, cameraPos, fogColor, unlit;
    };
    struct SpriteUniforms {
        GLint viewProj, right, up, mode;
    };

    GLuint meshProgram = 0, spriteProgram = 0, colorProgram = 0, uiProgram = 0, skyProgram = 0;
    MeshUniforms mesh{};
    SpriteUniforms sprite{};
    // -1 is the location GL gives for a uniform the program does not have, and setting a uniform
    // at -1 is silently ignored.
    GLint colorViewProj = -1, uiProj = -1, skyTop = -1, skyBottom = -1;

    GLuint meshVao = 0, meshVbo = 0, meshIbo = 0, instanceVbo = 0;
    GLuint spriteVao = 0, quadVbo = 0, spriteInstanceVbo = 0;
    GLuint colorVao = 0, colorVbo = 0;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    GLuint blitVao = 0, blitVbo = 0;
    GLuint atlasTexture = 0;
    // The first four are buffer sizes in bytes, as Upload keeps them; `uiIndexQuads` instead
    // counts the quads that the index buffer covers.
    size_t instanceCapacity = 0, spriteCapacity = 0, colorCapacity = 0, uiCapacity = 0, uiIndexQuads = 0;
    // Copied from the library in BuildMeshes, so drawing does not read the library again.
    std::array<MeshLibrary::Range, MeshLibrary::Count> ranges{};

    // Drawing goes to the multisampled renderbuffers. The resolve texture holds the finished
    // picture at the same size, and is what Present and ReadPixels read.
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0, resolveFbo = 0, resolveTexture = 0;
    int targetWidth = 0, targetHeight = 0, samples = 0;
    // Set at the end of the first Draw and not cleared again; until then Present only clears the
    // window and ReadPixels returns false.
    bool hasFrame = false;

    std::vector<MeshInstance> instanceStaging;  // the kinds' lists back to back, reused every frame
    std::vector<uint32_t> uiIndices;            // only grows when the interface outgrows its largest frame

    bool BuildPrograms(std::string* error);
    void BuildMeshes(const MeshLibrary& meshes);
    void BuildBuffers(const FontAtlas& font);
    void EnsureTarget(int width, int height);
    void UploadUi(const DrawList& list);
    void DrawMeshes(const DrawList::MeshLists& lists, RenderStats& stats);
    void DrawSprites(const std::vector<SpriteInstance>& list, float mode, RenderStats& stats);
    void DrawTrails(const std::vector<ColorVertex>& trails, const Mat4& viewProj, RenderStats& stats);
    void DrawUi(const Mat4& proj, size_t firstQuad, size_t quads, RenderStats& stats);
};

bool GlBackend::Impl::BuildPrograms(std::string* error) {
    // Pairs each program's slot with its vertex and fragment sources. The first one that fails
    // ends the build, so `error` describes that program.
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
    mesh = {glGetUniformLocation(meshProgram, "u_viewProj"), glGetUniformLocation(meshProgram, "u_cameraPos"),
            glGetUniformLocation(meshProgram, "u_fogColor"), glGetUniformLocation(meshProgram, "u_unlit")};
    sprite = {glGetUniformLocation(spriteProgram, "u_viewProj"),
              glGetUniformLocation(spriteProgram, "u_right"), glGetUniformLocation(spriteProgram, "u_up"),
              glGetUniformLocation(spriteProgram, "u_mode")};
    colorViewProj = glGetUniformLocation(colorProgram, "u_viewProj");
    uiProj = glGetUniformLocation(uiProgram, "u_proj");
    skyTop = glGetUniformLocation(skyProgram, "u_top");
    skyBottom = glGetUniformLocation(skyProgram, "u_bottom");

    // What never changes between frames is set once.
    glUseProgram(meshProgram);
    // The raw vector is about 1.023 long; normalising gives roughly (0.44, -0.83, 0.34).
    const Vec3 sun = glm::normalize(Vec3(0.45f, -0.85f, 0.35f));
    glUniform3fv(glGetUniformLocation(meshProgram, "u_sunDirection"), 1, &sun[0]);
    glUniform3fv(glGetUniformLocation(meshProgram, "u_sunColor"), 1, &kSunColor[0]);
    glUniform3fv(glGetUniformLocation(meshProgram, "u_skyColor"), 1, &kSkyLight[0]);
    glUniform3fv(glGetUniformLocation(meshProgram, "u_groundColor"), 1, &kGroundLight[0]);
    glUniform2f(glGetUniformLocation(meshProgram, "u_fogRange"), kFogStart, kFogEnd);
    glUseProgram(uiProgram);
    // The sampler reads texture unit 0, the unit DrawUi makes active before it binds the atlas. A
    // uniform belongs to the program in use, hence the glUseProgram before each group.
    glUniform1i(glGetUniformLocation(uiProgram, "u_atlas"), 0);
    glUseProgram(0);
    return true;
}

// Records the geometry shared by all kinds in `meshVao`: attributes 0 to 2 advance per vertex, 3
// to 9 per instance.
void GlBackend::Impl::BuildMeshes(const MeshLibrary& meshes) {
    // One vertex and index buffer for every kind; instances in a second buffer.
    glGenVertexArrays(1, &meshVao);
    glBindVertexArray(meshVao);
    glGenBuffers(1, &meshVbo);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(meshes.vertices().size() * sizeof(MeshLibrary::Vertex)),
                 meshes.vertices().data(), GL_STATIC_DRAW);
    using MV = MeshLibrary::Vertex;
    Attribute(0, 3, GL_FLOAT, sizeof(MV), offsetof(MV, position));
    Attribute(1, 3, GL_FLOAT, sizeof(MV), offsetof(MV, normal));
    Attribute(2, 1, GL_FLOAT, sizeof(MV), offsetof(MV, part));
    glGenBuffers(1, &meshIbo);
    // The index buffer binding is part of the vertex array, so DrawMeshes gets it back by binding
    // `meshVao` alone. Attributes 0 to 2 likewise keep pointing at `meshVbo` when the instance
    // buffer is bound below.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshes.indices().size() * sizeof(uint32_t)),
                 meshes.indices().data(), GL_STATIC_DRAW);
    glGenBuffers(1, &instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Pointed at each kind's run of instances when it is drawn.
    for (GLuint a = 3; a <= 9; ++a) {
        // Seven attributes of four floats: 3 to 6 are the columns of a matrix, 7 and 8 the two
        // colours, 9 the extra values. DrawMeshes must set their pointers before it draws.
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    for (int kind = 0; kind < MeshLibrary::Count; ++kind)
        ranges[kind] = meshes.range(static_cast<MeshLibrary::Kind>(kind));
}

// Sets up the vertex arrays for sprites, the full-screen quad, trails and interface, then the font
// texture and the sample count. The growing buffers get no storage here; the first Upload
// allocates it.
void GlBackend::Impl::BuildBuffers(const FontAtlas& font) {
    spriteVao = StaticQuadVao(quadVbo);
    // `spriteVao` is still bound from StaticQuadVao, so the two instance attributes join the
    // quad's corners in it.
    glGenBuffers(1, &spriteInstanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, spriteInstanceVbo);
    Attribute(1, 4, GL_FLOAT, sizeof(SpriteInstance), offsetof(SpriteInstance, positionSize), 1);
    Attribute(2, 4, GL_FLOAT, sizeof(SpriteInstance), offsetof(SpriteInstance, color), 1);

    blitVao = StaticQuadVao(blitVbo);

    glGenVertexArrays(1, &colorVao);
    glBindVertexArray(colorVao);
    glGenBuffers(1, &colorVbo);
    glBindBuffer(GL_ARRAY_BUFFER, colorVbo);
    Attribute(0, 3, GL_FLOAT, sizeof(ColorVertex), offsetof(ColorVertex, position));
    Attribute(1, 4, GL_FLOAT, sizeof(ColorVertex), offsetof(ColorVertex, color));

    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    glGenBuffers(1, &uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glGenBuffers(1, &uiIbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
    using V = UiBatch::Vertex;
    Attribute(0, 3, GL_FLOAT, sizeof(V), offsetof(V, x));
    Attribute(1, 2, GL_FLOAT, sizeof(V), offsetof(V, u));
    // Colours are four bytes each, normalised so that 255 reaches the shader as 1.0.
    Attribute(2, 4, GL_UNSIGNED_BYTE, sizeof(V), offsetof(V, color), 0, GL_TRUE);
    Attribute(3, 4, GL_FLOAT, sizeof(V), offsetof(V, shape));
    Attribute(4, 4, GL_UNSIGNED_BYTE, sizeof(V), offsetof(V, outline), 0, GL_TRUE);
    Attribute(5, 4, GL_FLOAT, sizeof(V), offsetof(V, extra));
    glBindVertexArray(0);

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    // The atlas has one byte per texel and no padding between rows. The default alignment of 4
    // would misread rows whose length is not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, font.pixels().data());
    // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so without this
    // the texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // At most four samples: a driver limit of 8 gives 4, a limit of 2 gives 2. EnsureTarget uses
    // the result, so it must be known before the first Draw.
    samples = std::min(4, static_cast<int>(maxSamples));
    instanceStaging.reserve(2048);
}

// Rebuilds both framebuffers when the size differs from the last one, and otherwise returns at
// once. A rebuild drops the previous picture, so this is called only from Draw, which paints a new
// one straight away.
void GlBackend::Impl::EnsureTarget(int width, int height) {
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
    // Depth and stencil share one renderbuffer; the stencil part is what the outlines are cut
    // with.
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

// Draws one set of per-kind lists with one instanced call for each kind that has instances. The
// caller chooses the program, its uniforms and the depth and stencil state. Each call overwrites
// the instance buffer from its start; GL executes commands in order, so earlier draws still see
// their own data.
void GlBackend::Impl::DrawMeshes(const DrawList::MeshLists& lists, RenderStats& stats) {
    instanceStaging.clear();
    for (const auto& list : lists) instanceStaging.insert(instanceStaging.end(), list.begin(), list.end());
    if (instanceStaging.empty()) return;
    glBindVertexArray(meshVao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    Upload(GL_ARRAY_BUFFER, instanceCapacity, instanceStaging.data(),
           instanceStaging.size() * sizeof(MeshInstance));
    // `first` counts the instances of the kinds already passed. With 5 boxes and 3 spheres, the
    // boxes start at instance 0 and the spheres at byte 5 * sizeof(MeshInstance). The staging
    // order and this loop must both follow the kind order.
    size_t first = 0;
    for (int kind = 0; kind < MeshLibrary::Count; ++kind) {
        const size_t count = lists[kind].size();
        if (count == 0) continue;
        const size_t base = first * sizeof(MeshInstance);
        // GL 3.3 and ES 3.0 have no instanced draw with a base instance, so the pointers are moved
        // to the kind's run instead. The matrix columns are read from the start of the instance,
        // so the matrix must stay its first member.
        for (GLuint col = 0; col < 4; ++col)
            glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                                  reinterpret_cast<void*>(base + col * sizeof(Vec4)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, colorA)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, colorB)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                              reinterpret_cast<void*>(base + offsetof(MeshInstance, extra)));
        const MeshLibrary::Range& range = ranges[kind];
        // The range counts indices while GL wants a byte offset: a first index of 36 becomes byte
        // 144.
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(range.firstIndex * sizeof(uint32_t)),
                                static_cast<GLsizei>(count));
        ++stats.drawCalls;
        stats.meshInstances += static_cast<int>(count);
        first += count;
    }
}

// Draws a quad per instance in a single call. Only `mode` is set here; the camera matrix and axes
// must already be in the sprite program, where they persist while other programs are used. Draw
// passes mode 0 for shadows and glows, and 1 for particles.
void GlBackend::Impl::DrawSprites(const std::vector<SpriteInstance>& list, float mode, RenderStats& stats) {
    if (list.empty()) return;
    glUseProgram(spriteProgram);
    glUniform1f(sprite.mode, mode);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteInstanceVbo);
    Upload(GL_ARRAY_BUFFER, spriteCapacity, list.data(), list.size() * sizeof(SpriteInstance));
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(list.size()));
    ++stats.drawCalls;
}

// Draws the vertices as a plain triangle list, three per triangle, without indices. It leaves its
// own program in use, which is why DrawSprites selects its program on each call.
void GlBackend::Impl::DrawTrails(const std::vector<ColorVertex>& trails, const Mat4& viewProj,
                                 RenderStats& stats) {
    if (trails.empty()) return;
    glUseProgram(colorProgram);
    glUniformMatrix4fv(colorViewProj, 1, GL_FALSE, &viewProj[0][0]);
    glBindVertexArray(colorVao);
    glBindBuffer(GL_ARRAY_BUFFER, colorVbo);
    Upload(GL_ARRAY_BUFFER, colorCapacity, trails.data(), trails.size() * sizeof(ColorVertex));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(trails.size()));
    ++stats.drawCalls;
}

// Uploads the world and screen canvases together, once a frame, so both DrawUi calls only pick a
// span of quads. It must run before them.
void GlBackend::Impl::UploadUi(const DrawList& list) {
    const size_t quads = list.uiQuads();
    if (quads == 0) return;
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    Upload(GL_ARRAY_BUFFER, uiCapacity, list.uiVertices.data(),
           list.uiVertices.size() * sizeof(UiBatch::Vertex));
    if (quads > uiIndexQuads) {
        // The index pattern depends only on the quad's number, so it is rebuilt only when more
        // quads are needed than before. Quad 0 gives 0, 1, 2, 0, 2, 3 and quad 1 gives 4, 5, 6, 4,
        // 6, 7. The upload lands in `uiIbo` because `uiVao` is bound.
        uiIndexQuads = std::max(quads, uiIndexQuads * 2);
        uiIndices.clear();
        uiIndices.reserve(uiIndexQuads * 6);
        for (uint32_t q = 0; q < uiIndexQuads; ++q)
            for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) uiIndices.push_back(q * 4 + i);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiIndices.size() * sizeof(uint32_t)),
                     uiIndices.data(), GL_STATIC_DRAW);
    }
    glBindVertexArray(0);
}

// Draws `quads` quads starting at `firstQuad`. Six indices of four bytes make 24 bytes a quad, so
// with 12 world quads the screen canvases start at byte 288.
void GlBackend::Impl::DrawUi(const Mat4& proj, size_t firstQuad, size_t quads, RenderStats& stats) {
    if (quads == 0) return;
    glUseProgram(uiProgram);
    glUniformMatrix4fv(uiProj, 1, GL_FALSE, &proj[0][0]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glBindVertexArray(uiVao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(firstQuad * 6 * sizeof(uint32_t)));
    ++stats.drawCalls;
    stats.uiQuads += static_cast<int>(quads);
}

GlBackend::GlBackend() : _impl(std::make_unique<Impl>()) {}
GlBackend::~GlBackend() = default;

bool GlBackend::Init(const MeshLibrary& meshes, const FontAtlas& font, std::string* error) {
    if (!_impl->BuildPrograms(error)) return false;
    _impl->BuildMeshes(meshes);
    _impl->BuildBuffers(font);
    // GL keeps an error flag until it is read, so an error raised before Init fails it as well.
    // The comma expression stores the message and yields false; with a null `error` the result is
    // false too.
    return glGetError() == GL_NO_ERROR || (error && (*error = "OpenGL error while setting up", false));
}

void GlBackend::Draw(const DrawList& list, int width, int height, RenderStats& stats) {
    Impl& d = *_impl;
    // The draw helpers only add to the counts, so they must start from zero each frame.
    stats = RenderStats{};
    d.EnsureTarget(width, height);
    d.UploadUi(list);

    glBindFramebuffer(GL_FRAMEBUFFER, d.msaaFbo);
    glViewport(0, 0, width, height);
    // glClear obeys the scissor test and the depth and stencil write masks, so these are reset
    // first; otherwise part of the last frame could survive.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // With the depth test off, nothing is written to depth either. The sky fills the picture yet
    // leaves the cleared depth in place, so the meshes drawn next cover it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(d.skyProgram);
    glUniform3fv(d.skyTop, 1, &list.skyTop[0]);
    glUniform3fv(d.skyBottom, 1, &list.skyHorizon[0]);
    glBindVertexArray(d.blitVao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats.drawCalls;

    if (list.hasCamera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glUseProgram(d.meshProgram);
        glUniformMatrix4fv(d.mesh.viewProj, 1, GL_FALSE, &list.viewProj[0][0]);
        glUniform3fv(d.mesh.cameraPos, 1, &list.cameraPos[0]);
        // Fog takes the colour of the sky's horizon, so distant meshes fade towards the background
        // behind them.
        glUniform3fv(d.mesh.fogColor, 1, &list.skyHorizon[0]);
        glUniform1f(d.mesh.unlit, 0);
        d.DrawMeshes(list.plain, stats);

        // Outlined bodies mark the stencil; their pushed-out hulls then show only around them.
        glEnable(GL_STENCIL_TEST);
        // Each outlined body writes 1 to the stencil where it passes the depth test; parts hidden
        // behind nearer meshes keep the cleared 0.
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        d.DrawMeshes(list.outlined, stats);
        // Hulls draw only where the stencil is not 1. All bodies are marked before the first hull,
        // so no hull covers a marked pixel, even one belonging to another body. The stencil itself
        // is no longer changed.
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glUniform1f(d.mesh.unlit, 1);
        d.DrawMeshes(list.hulls, stats);
        glDisable(GL_STENCIL_TEST);

        glEnable(GL_BLEND);
        // Alpha uses its own factors so that blending does not thin the target: alpha 0.5 over 1
        // gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Translucent things are still tested against the meshes' depth but do not write it, so a
        // sprite cannot cut a hole in one drawn after it.
        glDepthMask(GL_FALSE);
        glUseProgram(d.spriteProgram);
        glUniformMatrix4fv(d.sprite.viewProj, 1, GL_FALSE, &list.viewProj[0][0]);
        glUniform3fv(d.sprite.right, 1, &list.cameraRight[0]);
        glUniform3fv(d.sprite.up, 1, &list.cameraUp[0]);
        d.DrawSprites(list.shadows, 0, stats);
        d.DrawTrails(list.trails, list.viewProj, stats);
        d.DrawSprites(list.particles, 1, stats);
        if (!list.glows.empty() || !list.additiveParticles.empty()) {
            // Additive blending adds light without darkening what lies behind. The usual blending
            // is put back afterwards for the canvases.
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            d.DrawSprites(list.glows, 0, stats);
            d.DrawSprites(list.additiveParticles, 1, stats);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        stats.particles = static_cast<int>(list.particles.size() + list.additiveParticles.size() +
                                           list.overlayParticles.size());
        glDepthMask(GL_TRUE);

        // World canvases (bars and labels over heads) stay readable over the bodies.
        glDisable(GL_DEPTH_TEST);
        d.DrawUi(list.viewProj, 0, list.worldUiQuads, stats);
    }

    // Set again because the camera block, which also sets them, is skipped when the scene has no
    // camera.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The screen canvases' quads follow the world canvases' in the shared buffer, so they start at
    // `worldUiQuads`.
    d.DrawUi(list.screenProj, list.worldUiQuads, list.screenUiQuads(), stats);
    if (list.hasCamera && !list.overlayParticles.empty()) {
        // The sprite program keeps the camera's uniforms set above.
        d.DrawSprites(list.overlayParticles, 1, stats);
    }
    glDisable(GL_BLEND);

    // Resolve the samples into the picture that is shown and kept.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolveFbo);
    // Resolving a multisampled buffer needs source and destination rectangles of equal size, so
    // scaling to the window is left to Present.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    d.hasFrame = true;
}

// Clears the whole window first, so the bars around `viewport` are near black, then stretches the
// resolved picture into the viewport with linear filtering. It does not redraw, so the same
// picture can be presented again at another window size.
void GlBackend::Present(int windowWidth, int windowHeight, const Viewport& viewport) {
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

// Reads the resolved texture's framebuffer at the size of the last Draw, whatever the window's
// size, and resizes `rgba` to fit. On false the outputs are left untouched.
bool GlBackend::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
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
    // Swaps rows from both ends towards the middle. With a height of 5, rows 0 and 4 then 1 and 3
    // change places, and row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    // Makes the picture opaque, whatever alpha the drawing left in the target; alpha is the fourth
    // byte of each pixel, at 3, 7, 11 and so on.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace horde
