#pragma once

#include <memory>
#include <string_view>

#include "engine/core/Math.h"

namespace horde {

class SoundBank;

// The process's sound layer. Every effect played is written to the log as "Sound: <name>" and counted; when
// a bank is attached (a device to play on) it is heard too, headless it is only logged. The game decides
// which effect goes with which event; this layer knows only names.
class Audio {
public:
    Audio() = delete;

    // An effect of the interface: at the effect's own loudness.
    static void Play(std::string_view effect);
    // An effect of the world: fainter the farther `position` is from the main camera.
    static void PlayAt(std::string_view effect, const Vec3& position);
    // The loop plays on until stopped; music is not an event, so it is neither logged nor counted.
    static void PlayMusic(std::string_view loop);
    static void StopMusic();

    // Effects played since the process started or the last process-state reset (a new engine).
    static int PlayedCount();

    // nullptr leaves only the log. The bank belongs to the process, not to one engine.
    static void Attach(std::shared_ptr<SoundBank> bank);
    static SoundBank* Bank();

    static void ResetProcessState();
};

}  // namespace horde
