#pragma once

namespace horde {

class ContentRegistry;

// The sound records content may hold: SoundEffect, MusicLoop, AudioSettings.
void RegisterEngineAudioContent(ContentRegistry& registry);

}  // namespace horde
