#include "app/Snapshot.h"

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Engine.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManagerController.h"
#include "game/flow/Statistics.h"
#include "game/horde/Infested.h"
#include "game/horde/Unit.h"
#include "game/merge/MergeCell.h"
#include "game/merge/MergeManager.h"
#include "game/ui/ResourceHandler.h"
#include "game/ui/ResourceType.h"
#include "game/ui/SceneUI.h"

namespace horde {

namespace {
using nlohmann::json;

json Vec(const Vec3& v) {
    return json::array({v.x, v.y, v.z});
}

const char* LevelStateName(const Level& level) {
    if (level.HasEnded()) return level.HasWon() ? "won" : "lost";
    return level.HasBegun() ? "running" : "loading";
}

json LevelJson() {
    auto* controller = FindObjectOfType<LevelManagerController>();
    LevelManagerBase* manager = controller ? controller->Current() : nullptr;
    Level* level = manager ? manager->CurrentLevel() : nullptr;
    if (!level) return nullptr;
    return {{"name", level->name()},
            {"state", LevelStateName(*level)},
            {"progress", level->Progress().CurrentValue},
            {"money_for_kills", level->MoneyForKills()},
            {"started", level->LevelStarted()}};
}

json UnitJson() {
    Unit* unit = FindObjectOfType<Unit>();
    if (!unit) return nullptr;
    return {{"members", unit->MemberCount()},
            {"slots_taken", unit->SlotsTaken()},
            {"anchor", Vec(unit->transform().position())},
            {"camera_distance", unit->CurrentCameraDistance()}};
}

// The types of the horde's members, in the order they joined.
json SquadJson() {
    json squad = json::array();
    if (Unit* unit = FindObjectOfType<Unit>())
        for (const Ref<Infested>& member : unit->Members())
            if (Infested* infested = member.Get()) squad.push_back(static_cast<int>(infested->Type()));
    return squad;
}

// The cells of the current merge board in grid order: whether each holds an infested, and its type number.
json CellsJson() {
    json cells = json::array();
    auto* board = FindObjectOfType<MergeManager>();
    if (!board) return cells;
    for (const Ref<MergeCell>& ref : board->MergeCells()) {
        MergeCell* cell = ref.Get();
        Infested* occupant = cell ? cell->Occupant() : nullptr;
        cells.push_back({{"occupied", occupant != nullptr},
                         {"type", occupant ? json(static_cast<int>(occupant->Type())) : json(nullptr)}});
    }
    return cells;
}

// During the merge phase the squad is the board's (the horde has none yet): the types in the order they
// joined. None once the level has started or without a board.
std::optional<json> MergePhaseSquadJson() {
    auto* board = FindObjectOfType<MergeManager>();
    if (!board || board->LevelStarted()) return std::nullopt;
    json squad = json::array();
    for (const Ref<Infested>& member : board->InfestedStartSquad())
        if (Infested* infested = member.Get()) squad.push_back(static_cast<int>(infested->Type()));
    return squad;
}

json WindowsJson() {
    SceneUI* ui = FindObjectOfType<SceneUI>();
    auto shown = [](auto* window) { return window != nullptr && window->IsShown(); };
    return {{"game", ui && shown(ui->GameWindow())},
            {"victory", ui && shown(ui->VictoryWindow())},
            {"losing", ui && shown(ui->LosingWindow())}};
}
}  // namespace

std::string BuildSnapshot(int hapticsPlayed) {
    json s;
    s["frame"] = Time::frameCount();
    s["time"] = Time::time();
    s["player_level"] = Statistics::PlayerLevel();
    s["current_level_index"] = Statistics::CurrentLevelIndex();
    s["money"] = ResourceHandler::GetResourceCount(Enums::ResourceType::Money);
    s["level"] = LevelJson();
    s["squad"] = MergePhaseSquadJson().value_or(SquadJson());
    s["cells"] = CellsJson();
    s["unit"] = UnitJson();
    s["windows"] = WindowsJson();
    s["tutorial"] = {{"done", false}};
    s["humans"] = json::array();
    s["haptics_played"] = hapticsPlayed;
    return s.dump(2) + "\n";
}

bool WriteSnapshot(const std::string& path, int hapticsPlayed) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << BuildSnapshot(hapticsPlayed);
    if (!out) {
        std::cerr << "horde: cannot write the snapshot to '" << path << "'\n";
        return false;
    }
    return true;
}

}  // namespace horde
