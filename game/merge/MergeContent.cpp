/*
 * Registers the merge phase's component types with the content registry, so content can build the
 * cells, their interactors, the buy button and the board.
 */
#include "game/merge/MergeContent.h"

#include "engine/content/ContentRegistry.h"
#include "game/merge/BuyButton.h"
#include "game/merge/MergeCell.h"
#include "game/merge/MergeCellsInteractor.h"
#include "game/merge/MergeManager.h"

namespace horde {

void RegisterMergeContent(ContentRegistry& registry) {
    registry.AddComponent<MergeCell>();
    registry.AddComponent<MergeCellsInteractor>();
    registry.AddComponent<BuyButton>();
    registry.AddComponent<MergeManager>();
}

}  // namespace horde
