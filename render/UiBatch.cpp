/*
 * Turns interface images and strings into quads of four vertices, appended to one array in call
 * order. AddImage looks up the sprite name and draws one or more layers through AddShape or
 * AddIcon; AddText settles the outline and hands its string to AddString, which breaks, shrinks
 * and places it. These paths end in PushQuad, which moves the corners by the element's matrix and
 * packs the colours into bytes. Layered looks count on the call order, adding their backmost layer
 * first.
 */
#include "render/UiBatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace horde {

namespace {

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Alpha is kept, so a shaded layer stays as see-through as the colour it came from.
Color Darker(const Color& c, float k) {
    return Color{c.r * k, c.g * k, c.b * k, c.a};
}

enum class Look { Plain, Rounded, Pill, Circle, Ring, Drop, Button, Panel, Coin, Shadow, Icon };
struct SpriteLook {
    std::string_view name;
    Look look;
    // Read for Look::Icon alone; the other looks leave it 0.
    uint32_t codepoint = 0;
    int quarterTurns = 0;  // counter-clockwise, for glyphs the font only has facing another way
};
// The sprite names content may give an Image; anything else draws as a plain rectangle.
constexpr SpriteLook kSprites[] = {
    {"rounded", Look::Rounded},
    {"pill", Look::Pill},
    {"circle", Look::Circle},
    {"ring", Look::Ring},
    {"drop", Look::Drop},
    {"button", Look::Button},
    {"panel", Look::Panel},
    {"coin", Look::Coin},
    {"shadow", Look::Shadow},
    {"star", Look::Icon, 0x2605},
    {"star_empty", Look::Icon, 0x2606},
    {"cog", Look::Icon, 0x2699},
    {"restart", Look::Icon, 0x21BB},
    // The font's filled pointing hand; its outlined ones read as a faint double line at pointer size.
    {"hand", Look::Icon, 0x261B, 1},
    {"hand_right", Look::Icon, 0x261B},
    {"arrow", Look::Icon, 0x279C},
    {"arrow_up", Look::Icon, 0x2B06},
    {"close", Look::Icon, 0x2715},
    {"flag", Look::Icon, 0x2691},
    {"head", Look::Icon, 0x263B},
    {"heart", Look::Icon, 0x2764},
    {"play", Look::Icon, 0x25B6},
    {"check", Look::Icon, 0x2714},
    {"warning", Look::Icon, 0x26A0},
    {"skull", Look::Icon, 0x2620},
    {"dot", Look::Icon, 0x25CF},
    {"exclamation", Look::Icon, '!'},
    {"question", Look::Icon, '?'},
    {"plus", Look::Icon, '+'},
    {"dollar", Look::Icon, '$'},
    {"vibration_on", Look::Icon, 0x224B},
    {"vibration_off", Look::Icon, 0x2715},
    // The names the interface's first templates used.
    {"bar_rounded", Look::Pill},
    {"button_rounded", Look::Button},
    {"panel_rounded", Look::Panel},
    {"icon_coin", Look::Coin},
    {"icon_close", Look::Icon, 0x2715},
    {"icon_head", Look::Icon, 0x263B},
    {"icon_restart", Look::Icon, 0x21BB},
    {"icon_settings", Look::Icon, 0x2699},
    {"icon_vibration_on", Look::Icon, 0x224B},
    {"icon_vibration_off", Look::Icon, 0x2715},
    {"icon_sound_on", Look::Icon, 0x266B},
    {"icon_sound_off", Look::Icon, 0x266A},
    {"star_filled", Look::Icon, 0x2605},
    {"pointer", Look::Icon, 0x261D},
};

// The first entry with the name wins. The result points into the static table, so it stays valid;
// an empty or unknown name gives nullptr, which AddImage draws as Look::Plain.
const SpriteLook* FindSprite(const std::string& name) {
    if (name.empty()) return nullptr;
    for (const SpriteLook& s : kSprites)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace

// Corners go lower left, lower right, upper right, upper left, with y up. Colours, shape and extra
// are repeated on all four vertices, so they stay constant across the quad while position and uv
// vary.
void UiBatch::PushQuad(const Mat4& m, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, const Color& color,
                       const float shape[4], const Color& outline, const float extra[4], int uvTurns) {
    const Vec2 corners[4] = {{p0.x, p0.y}, {p1.x, p0.y}, {p1.x, p1.y}, {p0.x, p1.y}};
    const Vec2 uvs[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
    // Corners run counter-clockwise, so turning the picture that way shows each corner the uv one before.
    const int shift = ((-uvTurns % 4) + 4) % 4;
    // For uvTurns 1 the shift is ((-1 % 4) + 4) % 4 = 3: corner 0 takes uvs[3] and corner 1 takes
    // uvs[0]. The added 4 is needed because C++ keeps the sign of a negative remainder.
    for (int i = 0; i < 4; ++i) {
        const Vec4 w = m * Vec4(corners[i], 0, 1);
        Vertex v{};
        v.x = w.x;
        v.y = w.y;
        v.z = w.z;
        v.u = uvs[(i + shift) % 4].x;
        v.v = uvs[(i + shift) % 4].y;
        v.color[0] = ToByte(color.r);
        v.color[1] = ToByte(color.g);
        v.color[2] = ToByte(color.b);
        v.color[3] = ToByte(color.a);
        std::copy_n(shape, 4, v.shape);
        v.outline[0] = ToByte(outline.r);
        v.outline[1] = ToByte(outline.g);
        v.outline[2] = ToByte(outline.b);
        v.outline[3] = ToByte(outline.a);
        std::copy_n(extra, 4, v.extra);
        _vertices.push_back(v);
    }
}

// The uv range cuts the quad, but the shape still carries the full size, so corners and rings are
// measured on the uncut picture. A 200 wide rectangle with uv1.x = 0.25 gives a 50 wide quad whose
// shape still says 200.
void UiBatch::AddShape(const Mat4& m, const Rect& r, Mode mode, float parameter, const Color& color, Vec2 uv0,
                       Vec2 uv1, float radialFill, int fillOrigin, bool clockwise) {
    if (color.a <= 0.002f || r.width <= 0 || r.height <= 0) return;
    const Vec2 full = r.size();
    const Vec2 p0 = r.min() + full * uv0;
    const Vec2 p1 = r.min() + full * uv1;
    const float shape[4] = {static_cast<float>(mode), parameter, full.x, full.y};
    const float extra[4] = {0, radialFill, static_cast<float>(fillOrigin), clockwise ? 1.0f : 0.0f};
    PushQuad(m, p0, p1, uv0, uv1, color, shape, Color::Clear(), extra);
}

void UiBatch::AddIcon(const Mat4& m, const Rect& r, uint32_t codepoint, const Color& color,
                      const Color& outline, float outlineWidth, int quarterTurns) {
    const FontAtlas::Glyph& g = _font.Find(codepoint);
    const bool sideways = (quarterTurns % 2) != 0;
    // The padding is taken off so that the visible glyph, not its atlas cell, is fitted to the
    // rectangle. A glyph without ink, such as a space, ends at or below 0 and is dropped.
    float gw = g.x1 - g.x0 - 2 * FontAtlas::kPadding;
    float gh = g.y1 - g.y0 - 2 * FontAtlas::kPadding;
    if (gw <= 0 || gh <= 0) return;
    if (sideways) std::swap(gw, gh);
    // A 40 by 20 glyph in a 100 by 100 rectangle gets min(2.5, 5) * 0.92 = 2.3, so it shows 92 by
    // 46.
    const float scale = std::min(r.width / gw, r.height / gh) * 0.92f;
    const Vec2 center = r.center();
    // The quad includes the padding again, since the outline needs room around the glyph to show
    // in.
    Vec2 half = Vec2(g.x1 - g.x0, g.y1 - g.y0) * 0.5f * scale;
    if (sideways) std::swap(half.x, half.y);
    const float shape[4] = {static_cast<float>(Glyph), 0, 0, 0};
    // Canvas units divided by scale are font units, which distancePerUnit turns into
    // distance-field units; the reach is capped at 0.45.
    const float reach =
        outlineWidth > 0 ? std::min(outlineWidth / scale * _font.distancePerUnit(), 0.45f) : 0.0f;
    const float extra[4] = {reach, 1, 0, 1};
    // g.v1 goes to the bottom edge and g.v0 to the top, because v in the atlas runs against the
    // canvas's y.
    PushQuad(m, center - half, center + half, Vec2(g.u0, g.v1), Vec2(g.u1, g.v0), color, shape, outline,
             extra, quarterTurns);
}

void UiBatch::AddImage(const Image& image, const Mat4& m, const Rect& r, const Color& color) {
    const SpriteLook* sprite = FindSprite(image.sprite());
    const Look look = sprite ? sprite->look : Look::Plain;

    // Filled images: straight fills cut the quad, radial fills cut by angle in the shader.
    Vec2 uv0(0), uv1(1);
    float radial = 1;
    // With a fill of 0.25, origin 1 sets uv0 to 0.75 and keeps the right or top quarter; another
    // origin sets uv1 to 0.25 and keeps the left or bottom one.
    if (image.type() == ImageType::Filled) {
        const float f = image.fillAmount();
        switch (image.fillMethod()) {
            case FillMethod::Horizontal:
                if (image.fillOrigin() == 1)
                    uv0.x = 1 - f;
                else
                    uv1.x = f;
                break;
            case FillMethod::Vertical:
                if (image.fillOrigin() == 1)
                    uv0.y = 1 - f;
                else
                    uv1.y = f;
                break;
            case FillMethod::Radial360:
                radial = f;
                break;
        }
        // Nothing is left to show at 0, whichever method is used, so no layer is added.
        if (f <= 0) return;
    }
    const float minSide = std::min(r.width, r.height);
    // Layers drawn through this share one uv range, so a filled image's layers are cut at the same
    // fraction of their own rectangles.
    auto shape = [&](const Rect& rr, Mode mode, float parameter, const Color& c) {
        AddShape(m, rr, mode, parameter, c, uv0, uv1, radial, image.fillOrigin(), image.fillClockwise());
    };
    switch (look) {
        case Look::Plain:
            shape(r, Solid, 0, color);
            break;
        case Look::Rounded:
            // The radius follows the shorter side up to a limit: a side of 60 gives 18, a side of
            // 200 gives 28 rather than 60.
            shape(r, Rounded, std::min(28.0f, minSide * 0.3f), color);
            break;
        case Look::Pill:
            // Half the shorter side is the largest radius that fits, which makes the ends half
            // circles.
            shape(r, Rounded, minSide * 0.5f, color);
            break;
        case Look::Circle:
            shape(r, Ellipse, 0, color);
            break;
        case Look::Ring:
            shape(r, Ring, std::max(3.0f, minSide * 0.12f), color);
            break;
        case Look::Drop:
            shape(r, Drop, 0, color);
            break;
        case Look::Shadow:
            shape(r, SoftShadow, minSide * 0.5f, color);
            break;
        case Look::Button: {
            // A darker lip under the face, so the button stands off the screen.
            const float lip = std::max(6.0f, r.height * 0.08f);
            const float radius = std::min(36.0f, minSide * 0.32f);
            // Added before the face, which covers all but its lowest strip. A button 100 high has
            // a lip of 8, reaching 8 below the image's rectangle.
            shape(Rect{r.x, r.y - lip, r.width, r.height}, Rounded, radius, Darker(color, 0.68f));
            shape(r, Rounded, radius, color);
            // For a height of 100 the gloss is 42 high and runs from 50 to 92, leaving 8 free at
            // the top. Its alpha is scaled by the button's, so both fade together.
            const float gloss = r.height * 0.42f;
            AddShape(
                m,
                Rect{r.x + radius * 0.5f, r.y + r.height - gloss - r.height * 0.08f, r.width - radius, gloss},
                Rounded, radius * 0.6f, Color{1, 1, 1, 0.14f * color.a});
            break;
        }
        case Look::Panel: {
            // With a shorter side of 200, grow is 8: the shadow spreads 8 to the left and right
            // and 16 below, while its top stays level with the panel's.
            const float grow = minSide * 0.04f;
            shape(Rect{r.x - grow, r.y - grow * 2, r.width + grow * 2, r.height + grow * 2}, SoftShadow,
                  minSide * 0.12f, Color{0, 0, 0, 0.35f * color.a});
            shape(r, Rounded, std::min(40.0f, minSide * 0.1f), color);
            break;
        }
        case Look::Coin: {
            // The full ellipse becomes the rim, since the face on top is inset by a tenth of the
            // shorter side. On a 100 by 100 coin the rim is 10 wide and the sign's box is 56 by
            // 56.
            shape(r, Ellipse, 0, Darker(color, 0.72f));
            const float inset = minSide * 0.1f;
            shape(Rect{r.x + inset, r.y + inset, r.width - 2 * inset, r.height - 2 * inset}, Ellipse, 0,
                  color);
            AddIcon(m,
                    Rect{r.x + minSide * 0.22f, r.y + minSide * 0.22f, r.width - minSide * 0.44f,
                         r.height - minSide * 0.44f},
                    '$', Darker(color, 0.62f), Color::Clear(), 0);
            break;
        }
        case Look::Icon:
            // The sprite is not null here: Look::Icon can only come from a table entry.
            AddIcon(m, r, sprite->codepoint, color, Color{0.1f, 0.1f, 0.12f, 0.55f * color.a},
                    std::max(2.0f, minSide * 0.04f), sprite->quarterTurns);
            break;
    }
}

// Offsets are bytes into the whole text, and the width is in font units before scaling.
// NextCodepoint moves i itself, which is why the loop has no step; cutting the view at `end` keeps
// a character from being read past the line.
float UiBatch::MeasureLine(std::string_view text, size_t begin, size_t end) const {
    float width = 0;
    for (size_t i = begin; i < end;) width += _font.Find(NextCodepoint(text.substr(0, end), i)).advance;
    return width;
}

void UiBatch::AddText(const Text& text, const Mat4& m, const Rect& r, const Color& color, float groupAlpha) {
    // The colour arrives with the group alpha applied, but the outline's comes straight from the
    // text and needs it here. An invisible outline gets width 0, so no reach is worked out for it.
    Color outline = text.outlineColor();
    outline.a *= groupAlpha;
    AddString(text.text(), m, r, static_cast<float>(text.fontSize()), static_cast<int>(text.alignment()),
              color, outline, outline.a > 0 ? text.outlineWidth() : 0.0f);
}

// Lines are broken at the asked size first, then one scale is lowered for the whole block; the
// breaks are not worked out again after shrinking.
void UiBatch::AddString(std::string_view text, const Mat4& m, const Rect& r, float fontSize, int alignment,
                        const Color& color, const Color& outline, float outlineWidth) {
    if (text.empty() || color.a <= 0.002f) return;
    float scale = fontSize / FontAtlas::kBakeSize;
    const float lineHeight = _font.lineHeight();

    // Lines: the text's own breaks, and words carried to the next line where a line would run out of the
    // rectangle. What still does not fit (a long word, too many lines) shrinks the whole text.
    struct Line {
        size_t begin, end;
    };
    // A fixed array avoids an allocation for each string; lines beyond the 48th are not drawn.
    std::array<Line, 48> lines;
    size_t lineCount = 0;
    // In font units, so that MeasureLine's results compare with it directly.
    const float maxWidth = r.width / scale;
    for (size_t begin = 0; lineCount < lines.size();) {
        // Without a further break find gives npos, which min turns into the text's end. A break as
        // the last character adds an empty line, so "a\n" counts as two.
        const size_t hardEnd = std::min(text.find('\n', begin), text.size());
        size_t lineBegin = begin;
        while (lineCount < lines.size()) {
            size_t end = hardEnd;
            if (MeasureLine(text, lineBegin, hardEnd) > maxWidth) {
                // The last space that keeps the line inside, if any.
                size_t cut = std::string_view::npos;
                for (size_t space = text.find(' ', lineBegin);
                     space != std::string_view::npos && space < hardEnd; space = text.find(' ', space + 1)) {
                    if (MeasureLine(text, lineBegin, space) > maxWidth) break;
                    cut = space;
                }
                // Without a usable space the rest of the hard line stays whole and is left to the
                // shrinking below. A cut at lineBegin would give an empty line.
                if (cut != std::string_view::npos && cut > lineBegin) end = cut;
            }
            lines[lineCount++] = Line{lineBegin, end};
            if (end >= hardEnd) break;
            // Steps over the space at the cut, so the next line does not start with it.
            lineBegin = end + 1;
        }
        if (hardEnd >= text.size()) break;
        begin = hardEnd + 1;
    }
    float widest = 0;
    for (size_t i = 0; i < lineCount; ++i)
        widest = std::max(widest, MeasureLine(text, lines[i].begin, lines[i].end));
    // In a width of 100 at scale 1, a widest line of 160 gives 0.625. One of 400 stops at the
    // floor of 0.4 and runs past the rectangle.
    if (widest * scale > r.width && widest > 0) scale = std::max(r.width / widest, scale * 0.4f);
    const float lines_ = static_cast<float>(lineCount);
    // The block may overrun the height by a quarter before it shrinks. The floor here is 40% of
    // the scale left by the width step, so both steps together can reach 16% of the asked size.
    if (lines_ * lineHeight * scale > r.height * 1.25f)
        scale = std::max(scale * 0.4f, r.height * 1.25f / (lines_ * lineHeight));

    // Alignment counts row by row: 5 gives column 2 and row 1, right-aligned at middle height.
    const int column = alignment % 3;  // 0 left, 1 centre, 2 right
    const int row = alignment / 3;     // 0 upper, 1 middle, 2 lower
    // The first line's ascent and the last line's descent close the block, with a line height
    // between successive baselines; the descent is added as a positive distance.
    const float blockHeight = ((lines_ - 1) * lineHeight + _font.ascent() + _font.descent()) * scale;
    float top;  // the top of the block, y up
    if (row == 0)
        top = r.y + r.height;
    else if (row == 1)
        top = r.y + (r.height + blockHeight) * 0.5f;
    else
        top = r.y + blockHeight;
    // Uses the final scale, so a shrunk text keeps its outline width in canvas units until the cap
    // is met.
    const float reach =
        outlineWidth > 0 ? std::min(outlineWidth / scale * _font.distancePerUnit(), 0.45f) : 0.0f;
    const float shape[4] = {static_cast<float>(Glyph), 0, 0, 0};
    const float extra[4] = {reach, 1, 0, 1};

    float baseline = top - _font.ascent() * scale;
    for (size_t li = 0; li < lineCount; ++li) {
        const size_t begin = lines[li].begin, end = lines[li].end;
        const float width = MeasureLine(text, begin, end) * scale;
        // Each line is placed by its own width, so centred and right-aligned lines start at
        // different points.
        float pen = column == 0 ? r.x : column == 1 ? r.x + (r.width - width) * 0.5f : r.x + r.width - width;
        for (size_t i = begin; i < end;) {
            const FontAtlas::Glyph& g = _font.Find(NextCodepoint(text.substr(0, end), i));
            // A glyph without an area, such as a space, adds no quad but still moves the pen.
            if (g.x1 > g.x0)
                PushQuad(m, Vec2(pen + g.x0 * scale, baseline + g.y0 * scale),
                         Vec2(pen + g.x1 * scale, baseline + g.y1 * scale), Vec2(g.u0, g.v1),
                         Vec2(g.u1, g.v0), color, shape, outline, extra);
            pen += g.advance * scale;
        }
        baseline -= lineHeight * scale;
    }
}

}  // namespace horde
