/*
 * Gives each setting of an effect its allowed range, then checks what no single range can express:
 * the combined length of the envelope's stages.
 */
#include "engine/audio/SoundEffect.h"

#include <fmt/format.h>

namespace horde {

namespace {
// Beyond the range a phone speaker plays and a person hears; the upper end also keeps the tone under the
// mixing rate's limit.
constexpr double kMinHz = 20.0;
constexpr double kMaxHz = 12000.0;
}  // namespace

void SoundEffect::Describe(Fields<SoundEffect>& f) {
    const double maxSeconds = kMaxSeconds;
    // The lower bounds of minFrequency and lowPass are 0 because 0 switches them off, while
    // frequency itself must stay audible. Limiting pitchVariation to 0.5 keeps the played pitch
    // within 0.5 to 1.5, above the 0 that Mixer::Play refuses.
    f.Field("waveform", &SoundEffect::waveform)
        .Field("frequency", &SoundEffect::frequency, FieldOptions::Between(kMinHz, kMaxHz))
        .Field("frequencySlide", &SoundEffect::frequencySlide, FieldOptions::Between(-20, 20))
        .Field("minFrequency", &SoundEffect::minFrequency, FieldOptions::Between(0, kMaxHz))
        .Field("duty", &SoundEffect::duty, FieldOptions::Between(0, 1))
        .Field("dutySlide", &SoundEffect::dutySlide, FieldOptions::Between(-10, 10))
        .Field("vibratoDepth", &SoundEffect::vibratoDepth, FieldOptions::Between(0, 1))
        .Field("vibratoSpeed", &SoundEffect::vibratoSpeed, FieldOptions::Between(0, 100))
        .Field("arpeggioFactor", &SoundEffect::arpeggioFactor, FieldOptions::Between(0.25, 4))
        .Field("arpeggioTime", &SoundEffect::arpeggioTime, FieldOptions::Between(0, maxSeconds))
        .Field("attack", &SoundEffect::attack, FieldOptions::Between(0, maxSeconds))
        .Field("sustain", &SoundEffect::sustain, FieldOptions::Between(0, maxSeconds))
        .Field("decay", &SoundEffect::decay, FieldOptions::Between(0, maxSeconds))
        .Field("punch", &SoundEffect::punch, FieldOptions::Between(0, 1))
        .Field("lowPass", &SoundEffect::lowPass, FieldOptions::Between(0, kMaxHz))
        .Field("volume", &SoundEffect::volume, FieldOptions::Between(0, 1))
        .Field("pitchVariation", &SoundEffect::pitchVariation, FieldOptions::Between(0, 0.5));
}

std::optional<std::string> SoundEffect::Validate(const SoundEffect& effect) {
    const float total = effect.attack + effect.sustain + effect.decay;
    // Each stage may take up to 6 s by its own range, so the sum needs its own limit: 3 + 2 + 1
    // passes, 3 + 3 + 1 does not.
    if (total > kMaxSeconds)
        return fmt::format("expected attack + sustain + decay <= {} s, got {} s", kMaxSeconds, total);
    // Written as a negation so that a NaN total, which slips past the comparison above, is refused
    // here. A total of 0 would generate no samples.
    if (!(total > 0)) return fmt::format("expected attack + sustain + decay > 0 s, got {} s", total);
    return std::nullopt;
}

}  // namespace horde
