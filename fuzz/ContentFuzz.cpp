// libFuzzer target over the content loader with every engine and game type the game registers. It loads a
// copy of the shipped folder. Each input is one content file of that folder, changed: the first line names
// the file (relative to the folder, such as "levels/Level_1.json"; any other line picks a file by its bytes),
// the rest is the file's text. A folder that loads is then put to the game's own checks (the build list, the
// level list). Anything but a clean load or one error line (a crash, a sanitizer report, a leak, a hang,
// running out of memory, a line with a control character) is a finding. With HORDE_FUZZ_SEEDS set, it first
// writes each file of the copy there as a seed, and beside them shapes the shipped files do not have but
// attacks do: objects placed far out, and small files that multiply (triggers in one spot, objects and
// colliders carried by every pooled or spawned copy), each just within its bound and just past it.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "game/ContentChecks.h"
#include "game/ContentTypes.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path dir;
    std::vector<std::string> files;  // relative, sorted
    std::vector<std::string> texts;  // as seeded
};

Folder* g_folder = nullptr;
horde::ContentRegistry* g_registry = nullptr;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void RemoveFolder() {
    std::error_code ec;
    if (g_folder) fs::remove_all(g_folder->dir.parent_path(), ec);
}

// The loader, then, for a folder it takes, the game's checks, as the game runs them at start-up.
std::optional<horde::ContentError> Load(horde::ContentDatabase& database) {
    if (auto error = horde::ContentLoader::LoadAll(g_folder->dir.string(), database, *g_registry))
        return error;
    return horde::CheckGameContent(database, g_folder->dir.string());
}

using Json = nlohmann::json;

