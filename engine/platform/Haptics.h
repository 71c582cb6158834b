#pragma once

#include <memory>
#include <string_view>

namespace horde {

// What plays a haptic preset on the device. The presets are played by name ("LightImpact", "Selection", ...);
// how one feels is the device layer's business.
class HapticsPlayer {
public:
    virtual ~HapticsPlayer() = default;
    virtual void Play(std::string_view preset) = 0;
};

// The process's haptics layer. Every pulse is written to the log as "Haptic: <preset>" and counted; a device
// layer installed with SetPlayer plays it too (headless there is none, so a pulse is only logged).
class Haptics {
public:
    Haptics() = delete;

    static void Play(std::string_view preset);
    // Pulses played in the current engine's run.
    static int PlayedCount();
    // nullptr leaves only the log.
    static void SetPlayer(std::unique_ptr<HapticsPlayer> player);
};

}  // namespace horde
