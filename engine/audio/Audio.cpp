/*
 * Keeps one process-wide state, a play count and an optional bank, behind static calls. Both
 * effect calls go through Start, which counts and logs first and only then hands the effect to the
 * bank with a gain; music goes straight to the bank and does nothing without one.
 */
#include "engine/audio/Audio.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/audio/SoundBank.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace horde {

namespace {
struct AudioState {
    std::shared_ptr<SoundBank> bank;
    int played = 0;
};
AudioState& State() {
    static AudioState state;
    return state;
}

void Start(std::string_view effect, const Vec3* position) {
    AudioState& state = State();
    ++state.played;
    // Formatted in place: a fight plays several effects a frame, and a frame allocates nothing once warm.
    char line[128];
    const auto written = fmt::format_to_n(line, sizeof line, "Sound: {}", effect);
    // format_to_n reports the full, untruncated length, so it is capped at the buffer size: after
    // the 7-character prefix, a name over 121 bytes is logged cut short.
    Log::Info(std::string_view(line, std::min(written.size, sizeof line)));
    if (!state.bank) return;
    float gain = 1.0f;
    if (position) {
        // Without a main camera the gain stays 1.
        if (Camera* camera = Camera::main())
            gain = state.bank->settings().DistanceGain(
                math::Distance(camera->transform().position(), *position));
    }
    state.bank->PlayEffect(effect, gain);
}
}  // namespace

HORDE_PROCESS_STATE_RESET(Audio::ResetProcessState);

void Audio::Play(std::string_view effect) {
    Start(effect, nullptr);
}

void Audio::PlayAt(std::string_view effect, const Vec3& position) {
    Start(effect, &position);
}

void Audio::PlayMusic(std::string_view loop) {
    if (SoundBank* bank = State().bank.get()) bank->PlayMusic(loop);
}

void Audio::StopMusic() {
    if (SoundBank* bank = State().bank.get()) bank->StopMusic();
}

int Audio::PlayedCount() {
    return State().played;
}

void Audio::Attach(std::shared_ptr<SoundBank> bank) {
    State().bank = std::move(bank);
}

SoundBank* Audio::Bank() {
    return State().bank.get();
}

// Clears only the count; an attached bank stays attached.
void Audio::ResetProcessState() {
    State().played = 0;
}

}  // namespace horde
