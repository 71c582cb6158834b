/*
 * Decides, before a font is baked, whether the reads stb_truetype will make for the wanted code
 * points stay inside the file, and whether baking them would cost too much work. The run goes from
 * the table directory to the table sizes, glyph offsets and character map, and only then lets stb
 * look up glyph indices. Each glyph found is walked with its components, and the results are kept
 * per glyph for reuse. The first failure stores its reason and ends the run, so later steps rely
 * on what earlier ones established.
 */
#include "render/FontCheck.h"

#include <fmt/format.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>

namespace horde {

namespace {

// Nesting of composite glyphs (a component made of components ...); real fonts use one or two levels.
constexpr int kMaxComponentDepth = 8;
// Glyph parses one baked glyph may cost stb, components counted every time they are reached.
constexpr int64_t kMaxExpandedComponents = 10000;
// Pixels times outline points over every baked glyph: the distance field visits every edge from every pixel.
// The shipped face needs about 4 x 10^7.
constexpr double kMaxBakeWork = 4e8;

// What walking one glyph found, kept so that a component shared by many glyphs is walked once. The
// box is in font units and means something only when empty is false.
struct GlyphInfo {
    enum class State : uint8_t { Unseen, InProgress, Done };
    State state = State::Unseen;
    int64_t vertices = 0;
    int64_t components = 0;  // parses, this glyph included
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool empty = true;
};

struct Table {
    size_t offset = 0;
    size_t length = 0;
};

// Holds references to the caller's bytes and code points, so it must not outlive them;
// CheckTrueTypeFont creates and uses it within one expression.
class Checker {
public:
    Checker(const std::vector<uint8_t>& data, const std::vector<uint32_t>& codepoints, float pixelHeight)
        : _data(data), _codepoints(codepoints), _pixelHeight(pixelHeight) {}

    std::optional<std::string> Run() {
        if (!Check()) return _why;
        return std::nullopt;
    }

private:
    bool Fail(std::string why) {
        _why = std::move(why);
        return false;
    }
    // Subtracts instead of adding, because offset + length could wrap round for large values and
    // seem to fit.
    bool Has(size_t offset, size_t length) const {
        return offset <= _data.size() && length <= _data.size() - offset;
    }
    // Font files are big-endian: bytes 01 2C read as 300. These readers do not test the bounds, so
    // the caller must have checked the range.
    uint16_t U16(size_t o) const { return static_cast<uint16_t>(_data[o] << 8 | _data[o + 1]); }
    int16_t S16(size_t o) const { return static_cast<int16_t>(U16(o)); }
    uint32_t U32(size_t o) const {
        return static_cast<uint32_t>(_data[o]) << 24 | static_cast<uint32_t>(_data[o + 1]) << 16 |
               static_cast<uint32_t>(_data[o + 2]) << 8 | _data[o + 3];
    }

