#include "game/common/MySound.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "game/common/Settings.h"

namespace horde {

namespace {
// One engine run's: its table, and whether it asked for the music. The music stops with the run, as the
// device outlives it.
struct SoundState {
    std::shared_ptr<const GameSounds> table;
    // A loop that is already sounding starts over if asked again, so the music is only asked for on a change.
    bool musicOn = false;
    SoundState() = default;
    SoundState(const SoundState&) = delete;
    SoundState& operator=(const SoundState&) = delete;
    ~SoundState() {
        if (musicOn) Audio::StopMusic();
    }
};
SoundState& State() {
    return Session::Current().Get<SoundState>();
}
std::shared_ptr<const GameSounds>& Table() {
    return State().table;
}
bool& MusicOn() {
    return State().musicOn;
}
}  // namespace

void MySound::Play(MySoundTypes type) {
    const GameSounds* table = Table().get();
    if (!table || !Settings::SoundEnabled()) return;
    if (const std::string& effect = table->For(type); !effect.empty()) Audio::Play(effect);
}

void MySound::PlayAt(MySoundTypes type, const Vec3& position) {
    const GameSounds* table = Table().get();
    if (!table || !Settings::SoundEnabled()) return;
    if (const std::string& effect = table->For(type); !effect.empty()) Audio::PlayAt(effect, position);
}

void MySound::UpdateMusic() {
    const GameSounds* table = Table().get();
    const bool on = table && !table->Music.empty() && Settings::SoundEnabled();
    if (on == MusicOn()) return;
    MusicOn() = on;
    if (on)
        Audio::PlayMusic(table->Music);
    else
        Audio::StopMusic();
}

void MySound::Use(std::shared_ptr<const GameSounds> sounds) {
    Table() = std::move(sounds);
    UpdateMusic();
}

}  // namespace horde
