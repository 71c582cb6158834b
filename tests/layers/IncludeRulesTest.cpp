// Every #include of the engine, the game, the renderer and the app against what the build links: a folder
// reads its own headers and those of the folders whose libraries its library links (the table CMake writes
// from the links); a third-party header only in the folder that owns the library behind it. A header of a
// folder that is not linked still compiles (every library sees the whole source tree), which is why this is
// checked here and not left to the compiler.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct FolderRule {
    std::string folder;                // "game/horde"
    std::set<std::string> mayInclude;  // linked folders, besides its own
};

void PrintTo(const FolderRule& rule, std::ostream* out) {
    *out << rule.folder;
}

// A third-party library, the header names it is reached by, and the folders allowed to include them.
struct ThirdParty {
    const char* library;
    std::vector<std::string> headerPrefixes;
    std::vector<std::string> owners;
};

// glm and fmt are absent on purpose: engine headers expose glm's vectors and fmt's format strings, so every
// folder may name them.
const std::vector<ThirdParty> kThirdParty = {
    {"SQLite", {"sqlite3"}, {"engine/prefs"}},
    {"OpenGL", {"epoxy/", "GL/", "GLES"}, {"render"}},
    {"SDL", {"SDL"}, {"render"}},
    {"Dear ImGui", {"imgui"}, {"render"}},
    {"stb", {"stb_"}, {"render"}},
    {"the JSON library", {"nlohmann/"}, {"engine/content", "app"}},
    {"Bullet", {"btBullet", "BulletCollision/", "BulletDynamics/", "LinearMath/"}, {"engine/physics"}},
    {"Recast/Detour", {"Recast", "Detour"}, {"engine/nav"}},
    {"tweeny", {"tweeny"}, {"engine/tween"}},
    {"spdlog", {"spdlog/"}, {"engine/core"}},
    {"CLI11", {"CLI/"}, {"app"}},
};

// The top folders of the source tree that a quoted include may name.
const std::vector<std::string> kSourceRoots = {"engine/", "game/", "render/", "app/"};

std::vector<FolderRule> ReadRules() {
    std::vector<FolderRule> rules;
    std::ifstream in(HORDE_INCLUDE_RULES);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        FolderRule rule{line.substr(0, colon), {}};
        std::istringstream linked(line.substr(colon + 1));
        for (std::string folder; linked >> folder;) rule.mayInclude.insert(folder);
        rules.push_back(std::move(rule));
    }
    return rules;
}

// The folder of a quoted project include ("game/horde/Unit.h" -> "game/horde", "game/ContentTypes.h" ->
// "game"), or nothing for a header outside the source roots.
std::optional<std::string> FolderOfInclude(const std::string& path) {
    if (std::none_of(kSourceRoots.begin(), kSourceRoots.end(),
                     [&](const std::string& root) { return path.rfind(root, 0) == 0; }))
        return std::nullopt;
    const size_t last = path.rfind('/');
    return path.substr(0, last);
}

// The rule a folder's include falls under: its own row, or for a folder without a library of its own, the
// nearest parent that has one ("render/gl" is read as part of "render").
std::string RuleFolderOf(const std::string& folder, const std::set<std::string>& ruled) {
    for (std::string f = folder;; f = f.substr(0, f.rfind('/'))) {
        if (ruled.count(f)) return f;
        if (f.find('/') == std::string::npos) return folder;
    }
}

// Every breach of `rule` in one source text: one line each, naming the file, the line and what is wrong.
std::vector<std::string> Breaches(const FolderRule& rule, const std::set<std::string>& ruled,
                                  const std::string& file, const std::string& text) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<std::string> breaches;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, kInclude)) continue;
        const std::string header = m[2];
        const std::string where = file + ":" + std::to_string(number) + ": ";
        if (m[1] == "\"") {
            if (const auto folder = FolderOfInclude(header)) {
                const std::string owner = RuleFolderOf(*folder, ruled);
                if (owner != rule.folder && !rule.mayInclude.count(owner))
                    breaches.push_back(where + header + " is in " + owner + ", which " + rule.folder +
                                       " does not link");
                continue;
            }
        }
        for (const ThirdParty& library : kThirdParty) {
            const bool named = std::any_of(library.headerPrefixes.begin(), library.headerPrefixes.end(),
                                           [&](const std::string& p) { return header.rfind(p, 0) == 0; });
            if (!named) continue;
            if (std::find(library.owners.begin(), library.owners.end(), rule.folder) == library.owners.end())
                breaches.push_back(where + header + " belongs to " + library.library + ", which only " +
                                   library.owners.front() + " may include");
        }
    }
    return breaches;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> RuledFolders(const std::vector<FolderRule>& rules) {
    std::set<std::string> ruled;
    for (const FolderRule& rule : rules) ruled.insert(rule.folder);
    return ruled;
}

