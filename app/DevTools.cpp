/*
 * Each call finds its object in the running scene and skips that step when there is none.
 * PickLevel stores the index first, so the reload already sees the new level.
 */
#include "app/DevTools.h"

#include "engine/core/Engine.h"
#include "game/common/Statistics.h"
#include "game/flow/MainController.h"
#include "game/ui/SceneUI.h"

namespace horde::DevTools {

void PickLevel(int index) {
    Statistics::SetCurrentLevelIndex(index);
    if (MainController* controller = FindObjectOfType<MainController>()) controller->ReloadLevel();
}

void SetWindowsHidden(bool hidden) {
    if (SceneUI* ui = FindObjectOfType<SceneUI>()) ui->SetActiveAllWindow(!hidden);
}

}  // namespace horde::DevTools