    bool Check() {
        if (!Has(0, 12)) return Fail("the file is too short to be a font");
        const uint32_t version = U32(0);
        if (version != 0x00010000 && version != 0x74727565)
            return Fail("it is not a TrueType font (a collection, CFF outlines or not a font at all)");
        const size_t tableCount = U16(4);
        if (!Has(12, 16 * tableCount)) return Fail("its table directory runs past the end of the file");
        // stb takes the first entry of each tag.
        const char* needed[] = {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"};
        Table* slots[] = {&_cmap, &_head, &_hhea, &_hmtx, &_maxp, &_loca, &_glyf};
        bool found[7] = {};
        for (size_t i = 0; i < tableCount; ++i) {
            const size_t record = 12 + 16 * i;
            const size_t offset = U32(record + 8), length = U32(record + 12);
            if (!Has(offset, length)) return Fail(fmt::format("table {} lies outside the file", i));
            for (size_t k = 0; k < 7; ++k)
                if (!found[k] &&
                    std::equal(needed[k], needed[k] + 4, _data.begin() + static_cast<long>(record))) {
                    found[k] = true;
                    *slots[k] = {offset, length};
                }
        }
        // stb takes offset 0 to mean that a table is absent, so it counts as missing here too.
        for (size_t k = 0; k < 7; ++k)
            if (!found[k] || slots[k]->offset == 0)
                return Fail(fmt::format("it has no '{}' table", needed[k]));

        if (_head.length < 54) return Fail("its 'head' table is too short");
        const int unitsPerEm = U16(_head.offset + 18);
        if (unitsPerEm < 16 || unitsPerEm > 16384)
            return Fail(fmt::format("its units per em ({}) are outside 16..16384", unitsPerEm));
        const int locFormat = S16(_head.offset + 50);
        if (locFormat != 0 && locFormat != 1) return Fail("its glyph locations have an unknown format");

        if (_hhea.length < 36) return Fail("its 'hhea' table is too short");
        // The same two fields from which stb works out its pixel scale. The lower limit keeps the
        // division below away from zero and the scale at no more than 3 pixels per unit for a
        // 48-pixel bake.
        _height = S16(_hhea.offset + 4) - S16(_hhea.offset + 6);
        if (_height < 16) return Fail("its ascent above its descent is less than 16 units");
        const size_t longMetrics = U16(_hhea.offset + 34);

        if (_maxp.length < 6) return Fail("its 'maxp' table is too short");
        _glyphCount = U16(_maxp.offset + 4);
        if (_glyphCount == 0) return Fail("it has no glyphs");
        if (longMetrics == 0 || longMetrics > _glyphCount)
            return Fail("its horizontal metrics count disagrees with its glyph count");
        // Glyphs past the long metrics store only a 2-byte bearing: 3 long entries for 10 glyphs
        // need 12 + 14 = 26 bytes.
        if (_hmtx.length < 4 * longMetrics + 2 * (_glyphCount - longMetrics))
            return Fail("its 'hmtx' table is shorter than its glyph count needs");

        const size_t entry = locFormat == 0 ? 2 : 4;
        if (_loca.length < (_glyphCount + 1) * entry)
            return Fail("its 'loca' table is shorter than its glyphs");
        // One entry more than there are glyphs, so a glyph ends where the next begins. The short
        // format stores half the offset: 50 means byte 100.
        _glyphStart.resize(_glyphCount + 1);
        for (size_t g = 0; g <= _glyphCount; ++g)
            _glyphStart[g] =
                locFormat == 0 ? size_t{U16(_loca.offset + 2 * g)} * 2 : U32(_loca.offset + 4 * g);
        // Offsets that never step back and stay within the table let CheckGlyph subtract begin
        // from end without wrapping.
        for (size_t g = 0; g < _glyphCount; ++g)
            if (_glyphStart[g] > _glyphStart[g + 1] || _glyphStart[g + 1] > _glyf.length)
                return Fail(fmt::format("glyph {} lies outside the 'glyf' table", g));

        if (!CheckCharacterMap()) return false;

        stbtt_fontinfo info;
        if (!stbtt_InitFont(&info, _data.data(), 0)) return Fail("stb_truetype does not take it");
        _glyphs.assign(_glyphCount, GlyphInfo{});
        const float scale = _pixelHeight / static_cast<float>(_height);
        double work = 0;
        for (uint32_t cp : _codepoints) {
            const int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
            if (glyph < 0 || static_cast<size_t>(glyph) >= _glyphCount) continue;  // the atlas leaves it out
            if (!CheckGlyph(static_cast<size_t>(glyph), 0)) return false;
            const GlyphInfo& g = _glyphs[static_cast<size_t>(glyph)];
            if (g.components > kMaxExpandedComponents)
                return Fail(fmt::format("glyph {} is built of more than {} components", glyph,
                                        kMaxExpandedComponents));
            // What stb sizes the distance field by: the box in the glyph's header.
            const size_t at = _glyf.offset + _glyphStart[static_cast<size_t>(glyph)];
            if (_glyphStart[static_cast<size_t>(glyph)] == _glyphStart[static_cast<size_t>(glyph) + 1])
                continue;
            const int x0 = S16(at + 2), y0 = S16(at + 4), x1 = S16(at + 6), y1 = S16(at + 8);
            // At most two line heights from the origin each way: for a 48-pixel bake that is 96
            // pixels, so a padded box is at most 208 pixels across.
            const int reach = 2 * _height;
            if (x0 > x1 || y0 > y1 ||
                std::max({std::abs(x0), std::abs(y0), std::abs(x1), std::abs(y1)}) > reach)
                return Fail(
                    fmt::format("glyph {} has a box larger than two lines or turned inside out", glyph));
            // The 16 is the atlas padding of 8 on both sides and has to follow
            // FontAtlas::kPadding.
            const double w = std::ceil(x1 * scale) - std::floor(x0 * scale) + 16;
            const double h = std::ceil(y1 * scale) - std::floor(y0 * scale) + 16;
            // A 40 by 50 pixel box with 30 vertices adds 60,000. A double takes the sum without
            // the wrap-round an integer could suffer.
            work += w * h * static_cast<double>(std::max<int64_t>(g.vertices, 1));
        }
        if (work > kMaxBakeWork) return Fail("its glyphs are too large or too detailed to bake");
        return true;
    }

    // The subtable stb picks (the last Unicode one) and the reads its lookup makes.
    bool CheckCharacterMap() {
        const size_t cmapEnd = _cmap.offset + _cmap.length;
        if (_cmap.length < 4) return Fail("its 'cmap' table is too short");
        const size_t count = U16(_cmap.offset + 2);
        if (4 + 8 * count > _cmap.length) return Fail("its 'cmap' records run past the table");
        size_t chosen = 0;
        bool any = false;
        for (size_t i = 0; i < count; ++i) {
            const size_t record = _cmap.offset + 4 + 8 * i;
            const int platform = U16(record), encoding = U16(record + 2);
            if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
                chosen = U32(record + 4);
                any = true;
            }
        }
        if (!any) return Fail("it has no Unicode character map");
        // The first test keeps the subtraction in the second from wrapping; 4 bytes cover the
        // format and the 16-bit length that follows it.
        if (chosen > _cmap.length || _cmap.length - chosen < 4)
            return Fail("its character map lies outside 'cmap'");
        const size_t sub = _cmap.offset + chosen;
        const int format = U16(sub);
        auto inside = [&](size_t length) { return length <= cmapEnd - sub; };
        switch (format) {
            case 0: {
                const size_t length = U16(sub + 2);
                if (length < 6 || !inside(length)) return Fail("its character map runs past 'cmap'");
                return true;
            }
            case 6: {
                // The left test must come first, as the entry count is itself read from those 10
                // bytes: 100 entries make 210.
                if (!inside(10) || !inside(10 + 2 * size_t{U16(sub + 8)}))
                    return Fail("its character map runs past 'cmap'");
                return true;
            }
            case 4: {
                if (!inside(14)) return Fail("its character map runs past 'cmap'");
                const size_t length = U16(sub + 2);
                const size_t segX2 = U16(sub + 6);
                const size_t segments = segX2 / 2;
                // Four 2-byte arrays with one entry per segment follow the 14-byte header, with 2
                // bytes of padding after the first: 3 segments need 40 bytes.
                if (!inside(length) || segments == 0 || segX2 % 2 != 0 || 16 + 8 * segments > length)
                    return Fail("its character map runs past 'cmap'");
                // stb's binary search steps by the stored search fields, whatever the segment count: the
                // farthest segment it can land on, every comparison going up, must exist.
                const size_t rangeShift = U16(sub + 12) >> 1;
                size_t range = U16(sub + 8) >> 1, reach = rangeShift;
                // With 5 segments and the usual fields, rangeShift is 1, range 4 and the step
                // count 2: reach goes 1, 3, 4, the last segment. Once range is 0 further steps add
                // nothing, so the loop can stop.
                for (size_t step = U16(sub + 10); step > 0 && range > 0; --step) reach += range >>= 1;
                if (rangeShift >= segments || reach >= segments)
                    return Fail("its character map's search fields reach past its segments");
                for (size_t i = 0; i < segments; ++i) {
                    const size_t end = U16(sub + 14 + 2 * i);
                    const size_t start = U16(sub + 16 + segX2 + 2 * i);
                    const size_t rangeOffset = U16(sub + 16 + 3 * segX2 + 2 * i);
                    // With offset 0 stb adds a delta to the code point and reads no glyph array; a
                    // segment whose start is past its end matches nothing.
                    if (rangeOffset == 0 || start > end) continue;
                    // The offset counts from the place where it is stored. With 3 segments the
                    // first lies at 34; offset 6 and codes 65 to 90 give 34 + 6 + 50 = 90, so the
                    // length must be at least 92.
                    const size_t last = 16 + 3 * segX2 + 2 * i + rangeOffset + 2 * (end - start);
                    if (last + 2 > length) return Fail("its character map points past its end");
                }
                return true;
            }
            case 12:
            case 13: {
                if (!inside(16)) return Fail("its character map runs past 'cmap'");
                // 64 bits, because 12 times a 32-bit group count can pass 32 bits.
                const uint64_t length = U32(sub + 4), groups = U32(sub + 12);
                if (length > cmapEnd - sub || 16 + 12 * groups > length)
                    return Fail("its character map runs past 'cmap'");
                return true;
            }
            default:
                return Fail(
                    fmt::format("its character map has format {}, which the renderer does not read", format));
        }
    }

