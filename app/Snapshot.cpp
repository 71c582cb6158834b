#include "app/Snapshot.h"

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "game/common/ResourceHandler.h"
#include "game/common/ResourceType.h"
#include "game/common/Settings.h"
#include "game/common/Statistics.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManagerController.h"
#include "game/horde/Infested.h"
#include "game/horde/TouchInputView.h"
#include "game/horde/Unit.h"
#include "game/merge/MergeCell.h"
#include "game/merge/MergeManager.h"
#include "game/opposition/Enemy.h"
#include "game/services/MyPoliciesManager.h"
#include "game/services/RateUsManager.h"
#include "game/tutorial/SteerHand.h"
#include "game/tutorial/Tutorial.h"
#include "game/ui/ResourceView.h"
#include "game/ui/ResourceViewElement.h"
#include "game/ui/SceneUI.h"
#include "game/ui/SettingsExpandButton.h"

namespace horde {

namespace {
using nlohmann::json;

json Vec(const Vec3& v) {
    return json::array({v.x, v.y, v.z});
}

// Ended is asked first because a finished level may also count as begun; the other way round it
// could be reported as "running".
const char* LevelStateName(const Level& level) {
    if (level.HasEnded()) return level.HasWon() ? "won" : "lost";
    return level.HasBegun() ? "running" : "loading";
}

// The level the manager plays now. In the frame of a restart the old level still exists beside it, so the
// level's own objects are searched under it, not in the whole scene.
Level* CurrentLevel() {
    auto* controller = FindObjectOfType<LevelManagerController>();
    LevelManagerBase* manager = controller ? controller->Current() : nullptr;
    return manager ? manager->CurrentLevel() : nullptr;
}

template <class T>
T* InCurrentLevel() {
    Level* level = CurrentLevel();
    return level ? level->gameObject().GetComponentInChildren<T>() : nullptr;
}

json LevelJson() {
    Level* level = CurrentLevel();
    if (!level) return nullptr;
    return {{"name", level->name()},
            {"state", LevelStateName(*level)},
            {"progress", level->Progress().CurrentValue},
            {"money_for_kills", level->MoneyForKills()},
            {"started", level->LevelStarted()}};
}

json UnitJson() {
    Unit* unit = InCurrentLevel<Unit>();
    if (!unit) return nullptr;
    const TouchInputView* pad = InCurrentLevel<TouchInputView>();
    return {{"members", unit->MemberCount()},
            {"slots_taken", unit->SlotsTaken()},
            {"anchor", Vec(unit->transform().position())},
            {"camera_distance", unit->CurrentCameraDistance()},
            {"joystick_visible", pad != nullptr && pad->IsPadDrawn()}};
}

// The types of the horde's members, in the order they joined.
json SquadJson() {
    json squad = json::array();
    if (Unit* unit = InCurrentLevel<Unit>())
        for (const Ref<Infested>& member : unit->Members())
            if (Infested* infested = member.Get()) squad.push_back(static_cast<int>(infested->Type()));
    return squad;
}

// The cells of the current merge board in grid order: whether each holds an infested, and its type number.
json CellsJson() {
    json cells = json::array();
    auto* board = InCurrentLevel<MergeManager>();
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
    auto* board = InCurrentLevel<MergeManager>();
    if (!board || board->LevelStarted()) return std::nullopt;
    json squad = json::array();
    for (const Ref<Infested>& member : board->InfestedStartSquad())
        if (Infested* infested = member.Get()) squad.push_back(static_cast<int>(infested->Type()));
    return squad;
}

// The humans of the running level, in creation order; a level being replaced in this frame is left out. A
// human that died is listed, with its state, until its body is gone (it is destroyed a while after death).
json HumansJson() {
    json humans = json::array();
    Level* level = CurrentLevel();
    if (!level) return humans;
    std::vector<Enemy*> found;
    level->gameObject().GetComponentsInChildren<Enemy>(found);
    for (const Enemy* enemy : found) {
        humans.push_back({{"name", enemy->name()},
                          {"kind", enemy->Kind()},
                          {"hp", enemy->HitPoints()},
                          {"state", enemy->CurrentStateName()}});
    }
    return humans;
}

// Interface block: the three windows as booleans (shown or not) and, beside them, what each shows.
json WindowJson(const CanvasBasedWindow* window) {
    if (!window) return nullptr;
    return {{"shown", window->IsShown()},
            {"alpha", window->Alpha()},
            {"interactable", window->IsInteractable()},
            {"scale", window->WindowScale()}};
}

json ButtonJson(const MyButton* button) {
    if (!button) return nullptr;
    return {{"interactable", button->Interactable()},
            {"shown", button->IsShown()},
            {"scale", button->transform().localScale().x}};
}

// Serves the victory and the losing window through their common base. The button comes separately
// because each window names its own differently; a missing one is written as null.
json ResultJson(const ResultWindow* window, const MyButton* button) {
    json j = WindowJson(window);
    if (!window) return j;
    j["money_for_distance"] = window->ShownDistanceMoney();
    j["money_for_kills"] = window->ShownKillMoney();
    j["total_money"] = window->ShownTotalMoney();
    j["progress"] = window->ShownProgress();
    j["button"] = ButtonJson(button);
    return j;
}

// The first run's steering hint: whether it is drawn now and where its finger is (screen pixels, origin
// bottom left). Null on levels without it.
json SteerHandJson() {
    const SteerHand* hand = InCurrentLevel<SteerHand>();
    if (!hand) return nullptr;
    const std::optional<Vec2> at = hand->ScreenPosition();
    return {{"visible", hand->IsVisible()}, {"position", at ? json::array({at->x, at->y}) : json(nullptr)}};
}

json WindowsJson() {
    SceneUI* ui = FindObjectOfType<SceneUI>();
    auto shown = [](auto* window) { return window != nullptr && window->IsShown(); };
    json j = {{"game", ui && shown(ui->GameWindow())},
              {"victory", ui && shown(ui->VictoryWindow())},
              {"losing", ui && shown(ui->LosingWindow())}};
    GameWindow* game = ui ? ui->GameWindow() : nullptr;
    json gameJson = WindowJson(game);
    if (game) {
        gameJson["level_text"] = game->LevelText();
        gameJson["level_text_visible"] = game->IsLevelTextVisible();
        gameJson["progress"] = game->ProgressFill();
        gameJson["last_try"] = game->LastTryProgress();
        gameJson["tap_to_play"] = ButtonJson(game->TapToPlayButton());
        gameJson["restart"] = ButtonJson(game->RestartButton());
        gameJson["settings"] = ButtonJson(game->SettingsButton());
    }
    j["game_window"] = gameJson;
    // The money figure the counter shows now (it may lag the store while coins fly in).
    ResourceView* view = ResourceView::Instance();
    ResourceViewElement* counter = view ? view->FindElement(Enums::ResourceType::Money) : nullptr;
    j["money_counter"] = counter ? json(counter->CurrentResourceCount()) : json(nullptr);
    VictoryWindow* victory = ui ? ui->VictoryWindow() : nullptr;
    LosingWindow* losing = ui ? ui->LosingWindow() : nullptr;
    j["victory_window"] = ResultJson(victory, victory ? victory->ContinueButton() : nullptr);
    j["losing_window"] = ResultJson(losing, losing ? losing->RestartButton() : nullptr);
    auto* settings = game ? dynamic_cast<SettingsExpandButton*>(game->SettingsButton()) : nullptr;
    j["settings_open"] = settings != nullptr && settings->IsActivated();
    j["vibration"] = Settings::VibrationEnabled();
    j["sound"] = Settings::SoundEnabled();
    MyPoliciesManager* policies = MyPoliciesManager::Instance();
    j["policy_popup"] = policies != nullptr && policies->CurrentPopUp() != nullptr;
    j["policies_accepted"] = MyPoliciesManager::IsPoliciesAccepted();
    RateUsManager* rateUs = RateUsManager::Instance();
    RateUsPopUp* rate = rateUs ? rateUs->CurrentPopUp() : nullptr;
    j["rate_us_popup"] = rate ? json{{"lit_stars", rate->LitStars()}} : json(nullptr);
    return j;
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
    s["tutorial"] = {{"done", Tutorial::IsDoneSaved()}, {"steer_hand", SteerHandJson()}};
    s["humans"] = HumansJson();
    s["haptics_played"] = hapticsPlayed;
    s["sounds_played"] = Audio::PlayedCount();
    // Engine objects alive now: soak runs compare it after many levels to find objects that outlive them.
    s["live_objects"] = Object::LiveCount();
    return s.dump(2) + "\n";
}

// Replaces an existing file but does not create missing folders; in that case the open fails, a
// message goes to stderr and the result is false.
bool WriteSnapshot(const std::string& path, int hapticsPlayed) {
    // Binary mode keeps line ends as '\n' on every platform, so snapshots can be compared byte for
    // byte.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << BuildSnapshot(hapticsPlayed);
    // Catches a failed open and a failed write alike, since both leave the stream in an error
    // state.
    if (!out) {
        std::cerr << "horde: cannot write the snapshot to '" << path << "'\n";
        return false;
    }
    return true;
}

}  // namespace horde
