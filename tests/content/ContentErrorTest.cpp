/*
 * Loads deliberately broken content folders and checks the exact error line each one gives. A
 * table pairs the files to write or remove with the file and message expected, and one test runs
 * every entry against a folder that has just loaded well. That way it also shows that a failed
 * load creates no objects and leaves the database as it was. A second test settles which error is
 * reported when two files are bad.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/content/ContentFixture.h"

namespace horde {
namespace {

// One change to the content folder. Null and empty text differ: null removes the file, while ""
// writes a file of zero length, which exists but cannot be parsed.
struct File {
    const char* path;
    const char* text;  // nullptr: remove the file
};

// One broken folder and the single error it must give. The files are applied in order on top of
// the good baseline, so an entry lists only what differs from it.
struct ErrorCase {
    const char* name;
    std::vector<File> files;
    // This need not be a file the entry writes. When build.json names a scene that does not exist,
    // the error belongs to the scene's path, and when two templates form a cycle it belongs to the
    // one whose link closes it.
    const char* file;  // where the error is reported
    // What follows "<file>: "; "{dir}" stands for the content folder. A trailing "..." stands for the JSON
    // parser's own description, which is the library's wording and not checked.
    const char* rest;
};

// The Leader sits on the fourth child, and pointers count from zero, so the error is at
// /children/3. The node "ground" shows that the file does have an id, just not the one asked for.
const char* const kWalkerUnderNode3 =
    R"({"children": [{"name": "a"}, {"name": "b"}, {"name": "Ground", "id": "ground"},
    {"components": [{"type": "Leader", "_walker": "#nope"}]}]})";

const ErrorCase kErrorCases[] = {
    // Files that cannot be read or parsed.
    {"missing build settings",
     {{"build.json", nullptr}},
     "build.json",
     "cannot read the file: it does not exist"},
    {"empty build settings", {{"build.json", ""}}, "build.json", "line 1, column 1: bad JSON: ..."},
    {"bad JSON with its line and column",
     {{"templates/A.json", "{\n  \"components\": [,]\n}"}},
     "templates/A.json",
     "line 2, column 18: bad JSON: ..."},
    {"key given twice",
     {{"templates/A.json", R"({"components": [{"type": "Walker", "_speed": 1, "_speed": 2}]})"}},
     "templates/A.json",
     "/components/0/_speed: this key appears twice in one object"},
    {"key given twice deep in a list",
     {{"templates/A.json", R"({"children": [{}, {"children": [{"name": "x", "name": "y"}]}]})"}},
     "templates/A.json",
     "/children/1/children/0/name: this key appears twice in one object"},
    {"root not a node",
     {{"templates/A.json", "[1]"}},
     "templates/A.json",
     R"(expected a node {"name": ..., "components": [...]}, got [1])"},
    {"missing scene file",
     {{"build.json", R"({"scenes": ["scenes/none.json"]})"}},
     "scenes/none.json",
     "cannot read the file: it does not exist"},

    // Nodes.
    {"unknown node key",
     {{"templates/A.json", R"({"children": [{"postion": [0, 0, 0]}]})"}},
     "templates/A.json",
     "/children/0/postion: unknown key of a node (expected one of name, id, active, layer, position, "
     "rotation, "
     "scale, components, children, template)"},
    {"position of two numbers",
     {{"templates/A.json", R"({"position": [1, 2]})"}},
     "templates/A.json",
     "/position: expected [x, y, z] (3 numbers from -100000 to 100000), got [1,2]"},
    {"scale as text",
     {{"templates/A.json", R"({"scale": "big"})"}},
     "templates/A.json",
     R"(/scale: expected [x, y, z] (3 numbers from -10000 to 10000), got "big")"},
    {"unknown layer name",
     {{"templates/A.json", R"({"layer": "Nope"})"}},
     "templates/A.json",
     R"(/layer: expected a layer number 0..31 or a layer name from build.json, got "Nope")"},
    {"layer out of range",
     {{"templates/A.json", R"({"layer": 32})"}},
     "templates/A.json",
     "/layer: expected a layer number 0..31 or a layer name from build.json, got 32"},
    {"id used twice",
     {{"templates/A.json", R"({"children": [{"id": "x"}, {"children": [{"id": "x"}]}]})"}},
     "templates/A.json",
     R"(/children/1/children/0/id: the id "x" is already used at /children/0)"},

    // Components and fields.
    {"unknown component type",
     {{"templates/A.json", R"({"children": [{}, {"components": [{"type": "Wlaker"}]}]})"}},
     "templates/A.json",
     R"(/children/1/components/0/type: unknown component type "Wlaker")"},
    {"component without a type",
     {{"templates/A.json", R"({"components": [{"_speed": 1}]})"}},
     "templates/A.json",
     R"(/components/0: expected a key "type" naming the component type)"},
    {"unknown field",
     {{"templates/A.json", R"({"components": [{"type": "Leader", "_numbr": 1}]})"}},
     "templates/A.json",
     "/components/0/_numbr: unknown field of Leader (its fields: _walker, _spawn, _settings, _number)"},
    {"text for an integer",
     {{"templates/A.json", R"({"components": [{"type": "Walker", "_speed": "fast"}]})"}},
     "templates/A.json",
     R"(/components/0/_speed: expected an integer >= 0, got "fast")"},
    {"fraction for an integer",
     {{"templates/A.json", R"({"components": [{"type": "Walker", "_speed": 1.5}]})"}},
     "templates/A.json",
     "/components/0/_speed: expected an integer >= 0, got 1.5"},
    {"integer too large",
     {{"templates/A.json", R"({"components": [{"type": "Walker", "_speed": 3000000000}]})"}},
     "templates/A.json",
     "/components/0/_speed: expected an integer >= 0 that fits in 32 bits, got 3000000000"},
    {"negative where not allowed",
     {{"templates/A.json", R"({"components": [{"type": "Walker", "_speed": -1}]})"}},
     "templates/A.json",
     "/components/0/_speed: expected an integer >= 0, got -1"},
    {"list element out of bounds",
     {{"templates/A.json", R"({"components": [{"type": "Walker", "_counts": [1, 10]}]})"}},
     "templates/A.json",
     "/components/0/_counts/1: expected an integer from 0 to 9, got 10"},
    {"negative through a setter",
     {{"templates/A.json", R"({"components": [{"type": "Sphere", "radius": -1}]})"}},
     "templates/A.json",
     "/components/0/radius: expected a number >= 0, got -1"},
    {"number for a list",
     {{"templates/A.json", R"({"components": [{"type": "Walker", "_counts": 3}]})"}},
     "templates/A.json",
     "/components/0/_counts: expected a list [...], got 3"},
    {"bad hex colour",
     {{"templates/A.json", R"({"components": [{"type": "Walker", "_tint": "#gg0000"}]})"}},
     "templates/A.json",
     R"(/components/0/_tint: expected a colour [r, g, b], [r, g, b, a] (0 to 1) or "#rrggbb" / "#rrggbbaa", )"
     R"(got "#gg0000")"},
    {"unknown enum name",
     {{"templates/A.json", R"({"components": [{"type": "Walker", "_kind": "Huge"}]})"}},
     "templates/A.json",
     R"(/components/0/_kind: expected one of Weak, Average, Strong (values of Kind), got "Huge")"},
    {"unlisted enum number",
     {{"templates/A.json", R"({"components": [{"type": "Walker", "_kinds": [0, 7]}]})"}},
     "templates/A.json",
     "/components/0/_kinds/1: expected one of Weak, Average, Strong (values of Kind), got 7"},

    // References inside a file.
    {"reference to a missing node",
     {{"levels/Level_2.json", kWalkerUnderNode3}},
     "levels/Level_2.json",
     R"(/children/3/components/0/_walker: expected a reference "#id" to a node with a Walker, got "#nope")"},
    {"reference to a node without that component",
     {{"templates/A.json",
       R"({"components": [{"type": "Leader", "_walker": "#ground"}], "children": [{"id": "ground"}]})"}},
     "templates/A.json",
     R"(/components/0/_walker: expected a reference "#id" to a node with a Walker, got "#ground", )"
     R"(which has no Walker)"},
    {"reference without #",
     {{"templates/A.json", R"({"components": [{"type": "Walker", "_target": "root"}]})"}},
     "templates/A.json",
     R"(/components/0/_target: expected a reference "#id" to a node, got "root")"},
    {"reference into another file",
     {{"templates/A.json",
       R"({"children": [{"template": "B"}], "components": [{"type": "Walker", "_target": "#inner"}]})"},
      {"templates/B.json", R"({"children": [{"id": "inner"}]})"}},
     "templates/A.json",
     R"(/components/0/_target: expected a reference "#id" to a node, got "#inner")"},
    {"reference error in a scene",
     {{"build.json", R"({"scenes": ["scenes/s.json"]})"},
      {"scenes/s.json",
       R"({"scene": "S", "objects": [{}, {"components": [{"type": "Leader", "_walker": "#w"}]}]})"}},
     "scenes/s.json",
     R"(/objects/1/components/0/_walker: expected a reference "#id" to a node with a Walker, got "#w")"},

    // Names of other files.
    {"unknown template in a field",
     {{"templates/A.json", R"({"components": [{"type": "Leader", "_spawn": "Nope"}]})"}},
     "templates/A.json",
     R"(/components/0/_spawn: expected the name of a template under templates/ or levels/, got "Nope")"},
    {"unknown template to copy",
     {{"templates/A.json", R"({"children": [{"template": "Nope"}]})"}},
     "templates/A.json",
     R"(/children/0/template: expected the name of a template under templates/ or levels/, got "Nope")"},
    {"unknown record",
     {{"templates/A.json", R"({"components": [{"type": "Leader", "_settings": "Nope"}]})"}},
     "templates/A.json",
     R"(/components/0/_settings: expected the name of a Settings record under settings/, got "Nope")"},
    {"record of another type",
     {{"templates/A.json", R"({"components": [{"type": "Leader", "_settings": "Other"}]})"},
      {"settings/Other.json", R"({"type": "OtherSettings"})"}},
     "templates/A.json",
     R"(/components/0/_settings: expected the name of a Settings record under settings/, got "Other", )"
     R"(which is an OtherSettings)"},
    {"template name taken twice",
     {{"levels/Dup.json", "{}"}, {"templates/Dup.json", "{}"}},
     "templates/Dup.json",
     R"(the template name "Dup" is taken by {dir}/levels/Dup.json)"},

    // Cycles.
    {"template copying itself",
     {{"templates/A.json", R"({"template": "A"})"}},
     "templates/A.json",
     "/template: template cycle: A -> A"},
    {"templates copying each other",
     {{"templates/A.json", R"({"template": "B"})"},
      {"templates/B.json", R"({"children": [{"template": "A"}]})"}},
     "templates/B.json",
     "/children/0/template: template cycle: A -> B -> A"},
    {"templates naming each other in fields",
     {{"templates/A.json", R"({"components": [{"type": "Leader", "_spawn": "B"}]})"},
      {"templates/B.json", R"({"components": [{"type": "Leader", "_spawn": "A"}]})"}},
     "templates/B.json",
     "/components/0/_spawn: reference cycle: template A -> template B -> template A"},
    {"template naming itself",
     {{"templates/A.json", R"({"components": [{"type": "Leader", "_spawn": "A"}]})"}},
     "templates/A.json",
     "/components/0/_spawn: reference cycle: template A -> template A"},
    {"records naming each other",
     {{"settings/X.json", R"({"type": "Settings", "next": "Y"})"},
      {"settings/Y.json", R"({"type": "Settings", "next": "X"})"}},
     "settings/Y.json",
     "/next: reference cycle: record X -> record Y -> record X"},
    {"cycle through a record and a template",
     {{"settings/X.json", R"({"type": "Settings", "prefab": "T"})"},
      {"templates/T.json", R"({"components": [{"type": "Leader", "_settings": "X"}]})"}},
     "templates/T.json",
     "/components/0/_settings: reference cycle: record X -> template T -> record X"},

    // Records.
    {"unknown record type",
     {{"settings/R.json", R"({"type": "Nope"})"}},
     "settings/R.json",
     R"(/type: unknown record type "Nope")"},
    {"record without a type",
     {{"settings/R.json", R"({"speed": 1})"}},
     "settings/R.json",
     R"(expected a key "type" naming the record type)"},
    {"unknown record field",
     {{"settings/R.json", R"({"type": "OtherSettings", "valeu": 1})"}},
     "settings/R.json",
     "/valeu: unknown field of OtherSettings (its fields: value)"},
    {"negative record field",
     {{"settings/R.json", R"({"type": "Settings", "speed": -2})"}},
     "settings/R.json",
     "/speed: expected an integer >= 0, got -2"},
    {"record check of its own",
     {{"settings/Levels.json", R"({"type": "LevelList", "levels": []})"}},
     "settings/Levels.json",
     "expected at least one level"},
    {"node reference in a record",
     {{"settings/R.json", R"({"type": "NodeHoldingRecord", "target": "#x"})"}},
     "settings/R.json",
     R"(/target: a record cannot refer to a node; "#id" references work in templates and scenes)"},

    // Build settings and scenes.
    {"unknown build key",
     {{"build.json", R"({"scene": []})"}},
     "build.json",
     "/scene: unknown key (expected scenes, layers or ignoredCollisions)"},
    {"layer name given twice",
     {{"build.json", R"({"layers": ["Default", "Horde", "Horde"]})"}},
     "build.json",
     R"(/layers/2: the layer name "Horde" is already layer 1)"},
    {"collision pair with an unknown layer",
     {{"build.json", R"({"layers": ["Default", "Horde"], "ignoredCollisions": [["Horde", "Humans"]]})"}},
     "build.json",
     R"(/ignoredCollisions/0/1: expected a layer number 0..31 or a layer name from build.json, )"
     R"(got "Humans")"},
    {"scene outside the content folder",
     {{"build.json", R"({"scenes": ["../secret.json"]})"}},
     "build.json",
     R"(/scenes/0: expected a scene file path inside the content folder, got "../secret.json")"},
    {"scene without a name",
     {{"build.json", R"({"scenes": ["s.json"]})"}, {"s.json", R"({"objects": []})"}},
     "s.json",
     R"(expected a key "scene" with the scene's name)"},
};

// Inside namespace horde, testing means horde::testing, not GoogleTest's own namespace. The base
// class provides the folder, the database and the helpers that write files and load them.
class ContentErrorTest : public testing::ContentFixture {};

TEST_F(ContentErrorTest, EachBadFileGivesOneLineWithFileAndPointerAndKeepsThePreviousContent) {
    // All entries share one test. A failed EXPECT lets the loop go on, but a failed ASSERT ends it
    // and the remaining entries do not run.
    for (const ErrorCase& c : kErrorCases) {
        // Adds the entry's name to each failure message, since the line numbers are the same for
        // all of them.
        SCOPED_TRACE(c.name);
        // A fresh folder with one good template, loaded first.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Write("build.json", "{}");
        Write("templates/Good.json", R"({"components": [{"type": "Walker", "_speed": 3}]})");
        // A new database as well, so that what is checked below can only come from this entry's
        // own good load.
        db = ContentDatabase();
        // The baseline must load, or the checks that the previous content survives would have
        // nothing to compare with.
        ASSERT_TRUE(LoadOk());
        // Holding the pointer keeps this prefab alive through the failing load, so its address
        // cannot be reused by a new one and the comparison below is about identity.
        std::shared_ptr<Prefab> good = db.Template("Good");

        for (const File& f : c.files) {
            // This tests the pointer, not the length, so the entry with empty build settings does
            // write its file.
            if (f.text)
                Write(f.path, f.text);
            else
                Remove(f.path);
        }
        // Counted after the good load and just before the bad one, so any difference comes from
        // the bad load alone.
        size_t objectsBefore = Object::LiveCount();
        std::optional<ContentError> error = Load();
        // Fatal, because the error is dereferenced from here on.
        ASSERT_TRUE(error.has_value());
        std::string rest = c.rest;
        // The mark is five characters long. The folder is put in normalized form with forward
        // slashes, the form in which the message gives the path, so the text also matches where
        // the system uses backslashes.
        if (size_t at = rest.find("{dir}"); at != std::string::npos)
            rest.replace(at, 5, std::filesystem::path(dir).lexically_normal().generic_string());
        // Only dots at the very end count. "expected a list [...], got 3" has them in the middle
        // and is still compared whole.
        if (rest.ends_with("...")) {
            const std::string expected = In(c.file, rest.substr(0, rest.size() - 3));
            EXPECT_TRUE(error->Line().starts_with(expected)) << error->Line() << "\nexpected to begin with\n"
                                                             << expected;
            // Matching the beginning would also pass for a message that stops there, so there has
            // to be more text after it.
            EXPECT_GT(error->Line().size(), expected.size()) << "the parser's description is missing";
        } else {
            EXPECT_EQ(error->Line(), In(c.file, rest));
        }
        // This matters most for the parser's own words, which are not compared and could otherwise
        // bring in a line break.
        EXPECT_EQ(error->Line().find('\n'), std::string::npos);

        // Nothing was created and the database still holds what the last good load gave.
        EXPECT_EQ(Object::LiveCount(), objectsBefore);
        // The same object as before, not an equal one built again from the file, which is still in
        // the folder.
        EXPECT_EQ(db.Template("Good"), good);
        // The list must be exactly this, so a template from the bad folder that was read before
        // the error was met must not show up.
        EXPECT_EQ(db.TemplateNames(), (std::vector<std::string>{"Good"}));
    }
}

// With two bad files the report must not depend on which was written first: B.json is created
// before A.json, yet the error in A.json is the one expected.
TEST_F(ContentErrorTest, TheFirstErrorInFileOrderIsTheOneReported) {
    Write("templates/B.json", R"({"components": [{"type": "Nope"}]})");
    // Both files are wrong in their own way, so the message alone tells which of them was
    // reported.
    Write("templates/A.json", R"({"components": [{"type": "Walker", "_speed": -5}]})");
    std::optional<ContentError> error = Load();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Line(),
              In("templates/A.json", "/components/0/_speed: expected an integer >= 0, got -5"));
    // The error also keeps its parts separately. The line is the file, the pointer and the
    // description joined by a colon and a space, and each part can be read without splitting it.
    EXPECT_EQ(error->pointer, "/components/0/_speed");
    EXPECT_EQ(error->what, "expected an integer >= 0, got -5");
}

}  // namespace
}  // namespace horde
