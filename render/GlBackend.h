#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/Letterbox.h"

namespace horde {

class FontAtlas;
class MeshLibrary;
struct DrawList;

// What one drawn frame cost.
struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int uiQuads = 0;
    int particles = 0;
};

// Draws a frame's draw list with OpenGL 3.3 core / OpenGL ES 3.0 into its own target (multisampled, then
// resolved), which is copied into the window and kept for screenshots. Every OpenGL call of the renderer's
// frame lives here; programs, buffers and uniform locations are made once, and buffers only grow.
class GlBackend {
public:
    GlBackend();
    ~GlBackend();
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    // Needs a current context. Uploads the meshes and the font atlas; false (and why) when a program does not
    // build or the driver reports an error.
    bool Init(const MeshLibrary& meshes, const FontAtlas& font, std::string* error);

    // Draws `list` into the target, `width` x `height` pixels.
    void Draw(const DrawList& list, int width, int height, RenderStats& stats);
    // Copies the last picture into the window's framebuffer (drawable `windowWidth` x `windowHeight`),
    // letterboxed into `viewport`.
    void Present(int windowWidth, int windowHeight, const Viewport& viewport);
    // The last picture as rows of RGBA bytes, top row first; false before the first Draw.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace horde
