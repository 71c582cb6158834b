/*
 * Passes trigger contacts with merge cells on, first to listeners of the interactor's own events
 * and then to the owning infested, whose enter event moves the manager's drop target during a
 * drag; contacts with objects that carry no MergeCell are dropped.
 */
#include "game/merge/MergeCellsInteractor.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/horde/Infested.h"
#include "game/merge/MergeCell.h"

namespace horde {

void MergeCellsInteractor::Awake() {
    _infested = gameObject().GetComponentInParent<Infested>();
}

void MergeCellsInteractor::OnTriggerEnter(Collider& other) {
    MergeCell* cell = other.gameObject().GetComponent<MergeCell>();
    if (!cell) return;
    OnMergeCellEnter.Raise(cell);
    if (Infested* infested = _infested.Get()) infested->MergeCellEntered(cell);
}

void MergeCellsInteractor::OnTriggerExit(Collider& other) {
    MergeCell* cell = other.gameObject().GetComponent<MergeCell>();
    if (!cell) return;
    OnMergeCellExit.Raise(cell);
    if (Infested* infested = _infested.Get()) infested->MergeCellLeft(cell);
}

}  // namespace horde
