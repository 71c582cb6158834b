/*
 * Binds the content field "DevPanel" to the flag it sets.
 */
#include "game/ui/DevPanelSettings.h"

namespace horde {

void DevPanelSettings::Describe(Fields<DevPanelSettings>& f) {
    f.Field("DevPanel", &DevPanelSettings::DevPanel);
}

}  // namespace horde
