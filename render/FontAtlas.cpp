/*
 * Finds, reads and bakes a TrueType face into a texture of distances, and decodes UTF-8 text into
 * the code points it is looked up by. Build takes the file through the size and type checks, then
 * the font check, and only then to stb_truetype, because stb does not check the offsets it
 * follows. Glyphs are packed left to right in rows, in the order of the code point list, each
 * recorded with its texture corners, quad and advance. Find has no glyphs to give until Build has
 * run.
 */
#include "render/FontAtlas.h"

#include <fcntl.h>
#include <stb_truetype.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "render/FontCheck.h"

namespace horde {

namespace {

// Field value on the outline itself. At 16 units per pixel it falls to 0 at 8 pixels outside,
// which is the whole padding, and saturates at 255 just under 8 pixels inside.
constexpr int kOnEdge = 128;
constexpr float kDistanceScale = 128.0f / FontAtlas::kPadding;  // field units per pixel

// Code points baked besides ASCII and Latin-1: the icon symbols of the interface.
constexpr uint32_t kSymbols[] = {0x224B, 0x2605, 0x2606, 0x2699, 0x21BB, 0x261B, 0x261D, 0x261E,
                                 0x279C, 0x2715, 0x2691, 0x263B, 0x2764, 0x25B6, 0x25B2, 0x2B06,
                                 0x2714, 0x26A0, 0x2620, 0x25CF, 0x2022, 0x2190, 0x2192, 0x2191,
                                 0x2193, 0x00D7, 0x2026, 0x266A, 0x266B};

// Far above any face a game ships (the default is 0.7 MB); the file is read whole.
constexpr off_t kMaxFontBytes = 32 << 20;

// Order matters when the atlas fills up: the letters come first, so the symbols at the end are the
// first to be lost.
std::vector<uint32_t> BakedCodepoints() {
    std::vector<uint32_t> codepoints;
    for (uint32_t c = 32; c < 127; ++c) codepoints.push_back(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) codepoints.push_back(c);
    codepoints.insert(codepoints.end(), std::begin(kSymbols), std::end(kSymbols));
    return codepoints;
}

// The whole file, or why not. Opened without blocking and checked on the open file, so that a FIFO or a
// device named like a font neither hangs the start nor is read for ever.
bool ReadFontFile(const std::string& path, std::vector<unsigned char>& out, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok) why = "it is not a regular file";
    if (ok && info.st_size > kMaxFontBytes) {
        why = "it is larger than 32 MB";
        ok = false;
    }
    out.clear();
    unsigned char buffer[65536];
    // Reads to the end of the file rather than to fstat's size, as the file may grow meanwhile;
    // the limit is therefore tested again on what has arrived.
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = std::strerror(errno);
            ok = false;
        } else if (got == 0) {
            break;
        } else if (out.size() + static_cast<size_t>(got) > static_cast<size_t>(kMaxFontBytes)) {
            why = "it is larger than 32 MB";
            ok = false;
        } else {
            out.insert(out.end(), buffer, buffer + got);
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

std::string ContentFontPath(const std::string& contentDir, std::string* why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path fonts = fs::path(contentDir) / "fonts";
    if (!fs::is_directory(fonts, ec)) return {};
    std::vector<fs::path> faces;
    for (const auto& entry : fs::directory_iterator(fonts, ec))
        if (entry.path().extension() == ".ttf") faces.push_back(entry.path());
    if (faces.empty()) return {};
    std::sort(faces.begin(), faces.end());
    // Links are resolved in both paths before they are compared: with content in /game, a face
    // linked to /usr/a.ttf gives ../usr/a.ttf, and the leading .. refuses it. The next face is not
    // tried in its place.
    const fs::path real = fs::weakly_canonical(faces.front(), ec);
    const fs::path inside = real.lexically_relative(fs::weakly_canonical(fs::absolute(contentDir), ec));
    if (ec || inside.empty() || *inside.begin() == "..") {
        if (why)
            *why = "the font '" + faces.front().string() + "' is a link that leads out of the content folder";
        return {};
    }
    return faces.front().string();
}

uint32_t NextCodepoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b0 = byte(i++);
    if (b0 < 0x80) return b0;
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The lead byte keeps its low 5, 4 or 3 bits for 1, 2 or 3 following bytes. E2 98 85 goes 0x2,
    // 0x98, 0x2605.
    uint32_t cp = b0 & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call decodes it afresh and a cut
        // sequence does not swallow the character after it.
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
    const std::vector<uint32_t> codepoints = BakedCodepoints();
    std::vector<unsigned char> data;
    std::string why;
    if (!ReadFontFile(fontPath, data, why)) {
        if (error) *error = "cannot read the font '" + fontPath + "': " + why;
        return false;
    }
    if (std::optional<std::string> damage = CheckTrueTypeFont(data, codepoints, kBakeSize)) {
        if (error) *error = "cannot use the font '" + fontPath + "': " + *damage;
        return false;
    }
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, data.data(), 0)) {
        if (error) *error = "cannot use the font '" + fontPath + "'";
        return false;
    }
    // Maps ascent minus descent to 48 pixels: with 1900 and -500 units the scale is 0.02, so 38
    // pixels lie above the baseline, 10 below, and lines are 48 apart plus the font's gap.
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    _ascent = static_cast<float>(ascent) * scale;
    _descent = static_cast<float>(-descent) * scale;
    _lineHeight = static_cast<float>(ascent - descent + gap) * scale;

    _pixels.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    int penX = 1, penY = 1, rowHeight = 0;
    for (uint32_t cp : codepoints) {
        const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        // Index 0 is the face's missing-glyph shape, left out so that Find gives '?' instead; a
        // space is kept even then for its advance.
        if ((index == 0 && cp != ' ') || index < 0 || index >= info.numGlyphs) continue;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
        Glyph g;
        g.advance = static_cast<float>(advance) * scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf =
            stbtt_GetGlyphSDF(&info, scale, index, kPadding, kOnEdge, kDistanceScale, &w, &h, &xoff, &yoff);
        if (sdf && (w > kAtlasSize - 2 || h > kAtlasSize - 2)) {
            stbtt_FreeSDF(sdf, nullptr);
            sdf = nullptr;
        }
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
            // With yoff -30 and h 40 the quad runs from y -10 to 30, the part below the baseline
            // being negative.
            g.y0 = static_cast<float>(-(yoff + h));
            g.y1 = static_cast<float>(-yoff);
            penX += w + 1;
            rowHeight = std::max(rowHeight, h);
        }
        // Stored without a field too: a space has a zero quad but still moves the pen.
        _glyphs[cp] = g;
    }
    // Taken after the loop, once '?' is baked; in a fresh atlas, a face without '?' leaves an
    // empty glyph that takes no width.
    _fallback = Find('?');
    return true;
}

}  // namespace horde
