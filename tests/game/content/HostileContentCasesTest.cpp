// The shipped content, changed the way an attacker would: far-flung positions that the navigation bake and
// the physics cannot resolve, and small files that multiply into unbounded cost once the game runs (triggers
// that all touch one another, objects carried by every pooled or spawned copy), and files that lead out of
// the content folder. Each must be refused at load with one line naming the file and the field, before
// anything is created.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "game/ContentChecks.h"
#include "game/ContentTypes.h"

namespace horde::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Hands out one registry for the whole test process. It is separate from
// ContentRegistry::Instance(), so Load has to pass it to LoadAll explicitly.
const ContentRegistry& Registry() {
    static ContentRegistry registry;
    // The comma expression runs the registration for its effect and yields true, so it happens a
    // single time, on the first call, after the registry above has been constructed.
    static const bool registered = (RegisterAllContentTypes(registry), true);
    (void)registered;
    return registry;
}

// A copy of the shipped folder that a case edits in place.
class Folder {
public:
    // The process id and the case name keep parallel runs apart. The content sits one level below
    // _root, which leaves room beside it for files that lie outside the content folder yet are
    // removed along with it.
    explicit Folder(const std::string& name)
        : _root(fs::path(::testing::TempDir()) /
                ("horde_hostile_" + std::to_string(::getpid()) + "_" + name)),
          _dir(_root / "content") {
        // The copy options do not allow overwriting, so files left by an earlier run under the
        // same name would make the copy below throw.
        fs::remove_all(_root);
        fs::create_directories(_dir);
        fs::copy(HORDE_DEFAULT_CONTENT_DIR, _dir, fs::copy_options::recursive);
    }
    ~Folder() {
        // With an error_code a failed removal is reported instead of thrown; an exception leaving
        // a destructor would end the whole test run. A link is removed itself and not followed.
        std::error_code ec;
        fs::remove_all(_root, ec);
    }
    // Two objects holding one path would both delete it, so the cases receive the folder by
    // reference.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const fs::path& dir() const { return _dir; }
    const fs::path& root() const { return _root; }

    // Reads `file`, lets `change` edit it, writes it back.
    void Edit(const std::string& file, const std::function<void(Json&)>& change) {
        Json json;
        {
            // The inner block closes the input before the same file is opened again for
            // truncation. A missing or malformed file makes parse throw, which fails the test.
            std::ifstream in(_dir / file);
            std::stringstream text;
            text << in.rdbuf();
            json = Json::parse(text.str());
        }
        change(json);
        // The temporary stream is flushed and closed at the end of this statement, so a later Load
        // reads the complete file.
        std::ofstream(_dir / file, std::ios::trunc) << json.dump(1);
    }

    // Runs two stages and returns the first error: the loader's own checks, then the game's checks
    // on the loaded database. An empty result means that both accepted the folder.
    std::optional<ContentError> Load() const {
        ContentDatabase database;
        if (auto error = ContentLoader::LoadAll(_dir.string(), database, Registry())) return error;
        return CheckGameContent(database, _dir.string());
    }

private:
    fs::path _root;
    fs::path _dir;
};

Json Repeated(const Json& node, size_t times) {
    // The parentheses ask for a vector of that many copies of the node; braces would build a list
    // of two elements instead.
    return Json(std::vector<Json>(times, node));
}

// The first child of a level's root whose name is `name`.
Json& ChildNamed(Json& node, const std::string& name) {
    // The reference returned here points into the document, so a case that assigns through it
    // edits the tree that Edit writes back.
    for (Json& child : node.at("children"))
        if (child.value("name", "") == name) return child;
    // A renamed child stops the case with an exception instead of leaving the folder unchanged.
    throw std::runtime_error("no child " + name);
}

struct HostileCase {
    // Serves as the printed description and, with other characters turned into underscores, as the
    // last part of the test's name.
    const char* name;
    std::function<void(Folder&)> change;
    const char* file;      // relative to the content folder: where the error is reported
    const char* contains;  // a piece of what follows "<file>: "
};