class IncludeRulesTest : public testing::TestWithParam<FolderRule> {};

TEST_P(IncludeRulesTest, EveryIncludeIsOfTheFolderItselfOrOfAFolderItLinks) {
    const FolderRule& rule = GetParam();
    const std::vector<FolderRule> rules = ReadRules();
    const std::set<std::string> ruled = RuledFolders(rules);
    const fs::path root = HORDE_SOURCE_DIR;
    std::vector<std::string> breaches;
    size_t files = 0;
    // The folder's own files, and those of its subfolders that have no library of their own.
    for (auto it = fs::recursive_directory_iterator(root / rule.folder);
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).generic_string();
        if (it->is_directory()) {
            if (ruled.count(relative)) it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        ++files;
        for (std::string& b : Breaches(rule, ruled, relative, ReadFile(it->path()))) breaches.push_back(b);
    }
    EXPECT_GT(files, 0u) << rule.folder << " has a library but no sources were found";
    std::string report;
    for (const std::string& b : breaches) report += b + "\n";
    EXPECT_TRUE(breaches.empty()) << report;
}

std::string RuleName(const testing::TestParamInfo<FolderRule>& info) {
    std::string name = info.param.folder;
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Folders, IncludeRulesTest, testing::ValuesIn(ReadRules()), RuleName);

// The checker itself: the includes that were once possible from game code are reported, and what the rules
// allow is not.
TEST(IncludeRulesCheck, ReportsAnUnlinkedFolderAndAThirdPartyHeaderOutsideItsOwner) {
    const FolderRule horde{"game/horde", {"game/common", "game/views", "engine/core"}};
    const std::set<std::string> ruled = {"game/horde",  "game/common", "game/views", "game/opposition",
                                         "engine/core", "render",      "app",        "game"};
    struct Case {
        const char* line;
        bool breach;
    };
    const Case cases[] = {
        {"#include \"game/horde/Unit.h\"", false},
        {"#include \"game/common/StateMachine.h\"", false},
        {"#include \"engine/core/Event.h\"", false},
        {"#include <vector>", false},
        {"#include <glm/glm.hpp>", false},
        {"#include \"game/opposition/Enemy.h\"", true},
        {"#include \"render/GameRenderer.h\"", true},
        {"#include \"app/GameApp.h\"", true},
        {"#include \"game/ContentTypes.h\"", true},
        {"  #  include <sqlite3.h>", true},
        {"#include <epoxy/gl.h>", true},
        {"#include <nlohmann/json.hpp>", true},
        {"// #include \"render/GameRenderer.h\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto breaches = Breaches(horde, ruled, "game/horde/X.cpp", std::string(c.line) + "\n");
        EXPECT_EQ(breaches.size(), c.breach ? 1u : 0u);
        if (c.breach && !breaches.empty()) {
            EXPECT_NE(breaches[0].find("game/horde/X.cpp:1: "), std::string::npos);
        }
    }
}

// The table the build writes reads bottom-up: no folder links one that links it back.
TEST(IncludeRulesCheck, NoFolderLinksAFolderThatLinksItBack) {
    const std::vector<FolderRule> rules = ReadRules();
    ASSERT_FALSE(rules.empty()) << "no rules in " << HORDE_INCLUDE_RULES;
    std::map<std::string, const FolderRule*> byFolder;
    for (const FolderRule& rule : rules) byFolder[rule.folder] = &rule;
    for (const FolderRule& rule : rules) {
        for (const std::string& linked : rule.mayInclude) {
            auto it = byFolder.find(linked);
            if (it == byFolder.end()) continue;
            EXPECT_FALSE(it->second->mayInclude.count(rule.folder))
                << rule.folder << " and " << linked << " link each other";
        }
    }
    // The layers the game is built in, spelled out once so a link added the wrong way is seen here too.
    for (const char* lower : {"engine/core", "game/common", "game/views", "game/ui", "game/horde"}) {
        for (const char* upper : {"game/flow", "game/merge", "game/tutorial"}) {
            SCOPED_TRACE(std::string(upper) + " over " + lower);
            ASSERT_TRUE(byFolder.count(upper) && byFolder.count(lower));
            EXPECT_TRUE(byFolder[upper]->mayInclude.count(lower));
        }
    }
    for (const char* top : {"render", "app"}) {
        for (const FolderRule& rule : rules) {
            if (rule.folder.rfind("game", 0) == 0 || rule.folder.rfind("engine", 0) == 0) {
                EXPECT_FALSE(rule.mayInclude.count(top)) << rule.folder << " links " << top;
            }
        }
    }
}

}  // namespace
