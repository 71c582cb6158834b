/*
 * Holds at most one infested on a square of the merge grid and decides what a drop onto it does:
 * an empty cell takes the infested, an equal type merges into the next, and anything else is
 * refused. Each change of occupant ends in ShowLevelBadge, which redraws the badge from the
 * current occupant.
 */
#include "game/merge/MergeCell.h"

#include <string>

#include "engine/core/Transform.h"
#include "game/horde/Infested.h"
#include "game/horde/InfestedPool.h"
#include "game/merge/MergeManager.h"
#include "game/ui/MyVibration.h"

namespace horde {

std::optional<InfestedType> MergeCell::NextType(InfestedType type) {
    switch (type) {
        case InfestedType::Weak:
            return InfestedType::Average;
        case InfestedType::Average:
            return InfestedType::Strong;
        case InfestedType::Strong:
            return InfestedType::Super;
        case InfestedType::Super:
            return std::nullopt;
    }
    // Reached only by a value outside the enum, which has no next type either.
    return std::nullopt;
}

void MergeCell::OnEnable() {
    SetHighlight(false);
    ShowLevelBadge();
}

void MergeCell::ShowLevelBadge() {
    GameObject* badge = _levelBadge.Get();
    if (!badge) return;
    Infested* occupant = Occupant();
    badge->SetActive(occupant != nullptr);
    if (!occupant) return;
    if (Image* roundel = _levelBadgeRoundel.Get()) roundel->SetColor(occupant->BadgeColor());
    if (Text* number = _levelBadgeNumber.Get()) number->SetText(std::to_string(LevelOf(occupant->Type())));
}

bool MergeCell::IsHighlighted() const {
    GameObject* image = _collisionImage.Get();
    return image && image->activeSelf();
}

void MergeCell::SetHighlight(bool value) {
    if (GameObject* image = _collisionImage.Get()) image->SetActive(value);
}

Vec3 MergeCell::StandPosition() const {
    // The stand point is an offset in the cell's own axes, so it turns with the cell.
    return transform().position() + transform().TransformDirection(_standPoint);
}

void MergeCell::PutInInfested(Infested* infested) {
    if (!infested) return;
    _isOccupied = true;
    _infestedInCell = infested;
    infested->SetByMerge(StandPosition(), false);
    ShowLevelBadge();
}

bool MergeCell::TryGetInfested(Infested*& infested) {
    // Fetched before the occupied flag is cleared, so the caller still receives the infested that
    // was held.
    infested = Occupant();
    // A held infested that has gone (its object destroyed) leaves the cell empty too.
    _isOccupied = false;
    ShowLevelBadge();
    return infested != nullptr;
}

// True means the cell kept the infested or used it up in a merge. On false the stored one is
// untouched and the dropped one remains the caller's to place.
bool MergeCell::TryReleaseInfestedInCell(Infested* infested, InfestedPool* pool, MergeManager* mergeManager) {
    if (!infested) return false;
    infested->PlayIdle();
    // Runs before the outcome is known, so a refused drop also clears the highlight.
    ReactOnDeCollision();

    Infested* stored = Occupant();
    if (!stored) {
        PutInInfested(infested);
        return true;
    }
    if (stored->Type() != infested->Type()) return false;
    const std::optional<InfestedType> next = NextType(stored->Type());
    // Two Super have no next type, so they are refused like a mismatch.
    if (!next || !pool) return false;

    // Taken before the two sources are given back, so a pool with nothing to give leaves both as
    // they were.
    Infested* merged = pool->Take(*next);
    if (!merged) return false;
    // Called while both sources are still out of the pool, so the manager can read them.
    if (mergeManager) mergeManager->OnMergeWasDone(infested, stored, merged);
    infested->ReturnToPool();
    stored->ReturnToPool();
    _infestedInCell = merged;
    _isOccupied = true;
    merged->SetByMerge(StandPosition(), true);
    ShowLevelBadge();
    return true;
}

void MergeCell::ReactOnCollision() {
    SetHighlight(true);
    MyVibration::Haptic(MyHapticTypes::LightImpact);
}

void MergeCell::ReactOnDeCollision() {
    SetHighlight(false);
    MyVibration::Haptic(MyHapticTypes::LightImpact);
}

void MergeCell::EnableCollider() {
    if (Collider* collider = _myCollider.Get()) collider->SetEnabled(true);
}

void MergeCell::DisableCollider() {
    if (Collider* collider = _myCollider.Get()) collider->SetEnabled(false);
}

void MergeCell::Hide() {
    gameObject().SetActive(false);
}

}  // namespace horde