    // Walks a glyph and, through CheckComposite, its components depth first, and fills its
    // GlyphInfo. A glyph with no bytes is accepted and stays empty, with a count of one parse.
    bool CheckGlyph(size_t glyph, int depth) {
        GlyphInfo& info = _glyphs[glyph];
        if (info.state == GlyphInfo::State::Done) return true;
        if (info.state == GlyphInfo::State::InProgress)
            return Fail(fmt::format("composite glyph {} contains itself", glyph));
        // A baked glyph starts at depth 0, so one first met at depth 9 is refused, which bounds
        // the recursion.
        if (depth > kMaxComponentDepth)
            return Fail(fmt::format("components are nested deeper than {} levels", kMaxComponentDepth));
        info.state = GlyphInfo::State::InProgress;
        info.components = 1;
        const size_t begin = _glyf.offset + _glyphStart[glyph];
        const size_t end = _glyf.offset + _glyphStart[glyph + 1];
        if (begin != end) {
            if (end - begin < 10) return Fail(fmt::format("glyph {} is shorter than its header", glyph));
            const int contours = S16(begin);
            if (contours > 0 && !CheckSimple(glyph, begin, end, static_cast<size_t>(contours))) return false;
            if (contours < 0 && !CheckComposite(glyph, begin, end, depth)) return false;
        }
        _glyphs[glyph].state = GlyphInfo::State::Done;
        return true;
    }