// The file a case edits and the file the error names can differ: a template that is too heavy to
// be copied while the game runs is reported at the record or scene field that refers to it.
const HostileCase kCases[] = {
    {"the first level's ground ten thousand kilometres out",
     [](Folder& f) {
         f.Edit("levels/Level_1.json", [](Json& j) {
             ChildNamed(j, "Ground")["position"] = Json::array({0, -0.5, 1e7});
         });
     },
     "levels/Level_1.json", "/children/0/position: expected [x, y, z] (3 numbers from -100000 to 100000)"},
    {"a ground box whose centre is far out",
     [](Folder& f) {
         // The index 1 here is the one that returns in the expected path,
         // /children/0/components/1/center, so reordering the ground's components in the shipped
         // level breaks the case.
         f.Edit("levels/Level_1.json", [](Json& j) {
             ChildNamed(j, "Ground")["components"][1]["center"] = Json::array({0, 0, 1e6});
         });
     },
     "levels/Level_1.json",
     "/children/0/components/1/center: expected [x, y, z] (3 numbers from -100000 to 100000)"},
    {"a ground scaled to a continent",
     [](Folder& f) {
         f.Edit("levels/Level_1.json", [](Json& j) {
             ChildNamed(j, "Ground")["scale"] = Json::array({16, 1, 1e30});
         });
     },
     "levels/Level_1.json", "/children/0/scale: expected [x, y, z] (3 numbers from -10000 to 10000)"},
    {"a level scaled by one huge number",
     [](Folder& f) { f.Edit("levels/Level_2.json", [](Json& j) { j["scale"] = 1e9; }); },
     "levels/Level_2.json", "/scale: expected a number from -10000 to 10000"},
    {"a rotation of a trillion degrees",
     [](Folder& f) {
         f.Edit("templates/levels/Bush.json", [](Json& j) { j["rotation"] = Json::array({0, 1e12, 0}); });
     },
     "templates/levels/Bush.json", "/rotation: expected Euler angles in degrees [x, y, z] from -360 to 360"},
    {"a trigger sphere as wide as a planet",
     [](Folder& f) {
         // The collider is found by its type rather than its index, and the expected text starts
         // at /size, so the case does not depend on where the component stands in the list.
         f.Edit("templates/levels/Fire.json", [](Json& j) {
             for (Json& c : j["components"])
                 if (c["type"] == "BoxCollider") c["size"] = Json::array({1e7, 1, 1});
         });
     },
     "templates/levels/Fire.json", "/size: expected [x, y, z] (3 numbers from 0 to 100000)"},
    {"two thousand trigger boxes in one spot of a level",
     [](Folder& f) {
         // Boxes in one spot all touch one another, so the pairs grow with the square of the
         // count: 2000 * 1999 / 2 = 1,999,000, against a limit of 10000.
         f.Edit("levels/Level_1.json", [](Json& j) {
             const Json box = {
                 {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 4, 4}}}}}};
             j["children"].push_back({{"name", "Triggers"}, {"children", Repeated(box, 2000)}});
         });
     },
     "levels/Level_1.json", "touch one another in more than 10000 pairs where they are placed"},
    {"two thousand trigger boxes hidden under an inactive node",
     [](Folder& f) {
         // Neither an inactive parent nor a disabled collider takes a box out of the count, since
         // both could be switched on once the level is running.
         f.Edit("levels/Level_3.json", [](Json& j) {
             const Json box = {
                 {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"enabled", false}}}}};
             j["children"].push_back(
                 {{"name", "Hidden"}, {"active", false}, {"children", Repeated(box, 2000)}});
         });
     },
     "levels/Level_3.json", "touch one another in more than 10000 pairs"},
    {"a thousand merge cells under the infested's hit bar",
     [](Folder& f) {
         // The edited file gains just a thousand short template references. The pairs are counted
         // after the references are expanded, and the error names the template that holds them.
         f.Edit("templates/infested/Infested_Base.json", [](Json& j) {
             ChildNamed(j, "HpBar")["children"].push_back(
                 {{"name", "Cells"}, {"children", Repeated({{"template", "MergeCell"}}, 1000)}});
         });
     },
     "templates/infested/Infested_Base.json", "touch one another in more than 10000 pairs"},
    {"a pooled infested carrying a hundred and fifty empty objects",
     [](Folder& f) {
         // The count of 168 is made up of the 17 objects the infested has already, the Clutter
         // node and its 150 children.
         f.Edit("templates/infested/Infested_Base.json", [](Json& j) {
             ChildNamed(j, "HpBar")["children"].push_back(
                 {{"name", "Clutter"}, {"children", Repeated({{"name", "Empty"}}, 150)}});
         });
     },
     "settings/Infested_Average.json",
     "/Prefab: the template \"Infested_Average\" holds 168 objects (template copies included), more than the "
     "100 "
     "a template copied while the game runs (pooled or spawned) may hold"},
    {"a flying coin given a thousand civilians",
     [](Folder& f) {
         // The pair limit on the template file answers first here. The next case uses empty
         // objects, which have no colliders, and so reaches the limit on the object count.
         f.Edit("templates/ui/MoneyFlyIcon.json", [](Json& j) {
             j["children"] = Repeated({{"template", "Civilian_Red"}}, 1000);
         });
     },
     "templates/ui/MoneyFlyIcon.json", "touch one another in more than 10000 pairs"},
    {"a flying coin carrying a crowd of empty objects",
     [](Folder& f) {
         // The assignment replaces the whole list of children, so the total is the root and 120
         // empties: 121, reported at the scene field that names the template.
         f.Edit("templates/ui/MoneyFlyIcon.json", [](Json& j) {
             j["children"] = Repeated({{"name", "Empty"}}, 120);
         });
     },
     "scenes/game.json", "/_resourceViewPrefab: the template \"MoneyFlyIcon\" holds 121 objects"},
    // Twelve balls pair with one another (66) and with the bullet's own trigger (12).
    {"a bullet carrying a dozen triggers in one spot",
     [](Folder& f) {
         // The 78 pairs are far below the 10000 that other cases run into; a template used as a
         // Prefab is held to the lower limit of 50.
         f.Edit("templates/opposition/Bullet_Police.json", [](Json& j) {
             const Json ball = {{"components", {{{"type", "SphereCollider"}, {"isTrigger", true}}}}};
             j["children"].push_back({{"name", "Balls"}, {"children", Repeated(ball, 12)}});
         });
     },
     "settings/Bullet_Police.json",
     "/Prefab: the colliders of the template \"Bullet_Police\" touch one another in 78 pairs where they are "
     "placed, more than the 50"},
    {"a merge cell holding a crowd of copies",
     [](Folder& f) {
         f.Edit("templates/merge/MergeCell.json", [](Json& j) {
             j["children"].push_back({{"name", "Crowd"}, {"children", Repeated({{"name", "X"}}, 200)}});
         });
     },
     "templates/levels/Level_Base.json", "/_mergeCellPrefab: the template \"MergeCell\" holds"},
    {"a money counter flying a million coins for one payment",
     [](Folder& f) {
         f.Edit("scenes/game.json", [](Json& j) {
             // A std::function can call itself through the captured reference, which a plain
             // lambda cannot do by name. The walk is needed because the view may sit at any depth
             // below the scene's objects.
             std::function<void(Json&)> visit = [&](Json& node) {
                 if (node.contains("components"))
                     for (Json& c : node["components"])
                         if (c["type"] == "ResourceView") c["_maxSpawnCount"] = 1000000;
                 // The contains test comes first because operator[] on a mutable object would
                 // insert a null member under a missing key.
                 if (node.contains("children"))
                     for (Json& child : node["children"]) visit(child);
             };
             for (Json& object : j["objects"]) visit(object);
         });
     },
     "scenes/game.json", "/_maxSpawnCount: expected an integer from 1 to 100, got 1000000"},
    {"a level that is a link to a file outside the folder",
     [](Folder& f) {
         std::ofstream(f.root() / "passwd") << "root:x:0:0:root:/root:/bin/bash\n";
         // The shipped level has to go first, since create_symlink fails when the path already
         // exists.
         fs::remove(f.dir() / "levels/Level_2.json");
         fs::create_symlink(f.root() / "passwd", f.dir() / "levels/Level_2.json");
     },
     "levels/Level_2.json", "cannot read the file: it is a link that leads out of the content folder"},
};

