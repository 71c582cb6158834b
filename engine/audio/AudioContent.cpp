/*
 * Adds the audio record types to the caller's registry, each under its own type name; no state is
 * kept here.
 */
#include "engine/audio/AudioContent.h"

#include "engine/audio/AudioSettings.h"
#include "engine/audio/MusicLoop.h"
#include "engine/audio/SoundEffect.h"
#include "engine/content/ContentRegistry.h"

namespace horde {

void RegisterAudioContent(ContentRegistry& registry) {
    registry.AddRecord<SoundEffect>("SoundEffect");
    registry.AddRecord<MusicLoop>("MusicLoop");
    registry.AddRecord<AudioSettings>("AudioSettings");
}

}  // namespace horde
