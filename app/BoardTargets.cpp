#include "app/BoardTargets.h"

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "game/horde/Infested.h"
#include "game/merge/MergeCell.h"
#include "game/merge/MergeManager.h"
#include "game/ui/MyButton.h"

namespace horde {
namespace {

// Where merge cell `index` of the current board shows on screen; nullopt when there is no such cell, it is
// hidden (the run has started) or it is off screen.
std::optional<std::array<float, 2>> CellScreenPoint(int index) {
    auto* board = FindObjectOfType<MergeManager>();
    Camera* camera = Camera::main();
    if (!board || !camera || index < 0 || static_cast<size_t>(index) >= board->MergeCells().size())
        return std::nullopt;
    MergeCell* cell = board->MergeCells()[static_cast<size_t>(index)].Get();
    if (!cell || !cell->gameObject().activeInHierarchy()) return std::nullopt;
    const Vec3 screen = camera->WorldToScreenPoint(cell->transform().position());
    if (screen.z <= 0 || screen.x < 0 || screen.y < 0 ||
        screen.x > static_cast<float>(camera->pixelWidth()) ||
        screen.y > static_cast<float>(camera->pixelHeight()))
        return std::nullopt;
    return std::array{screen.x, screen.y};
}

}  // namespace

std::optional<std::array<float, 2>> ResolveTarget(const ScriptTarget& target) {
    if (target.kind == ScriptTarget::Kind::Button) {
        if (auto found = Button::FindButtonByScriptName(target.button))
            return std::array{found->screenCenter.x, found->screenCenter.y};
    }
    if (target.kind == ScriptTarget::Kind::Cell) return CellScreenPoint(target.cell);
    return std::nullopt;
}

// The bot sees what a player sees: a game button whose look says it takes no tap (the buy button without
// the money) is not offered.
std::optional<std::array<float, 2>> ResolveForBot(const ScriptTarget& target) {
    if (target.kind == ScriptTarget::Kind::Button) {
        auto found = Button::FindButtonByScriptName(target.button);
        if (!found) return std::nullopt;
        if (auto* game = found->button->GetComponent<MyButton>(); game && !game->Interactable())
            return std::nullopt;
        return std::array{found->screenCenter.x, found->screenCenter.y};
    }
    return ResolveTarget(target);
}

// Two infested of one type that can merge, as the board shows them: the later cell is dragged onto the
// earlier one.
std::optional<AutoPlayer::MergeMove> FindMerge(InfestedType below) {
    auto* board = FindObjectOfType<MergeManager>();
    if (!board || board->LevelStarted()) return std::nullopt;
    const auto& cells = board->MergeCells();
    // A cell that does not take a touch (the tutorial lets one cell be picked up at a time) cannot be dragged
    // from; a person tries the one that reacts. The cell dropped on may wake once the drag begins.
    auto canPickUp = [](MergeCell* cell) {
        Collider* collider = cell->MyCollider();
        return !collider || collider->isActiveAndEnabled();
    };
    for (size_t to = 0; to < cells.size(); ++to) {
        Infested* a = cells[to] ? cells[to]->Occupant() : nullptr;
        if (!a || !MergeCell::NextType(a->Type()) || static_cast<int>(a->Type()) >= static_cast<int>(below))
            continue;
        for (size_t from = 0; from < cells.size(); ++from) {
            if (from == to) continue;
            Infested* b = cells[from] ? cells[from]->Occupant() : nullptr;
            if (b && b->Type() == a->Type() && canPickUp(cells[from].Get()))
                return AutoPlayer::MergeMove{static_cast<int>(from), static_cast<int>(to)};
        }
    }
    return std::nullopt;
}

}  // namespace horde
