/*
 * Takes each switch from its settings record if that record is set; a missing record leaves the
 * current static value unchanged.
 */
#include "game/services/MyBuildSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace horde {

HORDE_PROCESS_STATE_RESET(MyBuildSettings::ResetProcessState);

void MyBuildSettings::Awake() {
    if (_devPanel) _devPanelOn = _devPanel->DevPanel;
    if (_policies) _policiesOn = _policies->Policies;
    if (_rateUs) _rateUsOn = _rateUs->RateUs;
    Log::Info("Редактор запущен");
}

}  // namespace horde
