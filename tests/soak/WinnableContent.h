#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace horde::testing {

// Writes to `to` a copy of the content folder `from` where every level can be won without the horde's own
// movement: the horde's anchor drops under gravity into the finish line beneath it. With `randomizer` every
// level after the first pass through the list is a random draw; without it the list repeats in order. Long
// runs of the bot (soak, kill and seed tests) play level after level on it. Returns "" on success, else what
// is missing.
inline std::string MakeWinnableContent(const std::filesystem::path& from, const std::filesystem::path& to,
                                       bool randomizer = true) {
    namespace fs = std::filesystem;
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    std::error_code ec;
    fs::remove_all(to, ec);
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec) return "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
    int levels = 0;
    // Most levels are copies of a shared base that holds the unit: the base is rearranged with them.
    std::vector<fs::path> files;
    const fs::path base = to / "templates" / "levels" / "Level_Base.json";
    if (fs::exists(base)) files.push_back(base);
    for (const auto& entry : fs::directory_iterator(to / "levels")) files.push_back(entry.path());
    for (const fs::path& file : files) {
        const bool isBase = file == base;
        nlohmann::json level = nlohmann::json::parse(read(file), nullptr, false);
        if (level.is_discarded()) return file.string() + ": not JSON";
        const bool copyOfBase = level.value("template", "") == "Level_Base";
        bool unit = false, end = false;
        for (nlohmann::json& child : level["children"]) {
            if (child.value("name", "") == "LevelEnd") {
                child["position"] = {0, 1, 0};
                end = true;
            }
            if (child.value("name", "") != "Unit") continue;
            child["position"] = {0, 6, 0};
            for (nlohmann::json& component : child["components"]) {
                if (component.value("type", "") != "Rigidbody") continue;
                component["isKinematic"] = false;
                component["useGravity"] = true;
                unit = true;
            }
        }
        if (isBase ? !unit : (!unit && !copyOfBase) || !end)
            return file.string() + ": no Unit with a Rigidbody or no LevelEnd to rearrange";
        std::ofstream(file) << level.dump();
        if (!isBase) ++levels;
    }
    if (levels == 0) return (to / "levels").string() + ": no level";
    const fs::path scene = to / "scenes" / "game.json";
    std::string text = read(scene);
    // Both managers carry the switch; each is set as asked, whatever the shipped scene says.
    const std::string key = R"("_levelRandomizerAfterAllLevelsCompleted": )";
    const std::string want = key + (randomizer ? "true" : "false");
    int switches = 0;
    for (const char* shipped : {"true", "false"})
        for (size_t at = text.find(key + shipped); at != std::string::npos;
             at = text.find(key + shipped, at)) {
            text.replace(at, key.size() + std::strlen(shipped), want);
            at += want.size();
            ++switches;
        }
    if (switches == 0) return scene.string() + ": the game scene no longer sets the randomizer";
    std::ofstream(scene) << text;
    return "";
}

// The number of levels of the content's play order, and the index from which the list comes back after its
// first pass (the game scene's loop start); -1 where the folder does not say.
inline int ShippedLevelCount(const std::filesystem::path& content) {
    std::ifstream in(content / "settings" / "PrefabsContainer.json");
    const nlohmann::json container = nlohmann::json::parse(in, nullptr, false);
    return container.is_object() && container.contains("levels")
               ? static_cast<int>(container["levels"].size())
               : -1;
}
inline int ShippedLoopStart(const std::filesystem::path& content) {
    std::ifstream in(content / "scenes" / "game.json");
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
    if (!scene.is_object()) return -1;
    for (const auto& object : scene["objects"])
        for (const auto& component : object.value("components", nlohmann::json::array()))
            if (component.value("type", "") == "PrefabBasedLevelManager")
                return component.value("_loopFromLevelIndex", 0);
    return -1;
}

}  // namespace horde::testing
