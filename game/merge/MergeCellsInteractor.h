#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace horde {

class Collider;
class Infested;
class MergeCell;

// The small trigger on every infested that notices which merge cell it passes over while it is dragged. Its
// collider is a trigger on a layer that meets the cells' colliders. Each contact is raised here and reported
// to the infested it belongs to (on its object or above it), which raises its own OnMergeCellEnter / Exit.
class MergeCellsInteractor : public Component {
    HORDE_COMPONENT(MergeCellsInteractor)
public:
    Event<MergeCell*> OnMergeCellEnter;
    Event<MergeCell*> OnMergeCellExit;

    void Awake() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    Ref<Infested> _infested;
};

}  // namespace horde