// One shipped file, changed by `change`, as a seed; nothing if the file is not in the copy or no longer has
// the shape the change expects.
void WriteShapedSeed(const fs::path& seeds, const std::string& name, const std::string& file,
                     const std::function<void(Json&)>& change) {
    auto found = std::find(g_folder->files.begin(), g_folder->files.end(), file);
    if (found == g_folder->files.end()) return;
    try {
        Json json = Json::parse(g_folder->texts[static_cast<std::size_t>(found - g_folder->files.begin())]);
        change(json);
        Write(seeds / ("shape-" + name), file + "\n" + json.dump(1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "horde_content_fuzz: note: no %s seed: %s\n", name.c_str(), e.what());
    }
}

Json Repeated(const Json& node, std::size_t times) {
    return Json(std::vector<Json>(times, node));
}

// The first child called `name`.
Json& Named(Json& node, const std::string& name) {
    for (Json& child : node.at("children"))
        if (child.value("name", "") == name) return child;
    throw std::runtime_error("no child " + name);
}

void WriteShapedSeeds(const fs::path& seeds) {
    for (double z : {99990.0, 1e7}) {
        const std::string at = std::to_string(static_cast<long long>(z));
        WriteShapedSeed(seeds, "far-ground-" + at, "levels/Level_1.json", [z](Json& j) {
            Named(j, "Ground")["position"] = Json::array({0, -0.5, z});
        });
        WriteShapedSeed(seeds, "far-bake-box-" + at, "levels/Level_2.json", [z](Json& j) {
            for (Json& c : Named(j, "Ground").at("components"))
                if (c.at("type") == "NavMeshGround") c["center"] = Json::array({0, 0, z});
        });
    }
    WriteShapedSeed(seeds, "huge-scale", "levels/Level_3.json", [](Json& j) {
        Named(j, "Ground")["scale"] = Json::array({16, 1, 10000});
    });
    // Trigger boxes in one spot, either side of the limit on touching pairs.
    const Json box = {{"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 4, 4}}}}}};
    for (std::size_t count : {140, 142})
        WriteShapedSeed(seeds, "triggers-in-one-spot-" + std::to_string(count), "levels/Level_1.json",
                        [&](Json& j) {
                            j["children"].push_back({{"name", "T"}, {"children", Repeated(box, count)}});
                        });
    // What every pooled or spawned copy carries, near the limits of a copy made while the game runs.
    WriteShapedSeed(seeds, "cells-under-the-hit-bar", "templates/infested/Infested_Base.json", [](Json& j) {
        Named(j, "HpBar")["children"].push_back(
            {{"name", "X"}, {"children", Repeated({{"template", "MergeCell"}}, 28)}});
    });
    WriteShapedSeed(seeds, "clutter-in-every-infested", "templates/infested/Infested_Base.json", [](Json& j) {
        Named(j, "HpBar")["children"].push_back({{"name", "X"}, {"children", Repeated({{"name", "E"}}, 86)}});
    });
    WriteShapedSeed(seeds, "civilians-on-a-coin", "templates/ui/MoneyFlyIcon.json", [](Json& j) {
        j["children"] = Repeated({{"template", "Civilian_Red"}}, 7);
    });
    WriteShapedSeed(seeds, "balls-in-a-bullet", "templates/opposition/Bullet_Police.json", [](Json& j) {
        const Json ball = {{"components", {{{"type", "SphereCollider"}, {"isTrigger", true}}}}};
        j["children"].push_back({{"name", "Balls"}, {"children", Repeated(ball, 9)}});
    });
}

void WriteDictionary(const fs::path& path) {
    std::set<std::string> words = {
        "name",       "id",       "active",           "layer", "position", "rotation", "scale",
        "components", "children", "template",         "type",  "enabled",  "scene",    "objects",
        "scenes",     "layers",   "ignoredCollisions"};
    for (const auto& [name, type] : g_registry->components()) {
        words.insert(name);
        for (const horde::FieldInfo& f : type.fields) words.insert(f.name);
    }
    for (const auto& [name, type] : g_registry->records()) {
        words.insert(name);
        for (const horde::FieldInfo& f : type.fields) words.insert(f.name);
    }
    for (const std::string& file : g_folder->files) words.insert(fs::path(file).stem().string());
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& word : words) {
        out << "\"\\\"";
        for (char c : word) {
            if (c == '"' || c == '\\') out << '\\';
            out << c;
        }
        out << "\\\"\"\n";
    }
    for (const char* token : {"\"#\"",
                              "\"null\"",
                              "\"true\"",
                              "\"false\"",
                              "\"[\"",
                              "\"]\"",
                              "\"{\"",
                              "\"}\"",
                              "\"2147483647\"",
                              "\"2147483648\"",
                              "\"-1\"",
                              "\"1e39\"",
                              "\"3.4028235e38\"",
                              "\"-0\"",
                              "\"100000\"",
                              "\"100001\"",
                              "\"-100000\"",
                              "\"1e7\"",
                              "\"10000\"",
                              "\"360\"",
                              "\"361\""})
        out << token << "\n";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* source = std::getenv("HORDE_FUZZ_CONTENT");
    fs::path from = source && *source ? fs::path(source) : fs::path(HORDE_DEFAULT_CONTENT_DIR);
    std::string pattern = (fs::temp_directory_path() / "horde_fuzz_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("horde_content_fuzz: mkdtemp");
        std::exit(1);
    }
    g_registry = new horde::ContentRegistry;
    horde::RegisterAllContentTypes(*g_registry);
    g_folder = new Folder{fs::path(pattern) / "content", {}, {}};
    std::atexit(RemoveFolder);
    fs::copy(from, g_folder->dir, fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(g_folder->dir))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            g_folder->files.push_back(fs::relative(entry.path(), g_folder->dir).generic_string());
    std::sort(g_folder->files.begin(), g_folder->files.end());
    for (const std::string& relative : g_folder->files)
        g_folder->texts.push_back(Read(g_folder->dir / relative));
    if (g_folder->files.empty()) {
        std::fprintf(stderr, "horde_content_fuzz: no .json files under %s\n", from.c_str());
        std::exit(1);
    }
    // The seed corpus: each file of the copy as an input, written where libFuzzer reads it next.
    if (const char* seeds = std::getenv("HORDE_FUZZ_SEEDS"); seeds && *seeds)
        for (std::size_t i = 0; i < g_folder->files.size(); ++i)
            Write(fs::path(seeds) / ("seed-" + std::to_string(i)),
                  g_folder->files[i] + "\n" + g_folder->texts[i]);
    if (const char* seeds = std::getenv("HORDE_FUZZ_SEEDS"); seeds && *seeds) WriteShapedSeeds(seeds);
    // A libFuzzer dictionary of the words content is made of, so that mutations name real types, fields,
    // templates and records rather than rarely hitting one by chance. libFuzzer reads it after this returns.
    if (const char* dict = std::getenv("HORDE_FUZZ_DICT"); dict && *dict) WriteDictionary(dict);
    // The unchanged copy should load; if it does not, say so (every input then still runs, from a folder
    // that fails somewhere).
    horde::ContentDatabase database;
    if (auto error = Load(database))
        std::fprintf(stderr, "horde_content_fuzz: note: the shipped content does not load: %s\n",
                     error->Line().c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t newline = input.find('\n');
    std::string name = newline == std::string::npos ? std::string() : input.substr(0, newline);
    std::string text = newline == std::string::npos ? input : input.substr(newline + 1);
    auto found = std::find(g_folder->files.begin(), g_folder->files.end(), name);
    std::size_t index = found != g_folder->files.end()
                            ? static_cast<std::size_t>(found - g_folder->files.begin())
                            : std::hash<std::string>{}(name) % g_folder->files.size();

    const fs::path path = g_folder->dir / g_folder->files[index];
    Write(path, text);
    {
        horde::ContentDatabase database;
        if (auto error = Load(database)) {
            for (char c : error->Line())
                if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();
        }
    }
    Write(path, g_folder->texts[index]);
    return 0;
}
