#include "engine/platform/Haptics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace horde {

namespace {
struct HapticsState {
    std::unique_ptr<HapticsPlayer> player;
    int played = 0;
};
HapticsState& State() {
    static HapticsState state;
    return state;
}
}  // namespace

HORDE_PROCESS_STATE_RESET(Haptics::ResetProcessState);

void Haptics::Play(std::string_view preset) {
    HapticsState& state = State();
    ++state.played;
    Log::Info("Haptic: {}", preset);
    if (state.player) state.player->Play(preset);
}

int Haptics::PlayedCount() {
    return State().played;
}

void Haptics::SetPlayer(std::unique_ptr<HapticsPlayer> player) {
    State().player = std::move(player);
}

// The device player stays: it belongs to the process, not to one engine.
void Haptics::ResetProcessState() {
    State().played = 0;
}

}  // namespace horde
