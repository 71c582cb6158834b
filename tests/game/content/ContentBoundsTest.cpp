// Every numeric field of the shipped content at the ends of its bounds. The fields come from the registered
// types' field info and the places from the shipped files, so a new record, component or bound is covered
// without touching this test. An end a field does not declare is the loader's own: the largest (or least)
// 32-bit int or finite float. Per type: every such field of the type at its lower end at once, and again at
// its upper end, loads, and the game plays its first level and its busiest one for a while on it; a value
// just outside an end is refused with one line naming the file and the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "game/ContentTypes.h"

namespace horde::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Kind = NumericShape::Kind;

// One numeric field (int, float, Vec2, Vec3 or a list of them) at one place of one shipped file.
struct BoundedField {
    std::string file;     // relative to the content folder: "settings/Infested_Weak.json"
    std::string pointer;  // of the field's value: "/children/2/components/0/_rows"
    std::string type;     // the registered type that declares it (component or record)
    std::string field;
    FieldOptions options;
    NumericShape shape;
};

struct ShippedContent {
    std::map<std::string, Json> files;  // every .json under the folder but build.json, by relative path
    std::vector<BoundedField> fields;
    std::vector<std::string> levels;  // the play order of the level list
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void CollectNode(const ContentRegistry& registry, const std::string& file, const Json& node,
                 const std::string& pointer, std::vector<BoundedField>& out) {
    if (!node.is_object()) return;
    if (auto components = node.find("components"); components != node.end() && components->is_array())
        for (size_t i = 0; i < components->size(); ++i) {
            const Json& component = (*components)[i];
            if (!component.contains("type") || !component["type"].is_string()) continue;
            const ContentComponentType* type = registry.FindComponent(component["type"].get<std::string>());
            if (!type) continue;
            for (const FieldInfo& f : type->fields)
                if (f.shape.kind != Kind::None)
                    out.push_back({file, pointer + "/components/" + std::to_string(i) + "/" + f.name,
                                   type->name, f.name, f.options, f.shape});
        }
    if (auto children = node.find("children"); children != node.end() && children->is_array())
        for (size_t i = 0; i < children->size(); ++i)
            CollectNode(registry, file, (*children)[i], pointer + "/children/" + std::to_string(i), out);
}

// Every engine and game type, registered once for this test's loads.
const ContentRegistry& Registry() {
    static ContentRegistry registry;
    static const bool registered = (RegisterAllContentTypes(registry), true);
    (void)registered;
    return registry;
}

const ShippedContent& Shipped() {
    static const ShippedContent shipped = [] {
        const ContentRegistry& registry = Registry();
        ShippedContent out;
        const fs::path dir = HORDE_DEFAULT_CONTENT_DIR;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            const std::string file = fs::relative(entry.path(), dir).generic_string();
            if (file == "build.json") continue;
            out.files[file] = Json::parse(ReadFile(entry.path()));
        }
        for (const auto& [file, json] : out.files) {
            if (file.starts_with("settings/")) {
                const ContentRecordType* type = registry.FindRecord(json.value("type", std::string()));
                if (!type) continue;
                for (const FieldInfo& f : type->fields)
                    if (f.shape.kind != Kind::None)
                        out.fields.push_back({file, "/" + f.name, type->name, f.name, f.options, f.shape});
            } else if (file.starts_with("scenes/")) {
                const Json& objects = json.at("objects");
                for (size_t i = 0; i < objects.size(); ++i)
                    CollectNode(registry, file, objects[i], "/objects/" + std::to_string(i), out.fields);
            } else {
                CollectNode(registry, file, json, "", out.fields);
            }
        }
        for (const Json& level : out.files.at("settings/PrefabsContainer.json").at("levels"))
            out.levels.push_back(level.get<std::string>());
        return out;
    }();
    return shipped;
}

std::vector<std::string> BoundedTypes() {
    std::set<std::string> types;
    for (const BoundedField& f : Shipped().fields) types.insert(f.type);
    return {types.begin(), types.end()};
}

