#pragma once

#include <memory>

#include "engine/audio/SoundEffect.h"
#include "engine/content/ContentEnum.h"

namespace horde {

class ContentDatabase;
class ContentRegistry;
class SoundBank;

HORDE_CONTENT_ENUM(Waveform, {{"Square", Waveform::Square},
                              {"Sawtooth", Waveform::Sawtooth},
                              {"Sine", Waveform::Sine},
                              {"Noise", Waveform::Noise},
                              {"Triangle", Waveform::Triangle}});

// The sound records content may hold: SoundEffect, MusicLoop, AudioSettings.
void RegisterEngineAudioContent(ContentRegistry& registry);

// Every effect and music loop of the loaded content, generated, under the "Audio" settings (defaults
// without).
std::shared_ptr<SoundBank> GenerateSoundBank(const ContentDatabase& content);

}  // namespace horde
