/*
 * Plays effects and music from one process-wide sound table. Use installs the table and then
 * re-evaluates the music; the play calls read the table and the sound switch each time, so they
 * follow a changed switch at once, while the music follows it at the next UpdateMusic.
 */
#include "game/common/MySound.h"

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "game/common/Settings.h"

namespace horde {

namespace {
std::shared_ptr<const GameSounds>& Table() {
    static std::shared_ptr<const GameSounds> table;
    return table;
}
// A loop that is already sounding starts over if asked again, so the music is only asked for on a change.
bool& MusicOn() {
    static bool on = false;
    return on;
}
}  // namespace

HORDE_PROCESS_STATE_RESET(MySound::ResetProcessState);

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

// Music counts as on only with a table, a music name and the sound switch on; repeated calls with
// the same outcome do nothing.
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

void MySound::ResetProcessState() {
    Table().reset();
    // Tested before the flag is cleared, since the flag alone tells whether a loop must be
    // stopped.
    if (MusicOn()) Audio::StopMusic();
    MusicOn() = false;
}

}  // namespace horde
