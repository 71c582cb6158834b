/*
 * Connects the audio structs to content in two stages. At start-up the Describe functions give the
 * registry each struct's field names, members and accepted ranges, which the loader needs before
 * it can read any audio record. Once a load has filled the ContentDatabase, GenerateSoundBank
 * turns the records into a SoundBank: the settings go in at construction, then the effects and the
 * music loops are added under their record names.
 */
#include "engine/content/EngineAudioContent.h"

#include "engine/audio/AudioSettings.h"
#include "engine/audio/MusicLoop.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundEffect.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentRegistry.h"

namespace horde {

namespace {

// The three envelope stages are each capped by kMaxStageSeconds, while arpeggioTime may run up to
// kMaxSeconds. minFrequency and lowPass accept 0, unlike frequency, which starts at kMinHz.
void DescribeSoundEffect(Fields<SoundEffect>& f) {
    const double maxSeconds = SoundEffect::kMaxSeconds;
    const double maxStage = SoundEffect::kMaxStageSeconds;
    f.Field("waveform", &SoundEffect::waveform)
        .Field("frequency", &SoundEffect::frequency,
               FieldOptions::Between(SoundEffect::kMinHz, SoundEffect::kMaxHz))
        .Field("frequencySlide", &SoundEffect::frequencySlide, FieldOptions::Between(-20, 20))
        .Field("minFrequency", &SoundEffect::minFrequency, FieldOptions::Between(0, SoundEffect::kMaxHz))
        .Field("duty", &SoundEffect::duty, FieldOptions::Between(0, 1))
        .Field("dutySlide", &SoundEffect::dutySlide, FieldOptions::Between(-10, 10))
        .Field("vibratoDepth", &SoundEffect::vibratoDepth, FieldOptions::Between(0, 1))
        .Field("vibratoSpeed", &SoundEffect::vibratoSpeed, FieldOptions::Between(0, 100))
        .Field("arpeggioFactor", &SoundEffect::arpeggioFactor, FieldOptions::Between(0.25, 4))
        .Field("arpeggioTime", &SoundEffect::arpeggioTime, FieldOptions::Between(0, maxSeconds))
        .Field("attack", &SoundEffect::attack, FieldOptions::Between(0, maxStage))
        .Field("sustain", &SoundEffect::sustain, FieldOptions::Between(0, maxStage))
        .Field("decay", &SoundEffect::decay, FieldOptions::Between(0, maxStage))
        .Field("punch", &SoundEffect::punch, FieldOptions::Between(0, 1))
        .Field("lowPass", &SoundEffect::lowPass, FieldOptions::Between(0, SoundEffect::kMaxHz))
        .Field("volume", &SoundEffect::volume, FieldOptions::Between(0, 1))
        .Field("pitchVariation", &SoundEffect::pitchVariation, FieldOptions::Between(0, 0.5));
}

// tempo and stepsPerBeat have lower bounds above zero, so a file cannot set either to 0. The note
// fields accept one value below 0, namely -1.
void DescribeMusicLoop(Fields<MusicLoop>& f) {
    f.Field("tempo", &MusicLoop::tempo, FieldOptions::Between(40, 400))
        .Field("stepsPerBeat", &MusicLoop::stepsPerBeat, FieldOptions::Between(1, 16))
        .Field("melody", &MusicLoop::melody, FieldOptions::Between(-1, MusicLoop::kHighestNote))
        .Field("bass", &MusicLoop::bass, FieldOptions::Between(-1, MusicLoop::kHighestNote))
        .Field("melodyWaveform", &MusicLoop::melodyWaveform)
        .Field("bassWaveform", &MusicLoop::bassWaveform)
        .Field("melodyVolume", &MusicLoop::melodyVolume, FieldOptions::Between(0, 1))
        .Field("bassVolume", &MusicLoop::bassVolume, FieldOptions::Between(0, 1))
        .Field("noteLength", &MusicLoop::noteLength, FieldOptions::Between(0.05, 1));
}

// These ranges look at one field at a time. A rule across fields, such as farDistance against
// nearDistance, needs a Validate on the struct, which AddRecord picks up if it exists.
void DescribeAudioSettings(Fields<AudioSettings>& f) {
    f.Field("voices", &AudioSettings::voices, FieldOptions::Between(1, 64))
        .Field("fadeSeconds", &AudioSettings::fadeSeconds, FieldOptions::Between(0, 0.1))
        .Field("repeatSeconds", &AudioSettings::repeatSeconds, FieldOptions::Between(0, 1))
        .Field("musicFadeSeconds", &AudioSettings::musicFadeSeconds, FieldOptions::Between(0, 5))
        .Field("masterVolume", &AudioSettings::masterVolume, FieldOptions::Between(0, 1))
        .Field("musicVolume", &AudioSettings::musicVolume, FieldOptions::Between(0, 1))
        .Field("nearDistance", &AudioSettings::nearDistance, FieldOptions::Between(0.1, 10000))
        .Field("farDistance", &AudioSettings::farDistance, FieldOptions::Between(0.1, 10000))
        .Field("farVolume", &AudioSettings::farVolume, FieldOptions::Between(0, 1));
}

}  // namespace

void RegisterEngineAudioContent(ContentRegistry& registry) {
    // The strings are the type names that record files give, so renaming one means changing the
    // files that use it.
    registry.AddRecord<SoundEffect>("SoundEffect", &DescribeSoundEffect);
    registry.AddRecord<MusicLoop>("MusicLoop", &DescribeMusicLoop);
    registry.AddRecord<AudioSettings>("AudioSettings", &DescribeAudioSettings);
}

std::shared_ptr<SoundBank> GenerateSoundBank(const ContentDatabase& content) {
    // "Audio" is the name of one record, not the type name "AudioSettings"; settings stored under
    // another name are not used here.
    const auto settings = content.Record<AudioSettings>("Audio");
    // Without that record the bank starts from the struct's defaults. Both branches yield a
    // temporary AudioSettings, so the constructor argument does not refer to the database's
    // record.
    auto bank = std::make_shared<SoundBank>(settings ? *settings : AudioSettings{});
    // Each record's name becomes its key in the bank, so renaming a record changes the name its
    // sound is found by. With no effects or loops loaded, the bank is still returned, holding just
    // its settings.
    for (const auto& [name, effect] : content.Records<SoundEffect>()) bank->AddEffect(name, *effect);
    for (const auto& [name, loop] : content.Records<MusicLoop>()) bank->AddMusic(name, *loop);
    return bank;
}

}  // namespace horde
