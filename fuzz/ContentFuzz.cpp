// libFuzzer target over the content loader with every engine and game type the game registers. It loads a
// copy of the shipped folder. Each input is one content file of that folder, changed: the first line names
// the file (relative to the folder, such as "levels/Level_1.json"; any other line picks a file by its bytes),
// the rest is the file's text. A folder that loads is then put to the game's own checks (the build list, the
// level list). Anything but a clean load or one error line (a crash, a sanitizer report, a leak, a hang,
// running out of memory, a line with a control character) is a finding. With HORDE_FUZZ_SEEDS set, it first
// writes each file of the copy there as a seed.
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
    for (const char* token :
         {"\"#\"", "\"null\"", "\"true\"", "\"false\"", "\"[\"", "\"]\"", "\"{\"", "\"}\"", "\"2147483647\"",
          "\"2147483648\"", "\"-1\"", "\"1e39\"", "\"3.4028235e38\"", "\"-0\""})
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