    // Reads the glyph in stb's order: contour ends, instructions, flags, then all x and all y
    // steps. It tests the bytes left before each read and leaves the vertex count and box in
    // GlyphInfo.
    bool CheckSimple(size_t glyph, size_t begin, size_t end, size_t contours) {
        const auto fail = [&](const char* what) { return Fail(fmt::format("glyph {} {}", glyph, what)); };
        size_t p = begin + 10;
        if (end - p < 2 * contours + 2) return fail("has more contours than bytes");
        std::vector<size_t> ends(contours);
        for (size_t c = 0; c < contours; ++c) {
            ends[c] = U16(p + 2 * c);
            // Strictly rising ends give each contour at least one point, and make the last end
            // plus one the point count.
            if (c > 0 && ends[c] <= ends[c - 1]) return fail("has contours out of order");
        }
        const size_t points = ends.back() + 1;
        p += 2 * contours;
        const size_t instructions = U16(p);
        p += 2;
        if (end - p < instructions) return fail("has instructions past its end");
        p += instructions;
        std::vector<uint8_t> flags(points);
        uint8_t flag = 0, repeat = 0;
        for (size_t i = 0; i < points; ++i) {
            if (repeat == 0) {
                if (p >= end) return fail("has flags past its end");
                flag = _data[p++];
                // The next byte says how many more points share this flag: a repeat of 3 covers 4
                // points and takes 2 bytes.
                if (flag & 8) {
                    if (p >= end) return fail("has flags past its end");
                    repeat = _data[p++];
                }
            } else {
                --repeat;
            }
            flags[i] = flag;
        }
        // Coordinates as stb keeps them: a running 32-bit sum, stored in 16 bits. The box takes in the
        // origin, where stb puts the unused control point of a straight edge.
        float lo[2] = {0, 0}, hi[2] = {0, 0};
        for (int axis = 0; axis < 2; ++axis) {
            // With the short bit set, the step is one byte and the other bit its sign. Without it,
            // the other bit means no step and no bytes, and its absence a signed 16-bit step.
            const uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
            int32_t v = 0;
            for (size_t i = 0; i < points; ++i) {
                if (flags[i] & shortBit) {
                    if (p >= end) return fail("has coordinates past its end");
                    const int32_t d = _data[p++];
                    v += (flags[i] & sameBit) ? d : -d;
                } else if (!(flags[i] & sameBit)) {
                    if (end - p < 2) return fail("has coordinates past its end");
                    v += S16(p);
                    p += 2;
                }
                // A sum of 40000 becomes -25536, as in stb, so the box covers the points as stb
                // will hold them.
                const float stored = static_cast<int16_t>(static_cast<uint16_t>(v));
                lo[axis] = std::min(lo[axis], stored);
                hi[axis] = std::max(hi[axis], stored);
            }
        }
        // stb reads the point after a contour's first when that one lies off the curve.
        for (size_t c = 0, first = 0; c < contours; first = ends[c] + 1, ++c)
            if (!(flags[first] & 1) && ends[c] == first)
                return fail("has a contour of one point off the curve");
        GlyphInfo& info = _glyphs[glyph];
        info.vertices = static_cast<int64_t>(points + 2 * contours);
        info.minX = lo[0];
        info.minY = lo[1];
        info.maxX = hi[0];
        info.maxY = hi[1];
        info.empty = false;
        return true;
    }