// The level of the list that copies the most distinct templates (the one with the most kinds of things in
// it).
std::string BusiestLevel() {
    const ShippedContent& shipped = Shipped();
    std::string busiest = shipped.levels.front();
    size_t most = 0;
    for (const std::string& level : shipped.levels) {
        std::set<std::string> templates;
        std::vector<const Json*> todo;
        for (const auto& [file, json] : shipped.files)
            if (fs::path(file).stem() == level) todo.push_back(&json);
        while (!todo.empty()) {
            const Json* j = todo.back();
            todo.pop_back();
            if (j->is_object() && j->contains("template") && (*j)["template"].is_string())
                templates.insert((*j)["template"].get<std::string>());
            if (j->is_structured())
                for (const Json& child : *j) todo.push_back(&child);
        }
        if (templates.size() > most) {
            most = templates.size();
            busiest = level;
        }
    }
    return busiest;
}

// The values at the ends of a field's bounds and just outside them, as the field's JSON takes a number.
struct Ends {
    std::optional<double> lower, upper, belowLower, aboveUpper;
};

Ends EndsOf(const BoundedField& f) {
    Ends ends;
    const FieldOptions& o = f.options;
    const bool integer = f.shape.kind == Kind::Int;
    if (o.min) {
        if (integer) {
            const double lowest = o.minExclusive ? std::floor(*o.min) + 1 : std::ceil(*o.min);
            ends.lower = lowest;
            ends.belowLower = lowest - 1;
        } else if (o.minExclusive) {
            // The least float above the bound; the bound itself is the value just outside.
            float v = static_cast<float>(*o.min);
            if (static_cast<double>(v) <= *o.min) v = std::nextafter(v, INFINITY);
            ends.lower = v;
            ends.belowLower = *o.min;
        } else {
            ends.lower = *o.min;
            ends.belowLower = std::nextafter(static_cast<float>(*o.min), -INFINITY);
        }
    }
    if (o.max) {
        if (integer) {
            ends.upper = std::floor(*o.max);
            ends.aboveUpper = std::floor(*o.max) + 1;
        } else {
            ends.upper = *o.max;
            ends.aboveUpper = std::nextafter(static_cast<float>(*o.max), INFINITY);
        }
    } else {
        // Without a declared upper bound, the loader's own: what a 32-bit int or a finite float holds.
        ends.upper = integer ? static_cast<double>(INT_MAX) : static_cast<double>(FLT_MAX);
        ends.aboveUpper = integer ? static_cast<double>(INT_MAX) + 1 : static_cast<double>(FLT_MAX) * 2;
    }
    if (!o.min) {
        ends.lower = integer ? static_cast<double>(INT_MIN) : -static_cast<double>(FLT_MAX);
        ends.belowLower = integer ? static_cast<double>(INT_MIN) - 1 : -static_cast<double>(FLT_MAX) * 2;
    }
    return ends;
}

// The field's value with every number in it set to `number` (each coordinate of a vector, each element of a
// list; a list the file leaves out becomes one element).
Json Valued(const BoundedField& f, double number, const Json* current) {
    const Json scalar = f.shape.kind == Kind::Int ? Json(static_cast<long long>(number)) : Json(number);
    Json one = scalar;
    if (f.shape.kind == Kind::Vec2) one = Json::array({scalar, scalar});
    if (f.shape.kind == Kind::Vec3) one = Json::array({scalar, scalar, scalar});
    if (!f.shape.list) return one;
    const size_t count = current && current->is_array() && !current->empty() ? current->size() : 1;
    return Json(std::vector<Json>(count, one));
}

// A copy of the shipped folder in a directory of this test, whose files the test changes in memory and
// writes. The process id keeps two checkouts' runs on one machine out of each other's folders.
class ContentCopy {
public:
    explicit ContentCopy(const std::string& name)
        : _root(fs::path(::testing::TempDir()) / ("horde_bounds_" + std::to_string(::getpid()) + "_" + name)),
          _dir(_root / "content") {
        fs::remove_all(_root);
        fs::create_directories(_dir);
        fs::copy(HORDE_DEFAULT_CONTENT_DIR, _dir, fs::copy_options::recursive);
        _files = Shipped().files;
    }
    ~ContentCopy() {
        std::error_code ec;
        fs::remove_all(_root, ec);
    }

