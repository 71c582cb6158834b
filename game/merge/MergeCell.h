#pragma once

#include <optional>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/horde/InfestedType.h"

namespace horde {

class Infested;
class InfestedPool;
class MergeManager;

// One square of the merge grid: holds at most one infested, shows a highlight while a dragged infested is
// over it, and decides what a drop over it does (move in, merge two of a type into the next, or refuse).
// Lifting an infested out only clears the occupied flag; the cell still remembers whom it held.
// A level badge in a corner of the cell shows the level of what the cell holds, in the roundel colour of the
// occupant's type. It belongs to the cell, not to the infested: while one is lifted the cell holds nothing,
// so its badge goes until something is put back; the finger covers the lifted one anyway, and the badges left
// on the board are those the player compares it with.
class MergeCell : public Component {
    HORDE_COMPONENT(MergeCell)
public:
    static void Describe(Fields<MergeCell>& f) {
        f.Field("_collisionImage", &MergeCell::_collisionImage)
            .Field("_myCollider", &MergeCell::_myCollider)
            .Field("_levelBadge", &MergeCell::_levelBadge)
            .Field("_levelBadgeRoundel", &MergeCell::_levelBadgeRoundel)
            .Field("_levelBadgeNumber", &MergeCell::_levelBadgeNumber)
            .Field("_standPoint", &MergeCell::_standPoint, FieldOptions::Between(-1, 1));
    }

    // The type two infested of `type` merge into; none for Super, which does not merge.
    static std::optional<InfestedType> NextType(InfestedType type);
    // The level a player reads on the badge: 1 for Weak up to 4 for Super.
    static int LevelOf(InfestedType type) { return static_cast<int>(type) + 1; }

    bool IsOccupied() const { return _isOccupied; }
    // The infested last put in; stale while the cell is not occupied.
    Infested* InfestedInCell() const { return _infestedInCell.Get(); }
    // The infested the cell holds now, or null.
    Infested* Occupant() const { return _isOccupied ? _infestedInCell.Get() : nullptr; }
    bool IsHighlighted() const;
    Collider* MyCollider() const { return _myCollider.Get(); }
    // The level badge's root, shown only while the cell holds an infested; null when the template has none.
    GameObject* LevelBadge() const { return _levelBadge.Get(); }
    Text* LevelBadgeNumber() const { return _levelBadgeNumber.Get(); }
    Image* LevelBadgeRoundel() const { return _levelBadgeRoundel.Get(); }

    void OnEnable() override;

    // Where an occupant stands: the cell's position moved by the stand point (cell space).
    Vec3 StandPosition() const;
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
    // Brings the badge in line with what the cell holds; called at every change of it, never per frame.
    void ShowLevelBadge();

    Ref<GameObject> _collisionImage;
    Ref<Collider> _myCollider;
    Ref<GameObject> _levelBadge;
    Ref<Image> _levelBadgeRoundel;
    Ref<Text> _levelBadgeNumber;
    // Off the middle toward the camera: the board's camera looks down at a slant, so a figure standing nearer
    // the cell's front edge has more of the cell behind it for its height.
    Vec3 _standPoint{0};
    Ref<Infested> _infestedInCell;
    bool _isOccupied = false;
};

}  // namespace horde