// GoogleTest finds this function by argument-dependent lookup and prints the case's name; without
// it the struct would be shown as raw bytes.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileContentCasesTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileContentCasesTest, IsRefusedAtLoadWithOneLineNamingTheFileAndField) {
    const HostileCase& c = GetParam();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterised test has the form test/case, and the slash would otherwise add a
    // directory level to the folder's path.
    std::replace(name.begin(), name.end(), '/', '_');
    Folder folder(name);
    c.change(folder);
    std::optional<ContentError> error = folder.Load();
    // This has to be an ASSERT, because the lines below read the error through the optional.
    ASSERT_TRUE(error.has_value()) << "the hostile folder loaded";
    const std::string line = error->Line();
    const std::string file = (folder.dir() / c.file).lexically_normal().generic_string() + ": ";
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a test for a prefix.
    EXPECT_EQ(line.rfind(file, 0), 0u) << line;
    EXPECT_NE(line.find(c.contains), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_LT(line.size(), 400u) << line;
    // In these cases the word occurs just as the name of the link's target, so finding it would
    // mean that the message gives away where the link leads.
    EXPECT_EQ(line.find("passwd"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileContentCasesTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    // GoogleTest accepts letters, digits and underscores in a case name and needs the names to be
    // unique, so two descriptions must not differ in punctuation alone. The cast keeps isalnum
    // defined for negative char values.
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// The same shapes just within each bound load: what is refused above is refused for its size.
TEST(HostileContentLimitsTest, ContentAtEachBoundStillLoads) {
    Folder folder("at_the_bounds");
    // The bounds are inclusive at both ends, and a negative scale is accepted.
    folder.Edit("levels/Level_2.json", [](Json& j) {
        j["children"].push_back({{"name", "FarMarker"},
                                 {"position", {100000, -100000, 100000}},
                                 {"rotation", {-360, 360, 0}},
                                 {"scale", {10000, -10000, 1}}});
    });
    // Infested_Weak .. _Super are the base's 15 objects and 2 of their own: 83 more make exactly 100.
    folder.Edit("templates/infested/Infested_Base.json", [](Json& j) {
        // The 82 empties and the Clutter node that holds them are the 83 additional objects.
        ChildNamed(j, "HpBar")["children"].push_back(
            {{"name", "Clutter"}, {"children", Repeated({{"name", "Empty"}}, 82)}});
    });
    // Nine balls pair with one another (36) and with the bullet's trigger (9): 45, within 50.
    folder.Edit("templates/opposition/Bullet_Police.json", [](Json& j) {
        // Nine is the largest count that fits: ten balls would give 45 pairs among themselves and
        // 10 with the bullet, 55 in all.
        const Json ball = {{"components", {{{"type", "SphereCollider"}, {"isTrigger", true}}}}};
        j["children"].push_back({{"name", "Balls"}, {"children", Repeated(ball, 9)}});
    });
    std::optional<ContentError> error = folder.Load();
    // The streamed message is evaluated only when the expectation fails, so the empty optional is
    // not read on success.
    EXPECT_FALSE(error.has_value()) << error->Line();
}

}  // namespace
}  // namespace horde::testing
