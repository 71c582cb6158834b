#include "render/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace horde {

namespace {

constexpr int kOnEdge = 128;
constexpr float kDistanceScale = 128.0f / FontAtlas::kPadding;  // field units per pixel

// Code points baked besides ASCII and Latin-1: the icon symbols of the interface.
constexpr uint32_t kSymbols[] = {0x224B, 0x2605, 0x2606, 0x2699, 0x21BB, 0x261B, 0x261D, 0x261E,
                                 0x279C, 0x2715, 0x2691, 0x263B, 0x2764, 0x25B6, 0x25B2, 0x2B06,
                                 0x2714, 0x26A0, 0x2620, 0x25CF, 0x2022, 0x2190, 0x2192, 0x2191,
                                 0x2193, 0x00D7, 0x2026, 0x266A, 0x266B};

}  // namespace

uint32_t NextCodepoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b0 = byte(i++);
    if (b0 < 0x80) return b0;
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = b0 & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

float FontAtlas::distancePerUnit() const {
    return 1.0f / kDistanceScale;
}

const FontAtlas::Glyph& FontAtlas::Find(uint32_t codepoint) const {
    auto it = _glyphs.find(codepoint);
    return it != _glyphs.end() ? it->second : _fallback;
}

bool FontAtlas::Build(const std::string& fontPath, std::string* error) {
    std::ifstream in(fontPath, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        if (error) *error = "cannot read the font '" + fontPath + "'";
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    _ascent = static_cast<float>(ascent) * scale;
    _descent = static_cast<float>(-descent) * scale;
    _lineHeight = static_cast<float>(ascent - descent + gap) * scale;

    std::vector<uint32_t> codepoints;
    for (uint32_t c = 32; c < 127; ++c) codepoints.push_back(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) codepoints.push_back(c);
    codepoints.insert(codepoints.end(), std::begin(kSymbols), std::end(kSymbols));

    _pixels.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    int penX = 1, penY = 1, rowHeight = 0;
    for (uint32_t cp : codepoints) {
        const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        if (index == 0 && cp != ' ') continue;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
        Glyph g;
        g.advance = static_cast<float>(advance) * scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf =
            stbtt_GetGlyphSDF(&info, scale, index, kPadding, kOnEdge, kDistanceScale, &w, &h, &xoff, &yoff);
        if (sdf) {
            if (penX + w + 1 >= kAtlasSize) {
                penX = 1;
                penY += rowHeight + 1;
                rowHeight = 0;
            }
            if (penY + h + 1 >= kAtlasSize) {
                stbtt_FreeSDF(sdf, nullptr);
                break;  // full: the rest fall back to '?'
            }
            for (int y = 0; y < h; ++y)
                std::copy_n(sdf + y * w, w, _pixels.begin() + (penY + y) * kAtlasSize + penX);
            stbtt_FreeSDF(sdf, nullptr);
            const float inv = 1.0f / kAtlasSize;
            g.u0 = static_cast<float>(penX) * inv;
            g.v0 = static_cast<float>(penY) * inv;
            g.u1 = static_cast<float>(penX + w) * inv;
            g.v1 = static_cast<float>(penY + h) * inv;
            // stb measures y downwards from the baseline.
            g.x0 = static_cast<float>(xoff);
            g.x1 = static_cast<float>(xoff + w);
            g.y0 = static_cast<float>(-(yoff + h));
            g.y1 = static_cast<float>(-yoff);
            penX += w + 1;
            rowHeight = std::max(rowHeight, h);
        }
        _glyphs[cp] = g;
    }
    _fallback = Find('?');
    return true;
}

}  // namespace horde