    bool CheckComposite(size_t glyph, size_t begin, size_t end, int depth) {
        const auto fail = [&](const char* what) {
            return Fail(fmt::format("composite glyph {} {}", glyph, what));
        };
        size_t p = begin + 10;
        bool more = true;
        float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        int64_t vertices = 0, components = 1;
        bool empty = true;
        while (more) {
            if (end - p < 4) return fail("runs past its end");
            const uint16_t flags = U16(p);
            const size_t part = U16(p + 2);
            p += 4;
            if (!(flags & 2))
                return fail("places a component by matching points, which the renderer does not read");
            float m[6] = {1, 0, 0, 1, 0, 0};
            const size_t argBytes = (flags & 1) ? 4 : 2;
            if (end - p < argBytes) return fail("runs past its end");
            if (flags & 1) {
                m[4] = S16(p);
                m[5] = S16(p + 2);
            } else {
                m[4] = static_cast<int8_t>(_data[p]);
                m[5] = static_cast<int8_t>(_data[p + 1]);
            }
            p += argBytes;
            const size_t scaleBytes = (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
            if (end - p < scaleBytes) return fail("runs past its end");
            if (flags & 8) {
                // Fixed point with 14 fraction bits: 8192 is 0.5.
                m[0] = m[3] = S16(p) / 16384.0f;
            } else if (flags & 64) {
                m[0] = S16(p) / 16384.0f;
                m[3] = S16(p + 2) / 16384.0f;
            } else if (flags & 128) {
                m[0] = S16(p) / 16384.0f;
                m[1] = S16(p + 2) / 16384.0f;
                m[2] = S16(p + 4) / 16384.0f;
                m[3] = S16(p + 6) / 16384.0f;
            }
            p += scaleBytes;
            more = (flags & 32) != 0;
            if (part >= _glyphCount) return fail("names a glyph the font does not have");
            // Only after this call are the part's totals filled in; _glyphs is not resized during
            // the walk, so references into it stay valid.
            if (!CheckGlyph(part, depth + 1)) return false;
            const GlyphInfo& c = _glyphs[part];
            // Counts each use again though the part is walked once: two uses of a part of 3 parses
            // give 1 + 3 + 3 = 7. Testing inside the loop catches totals that nested parts would
            // multiply.
            components += c.components;
            if (components > kMaxExpandedComponents) return fail("is built of too many components");
            if (c.empty) continue;
            vertices += c.vertices;
            // As stb places the component's points; a result past 16 bits would not fit its vertices.
            const float sx = std::sqrt(m[0] * m[0] + m[1] * m[1]), sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
            // The placement is linear, so the extremes lie at the box's corners; 0 is added for
            // unused control points, which sit at the component's origin.
            for (float x : {c.minX, c.maxX, 0.0f})
                for (float y : {c.minY, c.maxY, 0.0f}) {
                    // The offset is scaled as well: scale 0.5, x 200 and offset 100 give 0.5 *
                    // (100 + 100) = 100.
                    const float px = sx * (m[0] * x + m[2] * y + m[4]);
                    const float py = sy * (m[1] * x + m[3] * y + m[5]);
                    if (std::fabs(px) > 32767 || std::fabs(py) > 32767)
                        return fail("places a component past what 16-bit coordinates hold");
                    lo[0] = std::min(lo[0], std::trunc(px));
                    hi[0] = std::max(hi[0], std::trunc(px));
                    lo[1] = std::min(lo[1], std::trunc(py));
                    hi[1] = std::max(hi[1], std::trunc(py));
                }
            empty = false;
        }
        GlyphInfo& info = _glyphs[glyph];
        info.vertices = vertices;
        info.components = components;
        info.empty = empty;
        if (!empty) {
            info.minX = lo[0];
            info.minY = lo[1];
            info.maxX = hi[0];
            info.maxY = hi[1];
        }
        return true;
    }

    const std::vector<uint8_t>& _data;
    const std::vector<uint32_t>& _codepoints;
    float _pixelHeight;
    std::string _why;
    Table _cmap, _head, _hhea, _hmtx, _maxp, _loca, _glyf;
    int _height = 0;
    size_t _glyphCount = 0;
    // Byte offsets within 'glyf', one per glyph plus a final end.
    std::vector<size_t> _glyphStart;
    std::vector<GlyphInfo> _glyphs;
};

}  // namespace

// Gives nullopt when no check failed, otherwise the reason, worded so that Build can put it after
// the file's name.
std::optional<std::string> CheckTrueTypeFont(const std::vector<uint8_t>& data,
                                             const std::vector<uint32_t>& codepoints, float bakePixelHeight) {
    return Checker(data, codepoints, bakePixelHeight).Run();
}

}  // namespace horde
