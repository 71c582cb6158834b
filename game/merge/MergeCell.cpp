#include "game/merge/MergeCell.h"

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
    return std::nullopt;
}

void MergeCell::OnEnable() {
    SetHighlight(false);
}

bool MergeCell::IsHighlighted() const {
    GameObject* image = _collisionImage.Get();
    return image && image->activeSelf();
}

void MergeCell::SetHighlight(bool value) {
    if (GameObject* image = _collisionImage.Get()) image->SetActive(value);
}

void MergeCell::PutInInfested(Infested* infested) {
    if (!infested) return;
    _isOccupied = true;
    _infestedInCell = infested;
    infested->SetByMerge(transform().position(), false);
}

bool MergeCell::TryGetInfested(Infested*& infested) {
    infested = Occupant();
    if (!infested) {
        // A held infested that has gone (its object destroyed) leaves the cell empty.
        _isOccupied = false;
        return false;
    }
    _isOccupied = false;
    return true;
}

bool MergeCell::TryReleaseInfestedInCell(Infested* infested, InfestedPool* pool, MergeManager* mergeManager) {
    if (!infested) return false;
    infested->PlayIdle();
    ReactOnDeCollision();

    Infested* stored = Occupant();
    if (!stored) {
        PutInInfested(infested);
        return true;
    }
    if (stored->Type() != infested->Type()) return false;
    const std::optional<InfestedType> next = NextType(stored->Type());
    if (!next || !pool) return false;

    Infested* merged = pool->Take(*next);
    if (!merged) return false;
    if (mergeManager) mergeManager->OnMergeWasDone(infested, stored, merged);
    infested->ReturnToPool();
    stored->ReturnToPool();
    _infestedInCell = merged;
    _isOccupied = true;
    merged->SetByMerge(transform().position(), true);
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
