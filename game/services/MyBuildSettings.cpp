/*
 * Copies three switches from optional settings records into session state; a null record leaves
 * its switch at its current value.
 */
#include "game/services/MyBuildSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace horde {

void MyBuildSettings::Awake() {
    State& switches = Switches();
    if (_devPanel) switches.devPanelOn = _devPanel->DevPanel;
    if (_policies) switches.policiesOn = _policies->Policies;
    if (_rateUs) switches.rateUsOn = _rateUs->RateUs;
    Log::Info("Редактор запущен");
}

}  // namespace horde
