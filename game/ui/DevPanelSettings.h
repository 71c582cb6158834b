#pragma once

#include "engine/content/Fields.h"

namespace horde {

// Whether this build carries the developer panel (level picker, frame-rate counter, hide-all-windows button):
// a build-level settings record, content/settings/DevPanel.json. Off unless a build asks for it.
struct DevPanelSettings {
    bool DevPanel = false;

    static void Describe(Fields<DevPanelSettings>& f);
};

}  // namespace horde
