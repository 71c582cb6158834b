#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"
#include "render/FontAtlas.h"

namespace horde {

class Image;
class Text;

// Builds the interface's quads for one frame into reused arrays: images by their sprite name (plain,
// rounded, pill, circle, ring, drop, button, panel, coin and the icon glyphs), texts from the font atlas.
// Positions are the canvas's world space (screen pixels on a screen canvas).
class UiBatch {
public:
    struct Vertex {
        float x, y, z;
        float u, v;
        uint8_t color[4];
        float shape[4];  // mode, parameter (corner radius, ring width), quad size in canvas units
        uint8_t outline[4];
        float extra[4];  // outline reach in distance-field units, radial fill amount, fill origin, clockwise
    };
    enum Mode : int { Solid = 0, Rounded = 1, Ellipse = 2, Ring = 3, Glyph = 4, Drop = 5, SoftShadow = 6 };

    explicit UiBatch(const FontAtlas& font) : _font(font) {}

    void Clear() { _vertices.clear(); }
    const std::vector<Vertex>& vertices() const { return _vertices; }
    size_t quadCount() const { return _vertices.size() / 4; }
    // Hands the built quads over without a copy; `other` comes back as the next frame's (cleared) storage.
    void SwapVertices(std::vector<Vertex>& other) { _vertices.swap(other); }

    // `m` is the element's local-to-canvas-world matrix, `r` its rectangle in local units, `color` the colour
    // with the canvas groups' alpha applied.
    void AddImage(const Image& image, const Mat4& m, const Rect& r, const Color& color);
    void AddText(const Text& text, const Mat4& m, const Rect& r, const Color& color, float groupAlpha);

    // A quad of local rectangle `r` (uv 0..1 across it) in `mode`.
    void AddShape(const Mat4& m, const Rect& r, Mode mode, float parameter, const Color& color,
                  Vec2 uv0 = Vec2(0), Vec2 uv1 = Vec2(1), float radialFill = 1, int fillOrigin = 0,
                  bool clockwise = true);
    // One glyph of the font centred in `r`, as large as fits, turned counter-clockwise by `quarterTurns`
    // quarter turns.
    void AddIcon(const Mat4& m, const Rect& r, uint32_t codepoint, const Color& color, const Color& outline,
                 float outlineWidth, int quarterTurns = 0);
    // Lays out and adds a line-broken string in `r`.
    void AddString(std::string_view text, const Mat4& m, const Rect& r, float fontSize, int alignment,
                   const Color& color, const Color& outline, float outlineWidth);

private:
    // `uvTurns` turns the texture counter-clockwise inside the quad by quarter turns.
    void PushQuad(const Mat4& m, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& color,
                  const float shape[4], const Color& outline, const float extra[4], int uvTurns = 0);
    float MeasureLine(std::string_view text, size_t begin, size_t end) const;

    const FontAtlas& _font;
    std::vector<Vertex> _vertices;
};

}  // namespace horde