    std::string Dir() const { return _dir.string(); }
    Json& File(const std::string& file) { return _files.at(file); }
    void Set(const BoundedField& f, double number) {
        Json& file = File(f.file);
        const Json::json_pointer pointer(f.pointer);
        const Json* current = file.contains(pointer) ? &file[pointer] : nullptr;
        file[pointer] = Valued(f, number, current);
        Write(f.file);
    }
    void Restore(const std::string& file) {
        _files[file] = Shipped().files.at(file);
        Write(file);
    }
    void Write(const std::string& file) { std::ofstream(_dir / file) << _files.at(file).dump(2); }

    std::optional<ContentError> Load(const ContentRegistry& registry) const {
        ContentDatabase database;
        return ContentLoader::LoadAll(_dir.string(), database, registry);
    }

    // Plays `level` alone for `seconds` of game time with the bot, headless, on a fresh store; the exit
    // status.
    int Play(const std::string& level, double seconds) {
        File("settings/PrefabsContainer.json")["levels"] = Json::array({level});
        Write("settings/PrefabsContainer.json");
        const fs::path prefs = _root / ("prefs_" + level + ".sqlite3");
        fs::remove(prefs);
        RunOptions options;
        options.headless = true;
        options.autoplay = true;
        options.contentDir = _dir.string();
        options.prefsPath = prefs.string();
        options.seed = 1;
        options.seedGiven = true;
        options.seconds = seconds;
        const int status = RunGame(options);
        Restore("settings/PrefabsContainer.json");
        return status;
    }

private:
    fs::path _root;
    fs::path _dir;
    std::map<std::string, Json> _files;
};

// The test's name as one folder name ("Plays/Fire" -> "Plays_Fire"), so that removing the copy leaves
// nothing.
std::string TestName() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

std::string Describe(const BoundedField& f) {
    return f.file + ": " + f.pointer + " (" + f.type + ")";
}

class ContentBoundsTest : public ::testing::TestWithParam<std::string> {
protected:
    std::vector<BoundedField> FieldsOfType() const {
        std::vector<BoundedField> out;
        for (const BoundedField& f : Shipped().fields)
            if (f.type == GetParam()) out.push_back(f);
        return out;
    }
};

// Long enough for the bot to buy, merge and start, and for the horde to meet the first people.
constexpr double kPlaySeconds = 20;

TEST_P(ContentBoundsTest, EveryFieldOfTheTypeAtEachEndLoadsAndPlays) {
    const std::vector<BoundedField> fields = FieldsOfType();
    ASSERT_FALSE(fields.empty());
    std::set<std::string> levels = {Shipped().levels.front(), BusiestLevel()};
    const ContentRegistry& registry = Registry();
    for (const bool upper : {false, true}) {
        SCOPED_TRACE(upper ? "every field at its upper end" : "every field at its lower end");
        ContentCopy copy(TestName() + (upper ? "_upper" : "_lower"));
        bool any = false;
        for (const BoundedField& f : fields) {
            const Ends ends = EndsOf(f);
            if (const auto& value = upper ? ends.upper : ends.lower) {
                copy.Set(f, *value);
                any = true;
            }
        }
        if (!any) continue;
        if (auto error = copy.Load(registry)) {
            ADD_FAILURE() << "refused: " << error->Line();
            continue;
        }
        for (const std::string& level : levels) EXPECT_EQ(copy.Play(level, kPlaySeconds), 0) << level;
    }
}

TEST_P(ContentBoundsTest, AValueJustOutsideAnEndIsRefusedWithOneLineNamingTheField) {
    const ContentRegistry& registry = Registry();
    ContentCopy copy(TestName());
    // Each field at its first place in the shipped files: every other place is read by the same code.
    std::set<std::string> checked;
    for (const BoundedField& f : FieldsOfType()) {
        if (!checked.insert(f.field).second) continue;
        const Ends ends = EndsOf(f);
        for (const auto& outside : {ends.belowLower, ends.aboveUpper}) {
            if (!outside) continue;
            SCOPED_TRACE(Describe(f) + " = " + Valued(f, *outside, nullptr).dump());
            copy.Set(f, *outside);
            const std::optional<ContentError> error = copy.Load(registry);
            copy.Restore(f.file);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->file, (fs::path(copy.Dir()) / f.file).string()) << error->Line();
            EXPECT_TRUE(error->pointer.starts_with(f.pointer)) << error->Line();
            EXPECT_EQ(error->Line().find('\n'), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedTypes, ContentBoundsTest, ::testing::ValuesIn(BoundedTypes()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace horde::testing
