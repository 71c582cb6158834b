#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace horde {

// A bold sans face rasterised once, at start-up, into one texture of signed distances: the printable ASCII
// and Latin-1 letters and the symbols the interface's icons use. Text of any size and outline is drawn from
// it, so labels whose numbers change every frame never touch the atlas again.
class FontAtlas {
public:
    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen on the baseline, y up, bake pixels
        float advance = 0;                     // bake pixels
    };
    static constexpr float kBakeSize = 48;  // pixels of the em at which glyphs are baked
    static constexpr int kPadding = 8;      // distance field pixels around each glyph
    static constexpr int kAtlasSize = 1024;

    // Reads the face from `fontPath`; false (and why) when it is not a readable TrueType file.
    bool Build(const std::string& fontPath, std::string* error);

    const std::vector<uint8_t>& pixels() const { return _pixels; }
    // The glyph of a code point, or of '?' when the face has none.
    const Glyph& Find(uint32_t codepoint) const;
    // Bake pixels above and below the baseline, and between lines.
    float ascent() const { return _ascent; }
    float descent() const { return _descent; }
    float lineHeight() const { return _lineHeight; }
    // How far a distance-field step of 1/255 reaches, in bake pixels.
    float distancePerUnit() const;

private:
    std::vector<uint8_t> _pixels;
    std::unordered_map<uint32_t, Glyph> _glyphs;
    Glyph _fallback;
    float _ascent = 0, _descent = 0, _lineHeight = 0;
};

// The face a content folder gives (the first `.ttf` under `fonts/` by name), or "" for the default one. A
// face that is a link leading out of the folder is not taken: "" and `why` says so.
std::string ContentFontPath(const std::string& contentDir, std::string* why);

// Decodes one UTF-8 code point at `i`, advancing it; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace horde
