#pragma once

#include <optional>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "game/horde/InfestedType.h"

namespace horde {

class Infested;
class InfestedPool;
class MergeManager;

// One square of the merge grid: holds at most one infested, shows a highlight while a dragged infested is
// over it, and decides what a drop over it does (move in, merge two of a type into the next, or refuse).
// Lifting an infested out only clears the occupied flag; the cell still remembers whom it held.
class MergeCell : public Component {
    HORDE_COMPONENT(MergeCell)
public:
    static void Describe(Fields<MergeCell>& f) {
        f.Field("_collisionImage", &MergeCell::_collisionImage).Field("_myCollider", &MergeCell::_myCollider);
    }

    // The type two infested of `type` merge into; none for Super, which does not merge.
    static std::optional<InfestedType> NextType(InfestedType type);

    bool IsOccupied() const { return _isOccupied; }
    // The infested last put in; stale while the cell is not occupied.
    Infested* InfestedInCell() const { return _infestedInCell.Get(); }
    // The infested the cell holds now, or null.
    Infested* Occupant() const { return _isOccupied ? _infestedInCell.Get() : nullptr; }
    bool IsHighlighted() const;
    Collider* MyCollider() const { return _myCollider.Get(); }

    void OnEnable() override;

    // Marks the cell occupied by `infested` and places it on the cell, without the spawn effect.
    void PutInInfested(Infested* infested);
    // Lifts the held infested out (the cell becomes not occupied); false and null when it holds none.
    bool TryGetInfested(Infested*& infested);
    // The drop rule, for the infested let go while this cell was the last one it passed over. False when the
    // drop is refused (unequal types, or two Super); the cell is then unchanged.
    bool TryReleaseInfestedInCell(Infested* infested, InfestedPool* pool, MergeManager* mergeManager);

    void ReactOnCollision();
    void ReactOnDeCollision();
    void EnableCollider();
    void DisableCollider();
    void Hide();

    // Code-built scenes set the parts here; content sets them through Describe.
    void SetParts(GameObject* collisionImage, Collider* collider) {
        _collisionImage = collisionImage;
        _myCollider = collider;
    }

private:
    void SetHighlight(bool value);

    Ref<GameObject> _collisionImage;
    Ref<Collider> _myCollider;
    Ref<Infested> _infestedInCell;
    bool _isOccupied = false;
};

}  // namespace horde
