#include "engine/platform/Haptics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace horde {

namespace {
// The device player belongs to the process, not to one engine.
std::unique_ptr<HapticsPlayer>& Player() {
    static std::unique_ptr<HapticsPlayer> player;
    return player;
}
// The count is one engine run's.
struct HapticsCount {
    int played = 0;
};
int& Played() {
    return Session::Current().Get<HapticsCount>().played;
}
}  // namespace

void Haptics::Play(std::string_view preset) {
    ++Played();
    Log::Info("Haptic: {}", preset);
    if (const auto& player = Player()) player->Play(preset);
}

int Haptics::PlayedCount() {
    return Played();
}

void Haptics::SetPlayer(std::unique_ptr<HapticsPlayer> player) {
    Player() = std::move(player);
}

}  // namespace horde
