#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/GlBackend.h"
#include "render/Letterbox.h"

namespace horde {

// Draws the running engine's scene: lit low-poly meshes of the MeshRenderers with blob shadows, outlines,
// hit flashes, particles and trails, then the world and screen canvases. Each frame takes two steps: the
// extract reads the scene into a draw list (FrameExtract, no graphics context), and the back end draws that
// list (GlBackend). It only reads the scene. The picture is drawn at the size asked for into its own target,
// which is copied into the window's viewport and kept for screenshots. Needs a current OpenGL 3.3 context;
// everything it draws with is allocated on the first frames and reused after.
class GameRenderer {
public:
    // `contentDir` may hold fonts/ with the text face; otherwise the system's DejaVu Sans Bold is used.
    static std::unique_ptr<GameRenderer> Create(const std::string& contentDir, std::string* error);
    ~GameRenderer();
    GameRenderer(const GameRenderer&) = delete;
    GameRenderer& operator=(const GameRenderer&) = delete;

    // Draws the current scene into the target, `width` x `height` pixels (the design aspect).
    void Render(int width, int height);
    // Copies the last picture into the window's framebuffer (drawable `windowWidth` x `windowHeight`),
    // letterboxed into `viewport`.
    void Present(int windowWidth, int windowHeight, const Viewport& viewport);

    // The last picture as rows of RGBA bytes, top row first; false before the first Render.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

    // Leaves the screen canvases out (the developer panel's hide-all-windows switch).
    void SetInterfaceHidden(bool hidden);

    // A short shake of the view (a played haptic); `strength` 0..1.
    void Shake(float strength);

    using Stats = RenderStats;
    const Stats& lastFrameStats() const { return _stats; }

    struct Impl;

private:
    GameRenderer();
    std::unique_ptr<Impl> _impl;
    Stats _stats;
};

}  // namespace horde
