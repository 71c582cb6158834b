/*
 * Drops requests while the vibration setting is off or no handler exists; otherwise passes them to
 * the handler.
 */
#include "game/ui/MyVibration.h"

#include "game/common/Settings.h"
#include "game/ui/VibrationHandler.h"

namespace horde {

void MyVibration::Haptic(MyHapticTypes hapticType) {
    if (!Settings::VibrationEnabled()) return;
    if (VibrationHandler* handler = VibrationHandler::Instance()) handler->AddVibration(hapticType);
}

}  // namespace horde
