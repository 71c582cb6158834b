// libFuzzer target over the content loader. It loads a copy of the shipped folder in which game component
// and record types (not part of this build) are left out, so that templates, levels, scenes and build.json
// still meet each other as shipped. Each input is one content file of that folder, changed: the first line
// names the file (relative to the folder, such as "levels/Level_1.json"; any other line picks a file by its
// bytes), the rest is the file's text. Anything but a clean load or one error line (a crash, a sanitizer
// report, a leak, a hang, running out of memory, a line with a control character) is a finding. With
// HORDE_FUZZ_SEEDS set, it first writes each file of the copy there as a seed.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/EngineContent.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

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

// Drops the components whose type this build does not register, in a node and its children.
void KeepEngineComponents(Json& node) {
    if (!node.is_object()) return;
    if (auto components = node.find("components"); components != node.end() && components->is_array()) {
        Json kept = Json::array();
        for (Json& component : *components)
            if (component.is_object() && component.contains("type") && component["type"].is_string() &&
                g_registry->FindComponent(component["type"].get<std::string>()))
                kept.push_back(std::move(component));
        *components = std::move(kept);
    }
    if (auto children = node.find("children"); children != node.end() && children->is_array())
        for (Json& child : *children) KeepEngineComponents(child);
}

// The shipped folder as this build can load it: game records removed, game components left out.
void MakeEngineOnlyCopy(const fs::path& from, const fs::path& to) {
    fs::copy(from, to, fs::copy_options::recursive);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(to))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    for (const fs::path& path : files) {
        const std::string relative = fs::relative(path, to).generic_string();
        if (relative == "build.json") continue;
        Json json = Json::parse(Read(path), nullptr, false);
        if (json.is_discarded()) continue;  // the loader reports it
        if (relative.starts_with("settings/")) {
            if (!json.is_object() || !json.contains("type") || !json["type"].is_string() ||
                !g_registry->FindRecord(json["type"].get<std::string>()))
                fs::remove(path);
            continue;
        }
        if (json.contains("objects") && json["objects"].is_array())
            for (Json& root : json["objects"]) KeepEngineComponents(root);
        else
            KeepEngineComponents(json);
        Write(path, json.dump(2));
    }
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
    horde::RegisterEngineContent(*g_registry);
    g_folder = new Folder{fs::path(pattern) / "content", {}, {}};
    std::atexit(RemoveFolder);
    MakeEngineOnlyCopy(from, g_folder->dir);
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
    // The unchanged copy should load; if shipped content comes to need game types in engine fields, say so
    // (every input then still runs, from a folder that fails somewhere).
    horde::ContentDatabase database;
    if (auto error = horde::ContentLoader::LoadAll(g_folder->dir.string(), database, *g_registry))
        std::fprintf(stderr,
                     "horde_content_fuzz: note: the engine-only copy of the content does not load: %s\n",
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
        if (auto error = horde::ContentLoader::LoadAll(g_folder->dir.string(), database, *g_registry)) {
            for (char c : error->Line())
                if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();
        }
    }
    Write(path, g_folder->texts[index]);
    return 0;
}
