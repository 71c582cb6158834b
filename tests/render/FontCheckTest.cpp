/*
 * Writes fonts with chosen or random damage to disk and checks that FontAtlas::Build refuses them
 * with the expected words, or bakes them where that is allowed. Damage goes into a copy of one
 * face read once; the helpers walk from the table directory to a table and on to a glyph or
 * character map, then overwrite fields in place. A field must be located before the tables leading
 * to it are spoilt, since the helpers read the same copy. Further tests cover paths that are not
 * regular files and the choice of a face from a content folder.
 */
#include <gtest/gtest.h>
#include <stb_truetype.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "render/FontAtlas.h"

namespace horde {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Read from disk on the first call and shared afterwards, so tests copy it before changing a byte.
const Bytes& ShippedFace() {
    static const Bytes face = [] {
        std::ifstream in(HORDE_SYSTEM_FONT, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return face;
}

// Font fields are big-endian: bytes 00 01 00 00 read as 65536. Each high byte is widened before
// its shift, because a plain uint8_t promotes to a signed int. Nothing checks the range, so o + 3
// must lie inside b.
uint32_t U32(const Bytes& b, size_t o) {
    return static_cast<uint32_t>(b[o]) << 24 | static_cast<uint32_t>(b[o + 1]) << 16 |
           static_cast<uint32_t>(b[o + 2]) << 8 | b[o + 3];
}
uint16_t U16(const Bytes& b, size_t o) {
    return static_cast<uint16_t>(b[o] << 8 | b[o + 1]);
}
void Put16(Bytes& b, size_t o, uint16_t v) {
    b[o] = static_cast<uint8_t>(v >> 8);
    b[o + 1] = static_cast<uint8_t>(v);
}
void Put32(Bytes& b, size_t o, uint32_t v) {
    Put16(b, o, static_cast<uint16_t>(v >> 16));
    Put16(b, o + 2, static_cast<uint16_t>(v));
}

// The directory record of a table: its offset in the file is at +8, its length at +12.
size_t Record(const Bytes& b, const char* tag) {
    // The table count sits at byte 4 and 16-byte records start at byte 12, so the third record is
    // at 12 + 32 = 44. The record opens with the tag itself, which is why one damage case can
    // rename a table by writing at this offset.
    for (size_t i = 0, n = U16(b, 4); i < n; ++i)
        if (std::equal(tag, tag + 4, b.begin() + static_cast<long>(12 + 16 * i))) return 12 + 16 * i;
    ADD_FAILURE() << "the face has no " << tag;
    return 0;
}
size_t TableAt(const Bytes& b, const char* tag) {
    return U32(b, Record(b, tag) + 8);
}

// Where a code point's glyph starts in the file, read with stb from the undamaged face.
size_t GlyphIndex(uint32_t codepoint) {
    // The result is a glyph number, which GlyphAt turns into a file position. Asking the undamaged
    // face keeps the answer right when the copy has already been altered.
    stbtt_fontinfo info;
    EXPECT_TRUE(stbtt_InitFont(&info, ShippedFace().data(), 0));
    return static_cast<size_t>(stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint)));
}
size_t GlyphAt(const Bytes& b, size_t glyph) {
    // A 1 at 'head' + 50 means 'loca' holds 32-bit byte offsets. Otherwise it holds 16-bit offsets
    // stored halved, so an entry of 100 stands for byte 200 of 'glyf'.
    const bool longOffsets = U16(b, TableAt(b, "head") + 50) == 1;
    const size_t loca = TableAt(b, "loca");
    const size_t start = longOffsets ? U32(b, loca + 4 * glyph) : size_t{U16(b, loca + 2 * glyph)} * 2;
    return TableAt(b, "glyf") + start;
}
// The Unicode subtable stb reads: the last one it understands.
size_t CharacterMap(const Bytes& b) {
    const size_t cmap = TableAt(b, "cmap");
    size_t chosen = 0;
    for (size_t i = 0, n = U16(b, cmap + 2); i < n; ++i) {
        const size_t record = cmap + 4 + 8 * i;
        const uint16_t platform = U16(b, record), encoding = U16(b, record + 2);
        // A later match overwrites an earlier one, as in stb. Platform 0 is Unicode; platform 3 is
        // Microsoft, with encoding 1 for the basic plane and 10 for the full range.
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            chosen = U32(b, record + 4);
    }
    return cmap + chosen;
}

// Hides the full-range (format 12) subtables, so that stb reads the basic one of format 4.
void UseTheBasicMap(Bytes& b) {
    const size_t cmap = TableAt(b, "cmap");
    for (size_t i = 0, n = U16(b, cmap + 2); i < n; ++i) {
        const size_t record = cmap + 4 + 8 * i;
        // Subtable offsets count from the start of 'cmap'. Setting the record's platform to 2
        // makes both stb and CharacterMap pass over it, while the subtable's bytes stay as they
        // were.
        if (U16(b, cmap + U32(b, record + 4)) == 12) Put16(b, record, 2);
    }
}

// Puts bytes on disk for as long as the object lives, since Build takes a path. The name depends
// only on the process, so two objects alive at once would share one file.
class FontFile {
public:
    explicit FontFile(const Bytes& bytes) {
        _path = fs::path(::testing::TempDir()) / ("horde_font_" + std::to_string(::getpid()) + ".ttf");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Build opens it.
        std::ofstream(_path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~FontFile() {
        std::error_code ec;
        fs::remove(_path, ec);
    }
    std::string path() const { return _path.string(); }

private:
    fs::path _path;
};

// One way to spoil a face and the words its refusal must contain. The name also becomes part of
// the test's name, so names must still differ once punctuation and spaces turn into underscores.
struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* why;  // part of the error after the font's name
};

const uint32_t kLetterA = 'A';
const uint32_t kAWithAcute = 0xC1;  // a composite of A and the accent in the shipped face

const DamageCase kDamage[] = {
    {"a hundred bytes of 0xFF", [](Bytes& b) { b.assign(100, 0xFF); }, "not a TrueType font"},
    {"an empty file", [](Bytes& b) { b.clear(); }, "too short to be a font"},
    {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }, "lies outside the file"},
    {"a directory of 65535 tables", [](Bytes& b) { Put16(b, 4, 0xFFFF); }, "directory runs past the end"},
    {"the glyph table placed past the end",
     [](Bytes& b) { Put32(b, Record(b, "glyf") + 8, static_cast<uint32_t>(b.size()) + 10); },
     "lies outside the file"},
    {"no character map", [](Bytes& b) { b[Record(b, "cmap")] = 'x'; }, "has no 'cmap' table"},
    {"a character map of a format stb asserts on", [](Bytes& b) { Put16(b, CharacterMap(b), 2); },
     "format 2, which the renderer does not read"},
    {"a character map whose search strides past its segments",
     [](Bytes& b) {
         // Only a format 4 map has the search fields damaged below, so the full-range map must be
         // out of the way first. A failed ASSERT here leaves just this lambda, not the test body.
         UseTheBasicMap(b);
         ASSERT_EQ(U16(b, CharacterMap(b)), 4);
         // The field at +8 is the search range in bytes, two per segment: 0xFFFE means a first
         // stride of 32767 segments.
         Put16(b, CharacterMap(b) + 8, 0xFFFE);
     },
     "search fields reach past its segments"},
    {"a glyph location past the glyph table",
     [](Bytes& b) {
         const bool longOffsets = U16(b, TableAt(b, "head") + 50) == 1;
         // Entry n + 1 of 'loca' marks the end of glyph n, so the letter keeps its true start and
         // gets an end far outside 'glyf'.
         const size_t at = TableAt(b, "loca") + (GlyphIndex(kLetterA) + 1) * (longOffsets ? 4 : 2);
         if (longOffsets)
             Put32(b, at, 0x7FFFFFF0);
         else
             Put16(b, at, 0xFFF0);
     },
     "outside the 'glyf' table"},
    {"zero line height",
     [](Bytes& b) {
         Put16(b, TableAt(b, "hhea") + 4, 0);
         Put16(b, TableAt(b, "hhea") + 6, 0);
     },
     "ascent above its descent is less than 16 units"},
    {"no long horizontal metrics", [](Bytes& b) { Put16(b, TableAt(b, "hhea") + 34, 0); },
     "horizontal metrics count disagrees"},
    {"a glyph claiming thirty thousand contours",
     [](Bytes& b) { Put16(b, GlyphAt(b, GlyphIndex(kLetterA)), 30000); }, "more contours than bytes"},
    {"a glyph box of the whole coordinate range",
     [](Bytes& b) {
         // The corners follow the contour count: x minimum at +2, x maximum at +6. The values
         // written are -32768 and 32767, a width of 65535 units.
         const size_t g = GlyphAt(b, GlyphIndex(kLetterA));
         Put16(b, g + 2, 0x8000);
         Put16(b, g + 6, 0x7FFF);
     },
     "box larger than two lines"},
    {"a composite glyph containing itself",
     [](Bytes& b) {
         const size_t glyph = GlyphIndex(kAWithAcute);
         const size_t g = GlyphAt(b, glyph);
         // A negative contour count marks a composite. Its first component follows the 10-byte
         // header, flags at +10 and glyph number at +12, so the write below makes the glyph its
         // own component.
         ASSERT_LT(static_cast<int16_t>(U16(b, g)), 0) << "expected a composite glyph";
         Put16(b, g + 12, static_cast<uint16_t>(glyph));
     },
     "contains itself"},
    {"a component placed by matching points",
     [](Bytes& b) {
         const size_t g = GlyphAt(b, GlyphIndex(kAWithAcute));
         // Flag bit 2 says the component's arguments are x and y offsets; with it cleared they are
         // point numbers to be matched.
         Put16(b, g + 10, static_cast<uint16_t>(U16(b, g + 10) & ~2u));
     },
     "matching points"},
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of raw
// bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFontTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFontTest, IsRefusedBeforeStbReadsIt) {
    Bytes bytes = ShippedFace();
    GetParam().damage(bytes);
    FontFile file(bytes);
    FontAtlas atlas;
    std::string error;
    EXPECT_FALSE(atlas.Build(file.path(), &error));
    // rfind with position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(error.rfind("cannot use the font '" + file.path() + "': ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().why), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFontTest, ::testing::ValuesIn(kDamage), [](const auto& info) {
    // GoogleTest accepts only letters, digits and underscores here: "no character map" becomes
    // "no_character_map".
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(FontCheckTest, TheShippedFaceBakesEveryLetterThroughEitherCharacterMap) {
    for (bool basic : {false, true}) {
        SCOPED_TRACE(basic ? "format 4" : "format 12");
        Bytes bytes = ShippedFace();
        if (basic) UseTheBasicMap(bytes);
        FontFile file(bytes);
        FontAtlas atlas;
        std::string error;
        ASSERT_TRUE(atlas.Build(file.path(), &error)) << error;
        EXPECT_GT(atlas.Find('A').advance, 0);
        EXPECT_NE(atlas.Find(0xC1).u0, atlas.Find('?').u0) << "the composite letter fell back to '?'";
    }
}

TEST(FontCheckTest, AFifoOrFolderNamedAsAFontIsRefusedWithoutBlocking) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("horde_fontdir_" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder.ttf");
    // Opening a pipe for reading blocks until a writer comes, and none does here, so a Build that
    // simply opened the path would hang.
    ASSERT_EQ(::mkfifo((dir / "pipe.ttf").c_str(), 0600), 0);
    for (const char* name : {"pipe.ttf", "folder.ttf"}) {
        SCOPED_TRACE(name);
        FontAtlas atlas;
        std::string error;
        EXPECT_FALSE(atlas.Build((dir / name).string(), &error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

TEST(FontCheckTest, TheContentFolderGivesItsFirstFaceByNameButNoLinkOutOfIt) {
    const fs::path root = fs::path(::testing::TempDir()) / ("horde_fontpick_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path content = root / "content";
    fs::create_directories(content / "fonts");
    std::string why;
    EXPECT_EQ(ContentFontPath(content.string(), &why), "") << "no face given: the default";
    std::ofstream(root / "outside.ttf") << "x";
    fs::create_symlink(root / "outside.ttf", content / "fonts" / "A.ttf");
    std::ofstream(content / "fonts" / "B.ttf") << "x";
    // B.ttf is a usable name, yet the answer is empty: a refused first face is not skipped in
    // favour of the next.
    EXPECT_EQ(ContentFontPath(content.string(), &why), "");
    EXPECT_EQ(why, "the font '" + (content / "fonts" / "A.ttf").string() +
                       "' is a link that leads out of the content folder");
    fs::remove(content / "fonts" / "A.ttf");
    // A relative target resolves from the link's own folder, so this link stays inside the
    // content. The path expected back is the link's, not its target's.
    fs::create_symlink("B.ttf", content / "fonts" / "A.ttf");
    // The refusal above filled this string; clearing it lets the last check show that success
    // leaves no reason behind.
    why.clear();
    EXPECT_EQ(ContentFontPath(content.string(), &why), (content / "fonts" / "A.ttf").string());
    EXPECT_EQ(why, "");
    fs::remove_all(root);
}

// Bytes damaged at random across the tables stb reads: each face is refused or bakes, and nothing reads
// outside the file (the sanitizer build stops at the first stray read).
TEST(FontCheckTest, RandomDamageIsRefusedOrBakesWithoutAStrayRead) {
    const Bytes& face = ShippedFace();
    std::vector<std::pair<size_t, size_t>> regions = {{0, 12 + 16 * size_t{U16(face, 4)}}};
    for (const char* tag : {"head", "hhea", "maxp", "cmap", "hmtx", "loca"})
        regions.push_back({TableAt(face, tag), U32(face, Record(face, tag) + 12)});
    // The glyphs of the letters and of the composite.
    for (uint32_t cp : {kLetterA, kAWithAcute, uint32_t{'g'}})
        regions.push_back({GlyphAt(face, GlyphIndex(cp)), 64});
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(20270102);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        Bytes bytes = face;
        // Odd rounds exercise the format 4 map. This comes before the hits because it needs an
        // intact directory and 'cmap'.
        if (round % 2) UseTheBasicMap(bytes);
        for (int hit = 0; hit < 6; ++hit) {
            // The region is drawn first and the byte second, so a short table is hit about as
            // often as a long one.
            const auto& [start, length] = regions[random() % regions.size()];
            const size_t at = start + random() % std::max<size_t>(length, 1);
            // A 64-byte glyph window may reach past the end of the file, and such a hit is
            // dropped.
            if (at < bytes.size()) bytes[at] = static_cast<uint8_t>(random());
        }
        FontFile file(bytes);
        FontAtlas atlas;
        std::string error;
        // A successful bake is a valid outcome too, so only a refusal has its message checked.
        if (!atlas.Build(file.path(), &error)) {
            EXPECT_NE(error.find("cannot use the font"), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace horde
