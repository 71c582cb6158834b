/*
 * Feeds the content loader oversized, deeply nested, malformed and misplaced files and checks how
 * the load ends. A table of cases supplies functions that write a content folder; one
 * parameterised test runs each, loads the folder and checks the error line for its file, message,
 * length and printable bytes. Separate tests create FIFOs and symbolic links, which the table's
 * write callback cannot make. The last test builds content just under the limits and expects it to
 * load, so the limits are held from both sides.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "tests/content/ContentFixture.h"

namespace horde {
namespace {

// Content written to break the loader rather than to describe a game: numbers out of range, nesting that
// would exhaust the stack, copies that would exhaust memory, text that would drive the terminal. Each must
// end the load with one short line naming the file.

std::string Repeat(const std::string& piece, size_t times) {
    // Reserving the full size first avoids repeated reallocation while up to 100000 pieces are
    // appended.
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// `depth` levels of children below a root: {"children": [{"children": [ ... {} ... ]}]}.
std::string NestedChildren(size_t depth, const std::string& innermost = "{}") {
    // A depth of n gives n + 1 objects, counting the root and the innermost one. Each level also
    // costs two levels of JSON, an object and an array, so 100 levels reach only 201 and stay
    // under the file limit of 256. That lets the object depth limit be tested apart from the JSON
    // one.
    return Repeat(R"({"children": [)", depth) + innermost + Repeat("]}", depth);
}

// One row of the table: what to write, then where and how the load must fail. The name is also
// turned into the test's name, so it must stay unique after its punctuation is replaced.
struct HostileCase {
    const char* name;
    // Writes the folder; `write(relative, text)`.
    std::function<void(const std::function<void(const std::string&, const std::string&)>&)> files;
    const char* file;      // where the error is reported
    const char* contains;  // a piece of what follows "<file>: "
};

// The functions run after the fixture has written an empty build.json, so a case writes that file
// only when it needs scenes.
const HostileCase kHostileCases[] = {
    {"a number beyond a double",
     [](auto write) {
         // The largest double is about 1.8e308, so 1e400 is valid JSON grammar but has no finite
         // value.
         write("templates/A.json", R"({"components": [{"type": "Walker", "_speed": 1e400}]})");
     },
     "templates/A.json", "bad JSON: number overflow parsing '1e400'"},
    {"an integer of a million digits",
     [](auto write) { write("templates/A.json", R"({"position": [)" + std::string(1000000, '7') + "]}"); },
     "templates/A.json", "bad JSON: number overflow parsing '7777777"},
    {"a wrong-typed value nested 100000 deep",
     [](auto write) {
         // The expected path runs on through the nested arrays, one /0 for each level, so the
         // error comes from the nesting itself and not from the type of _speed.
         write("templates/A.json", R"({"components": [{"type": "Walker", "_speed": )" + Repeat("[", 100000) +
                                       Repeat("]", 100000) + "}]}");
     },
     "templates/A.json", "/components/0/_speed/0/0/0/0/0/0/0/0/0/0"},
    {"a wrong-typed value nested just within the file limit",
     [](auto write) {
         // The 250 arrays sit inside a component, a list and the root object, which makes 253
         // levels. That is within 256, so the file parses and the type check of _speed is what
         // refuses it.
         write("templates/A.json", R"({"components": [{"type": "Walker", "_speed": )" + Repeat("[", 250) +
                                       Repeat("]", 250) + "}]}");
     },
     "templates/A.json", "/components/0/_speed: expected an integer >= 0, got [[[[[[[[[["},
    {"children nested 20000 deep", [](auto write) { write("templates/A.json", NestedChildren(20000)); },
     "templates/A.json", "arrays and objects nested deeper than 256 levels"},
    {"children nested past the object depth",
     [](auto write) { write("templates/A.json", NestedChildren(ContentLoader::kMaxObjectDepth)); },
     "templates/A.json", "objects nested deeper than 100 levels (template copies included)"},
    {"a chain of templates each copying the next",
     [](auto write) {
         // Expanding from T0, the copy of T32 made by T31 is the 32nd nested copy and still
         // allowed. The copy of T33 made by T32 is the 33rd, so the error falls in T32.json.
         for (int i = 0; i < 40; ++i)
             write("templates/T" + std::to_string(i) + ".json",
                   R"({"template": "T)" + std::to_string(i + 1) + R"("})");
         write("templates/T40.json", "{}");
     },
     "templates/T32.json", "/template: template copies nested deeper than 32"},
    {"copies that nest objects past the depth",
     [](auto write) {
         // Each file adds four object levels, because its innermost node is itself the root of the
         // next copy. From T0 the root of T25 is at level 101, past the limit of 100 after only 25
         // nested copies, so the copy limit of 32 is not what stops it.
         for (int i = 0; i < 30; ++i)
             write("templates/T" + std::to_string(i) + ".json",
                   NestedChildren(4, R"({"template": "T)" + std::to_string(i + 1) + R"("})"));
         write("templates/T30.json", "{}");
     },
     "templates/T", "objects nested deeper than 100 levels (template copies included)"},
    {"templates each copying the next twice",
     [](auto write) {
         // Every step doubles the tree: T26 is 1 object, T25 is 3, and T0 would be 2^27 - 1, over
         // 134 million. Neither the copies nor the objects nest past their depth limits, so only
         // the object count can refuse this.
         for (int i = 0; i < 26; ++i) {
             std::string next = R"({"template": "T)" + std::to_string(i + 1) + R"("})";
             write("templates/T" + std::to_string(i) + ".json",
                   R"({"children": [)" + next + ", " + next + "]}");
         }
         write("templates/T26.json", "{}");
     },
     "templates/T", "would create more than 20000 objects (template copies included)"},
    {"a scene listing more roots than a scene may create",
     [](auto write) {
         write("build.json", R"({"scenes": ["scenes/s.json"]})");
         // The first {} and 20000 repeats make 20001 roots, one more than the limit.
         write("scenes/s.json", R"({"scene": "S", "objects": [{})" + Repeat(", {}", 20000) + "]}");
     },
     "scenes/s.json", "/objects: this template or scene would create more than 20000 objects"},
    {"a newline and an escape in a type name",
     [](auto write) { write("templates/A.json", "{\"components\": [{\"type\": \"\\u001b[2J\\nWalker\"}]}"); },
     "templates/A.json", "/components/0/type: unknown component type \"?[2J?Walker\""},
    {"an escape in a key",
     [](auto write) {
         write("templates/A.json", "{\"components\": [{\"type\": \"Walker\", \"\\u001b]0;x\\u0007\": 1}]}");
     },
     "templates/A.json", "/components/0/?]0;x?: unknown field of Walker"},
    {"an escape in a file name", [](auto write) { write("templates/a\x1b[2J\nb.json", "[1]"); },
     "templates/a?[2J?b.json", "expected a node"},
    {"a syntax error in a megabyte string",
     [](auto write) { write("templates/A.json", R"({"name": ")" + std::string(1000000, 'x') + "\n\"}"); },
     "templates/A.json",
     "line 2, column 0: bad JSON: syntax error while parsing value - invalid string: control character "
     "U+000A (LF) must be escaped to \\u000A or \\n; last read: "
     "'\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
    {"a megabyte value of the wrong type",
     [](auto write) {
         write("templates/A.json",
               R"({"components": [{"type": "Walker", "_speed": ")" + std::string(1000000, 'y') + "\"}]}");
     },
     "templates/A.json", "/components/0/_speed: expected an integer >= 0, got \"yyyyyyyyyy"},
    {"a folder named like a content file", [](auto write) { write("templates/Folder.json/inner.txt", "x"); },
     "templates/Folder.json", "expected a content file, but this is not a regular file"},
};

// GoogleTest finds this through the namespace of HostileCase and uses it to print the parameter;
// without it the struct would be shown as raw bytes.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

// Inside horde, plain testing means horde::testing, so GoogleTest's own namespace needs the
// leading colons.
class HostileContentTest : public testing::ContentFixture,
                           public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileContentTest, EndsWithOneShortLineNamingTheFile) {
    const HostileCase& c = GetParam();
    c.files([this](const std::string& relative, const std::string& text) { Write(relative, text); });
    std::optional<ContentError> error = Load();
    ASSERT_TRUE(error.has_value());
    const std::string line = error->Line();
    const std::string file = In(c.file, "");
    // In ends with a colon and a space, and dropping those two characters turns the comparison
    // into a prefix test. That lets a case give just "templates/T" when any of its T files may be
    // the one reported.
    EXPECT_EQ(line.rfind(file.substr(0, file.size() - 2), 0), 0u) << line;
    EXPECT_NE(line.find(c.contains), std::string::npos) << line;
    // The bound matters for the cases with a million characters: the line must quote a shortened
    // piece of the input, not all of it.
    EXPECT_LT(line.size(), 1200u);
    // The cast keeps bytes above 0x7f from counting as negative where char is signed. A newline is
    // below 0x20, so this also proves that the error is a single line.
    for (char ch : line) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << line;
}

// GoogleTest accepts only letters, digits and underscores here, so "a number beyond a double"
// becomes a_number_beyond_a_double.
INSTANTIATE_TEST_SUITE_P(Cases, HostileContentTest, ::testing::ValuesIn(kHostileCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

using HostileFileTest = testing::ContentFixture;

TEST_F(HostileFileTest, AFifoNamedLikeAContentFileIsReportedNotReadNorSkipped) {
    // Besides being valid content, this creates the templates folder that mkfifo needs.
    Write("templates/A.json", "{}");
    std::string fifo = dir + "/templates/Pipe.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and there is none, so a loader that
    // opened it that way would hang here instead of failing.
    std::optional<ContentError> error = Load();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Line(), In("templates/Pipe.json",
                                "expected a content file, but this is not a regular file (a folder, FIFO, "
                                "device or dangling link)"));
}

TEST_F(HostileFileTest, AFifoListedAsASceneIsRefusedWithoutBlocking) {
    Write("build.json", R"({"scenes": ["scenes/pipe.json"]})");
    // No regular file is written under scenes, so the folder has to be made by hand.
    std::filesystem::create_directories(dir + "/scenes");
    ASSERT_EQ(::mkfifo((dir + "/scenes/pipe.json").c_str(), 0600), 0);
    std::optional<ContentError> error = Load();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Line(), In("scenes/pipe.json", "cannot read the file: it is not a regular file"));
}

// A link is read only when it stays inside the folder, and an error names the link, never where it leads: a
// content folder from elsewhere must not make the game read or quote the rest of the disk.
TEST_F(HostileFileTest, LinksThatLeaveTheContentFolderAreRefusedUnderTheirOwnName) {
    namespace fs = std::filesystem;
    // A sibling of the content folder, named after it so that parallel tests do not share it.
    // Being next to it also lets the relative case climb out with just two steps up from levels.
    const fs::path outside = fs::path(dir).parent_path() / (fs::path(dir).filename().string() + "_outside");
    fs::create_directories(outside / "more");
    std::ofstream(outside / "secret.txt") << "root:x:0:0:root:/root:/bin/bash\n";
    std::ofstream(outside / "valid.json") << "{}";
    std::ofstream(outside / "more" / "A.json") << "{}";
    struct LinkCase {
        const char* name;
        const char* link;  // under the content folder
        fs::path target;   // absolute, or relative to the link's folder
        // Differs from the link only when the link is a folder: the error then names the file
        // reached through it, still by its path under the content folder.
        const char* reported;
    };
    const LinkCase cases[] = {
        {"a template linked to a file that is not content", "templates/Evil.json", outside / "secret.txt",
         "templates/Evil.json"},
        {"a template linked to valid content outside", "templates/Valid.json", outside / "valid.json",
         "templates/Valid.json"},
        {"a relative link climbing out", "levels/Up.json",
         fs::path("../..") / outside.filename() / "valid.json", "levels/Up.json"},
        {"the templates folder itself a link outside", "templates", outside / "more", "templates/A.json"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the links themselves and does not follow them, so the outside files survive for
        // the next case. It also deletes build.json, which is why that is written again.
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write("build.json", "{}");
        // Creates only the link's parent, because the link's own name must still be free, above
        // all when it is templates itself.
        fs::create_directories((fs::path(dir) / c.link).parent_path());
        fs::create_symlink(c.target, fs::path(dir) / c.link);
        std::optional<ContentError> error = Load();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->Line(),
                  In(c.reported, "cannot read the file: it is a link that leads out of the content folder"));
        // The outside path is the content folder's path plus a suffix, so the legitimate file name
        // at the start of the line cannot match it by accident.
        EXPECT_EQ(error->Line().find(outside.string()), std::string::npos) << error->Line();
    }
    // This folder is not under dir, so the fixture's destructor does not remove it.
    fs::remove_all(outside);
}

TEST_F(HostileFileTest, LinksThatStayInsideTheFolderAreRead) {
    namespace fs = std::filesystem;
    Write("shared/Walker.json", R"({"components": [{"type": "Walker", "_speed": 3}]})");
    fs::create_directories(dir + "/templates");
    // The target is resolved from the link's own folder, templates. The template is then named A
    // after the link, not Walker after the file it leads to.
    fs::create_symlink("../shared/Walker.json", dir + "/templates/A.json");
    ASSERT_TRUE(LoadOk());
    EXPECT_NE(db.Template("A"), nullptr);
}

TEST_F(HostileFileTest, ContentAtTheLimitsStillLoads) {
    // One level less than each limit: what is refused above is refused for its size, not its shape.
    Write("templates/Deep.json", NestedChildren(ContentLoader::kMaxObjectDepth - 1));
    // C0 to C30 each copy the next, which makes 31 nested copies against a limit of 32.
    for (int i = 0; i < 31; ++i)
        Write("templates/C" + std::to_string(i) + ".json",
              R"({"template": "C)" + std::to_string(i + 1) + R"("})");
    Write("templates/C31.json", "{}");
    // 2^14 - 1 objects: a root with two copies of a tree of 2^13 - 1.
    for (int i = 0; i < 13; ++i) {
        // W13 is one object and each file above it doubles the tree and adds a root, so W0 has
        // 16383 objects; one more doubling would give 32767 and pass 20000. All the W templates
        // together exceed 20000 too, so the limit holds for each template and not for the whole
        // load.
        std::string next = R"({"template": "W)" + std::to_string(i + 1) + R"("})";
        Write("templates/W" + std::to_string(i) + ".json", R"({"children": [)" + next + ", " + next + "]}");
    }
    Write("templates/W13.json", "{}");
    ASSERT_TRUE(LoadOk());
    EXPECT_EQ(db.Template("W0")->NodeCount(), (1u << 14) - 1);
}

}  // namespace
}  // namespace horde
