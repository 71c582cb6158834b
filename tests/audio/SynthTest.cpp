/*
 * Checks the samples the synthesizer makes from effect and music records, with no mixer or device
 * involved. Tone gives a plain effect that each test alters in one respect. MeasuredHz and Peak
 * then read pitch and loudness back from windows of the result, and the windows are placed to
 * avoid attacks, decays and changes of pitch.
 */
#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace horde::testing {
namespace {

constexpr int kRate = 44100;

// Upward zero crossings per second: the frequency of a plain tone, counted independently of how it was made.
float MeasuredHz(const std::vector<float>& s, size_t from, size_t to) {
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
    return static_cast<float>(crossings) * kRate / static_cast<float>(to - from);
}

// The range is clipped to the samples, and an empty range gives 0.
float Peak(const std::vector<float>& s, size_t from, size_t to) {
    float peak = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) peak = std::max(peak, std::abs(s[i]));
    return peak;
}

// The envelope lasts 0.01 + 0.2 + 0.05 = 0.26 s, with the level held from 0.01 s to 0.21 s.
SoundEffect Tone(Waveform waveform, float hz) {
    SoundEffect e;
    e.waveform = waveform;
    e.frequency = hz;
    e.attack = 0.01f;
    e.sustain = 0.2f;
    e.decay = 0.05f;
    e.volume = 1.0f;
    return e;
}

TEST(SynthTest, EachWaveformSoundsAtItsFrequencyForTheLengthOfItsEnvelope) {
    for (Waveform w : {Waveform::Square, Waveform::Sawtooth, Waveform::Sine, Waveform::Triangle}) {
        SCOPED_TRACE(static_cast<int>(w));
        const std::vector<float> s = Synth::Effect(Tone(w, 441.0f), kRate);
        EXPECT_EQ(s.size(), static_cast<size_t>(0.26f * kRate));
        // Over the hold (0.01 .. 0.21 s).
        EXPECT_NEAR(MeasuredHz(s, 441, 9261), 441.0f, 6.0f);
        EXPECT_GT(Peak(s, 441, 9261), 0.9f);
        EXPECT_LT(std::abs(s.front()), 0.01f) << "an attack starts from silence";
        EXPECT_LT(Peak(s, s.size() - 20, s.size()), 0.01f) << "the decay ends in silence";
    }
}

TEST(SynthTest, SlidesArpeggiosAndTheFloorShapeThePitch) {
    SoundEffect up = Tone(Waveform::Sine, 300.0f);
    up.frequencySlide = 2.0f;  // two octaves a second: about 308 Hz at 0.02 s, 382 Hz at 0.175 s
    const std::vector<float> rising = Synth::Effect(up, kRate);
    // Each window is 0.05 s long, so one crossing more or less moves a reading by 20 Hz; the
    // tolerance on the ratio leaves room for that.
    EXPECT_NEAR(MeasuredHz(rising, 6615, 8820) / MeasuredHz(rising, 441, 2646), 382.0f / 308.0f, 0.08f);

    SoundEffect jump = Tone(Waveform::Square, 300.0f);
    jump.arpeggioTime = 0.1f;
    jump.arpeggioFactor = 2.0f;
    const std::vector<float> jumped = Synth::Effect(jump, kRate);
    // The jump comes at 0.1 s, which is sample 4,410, and the two windows lie on either side of
    // it.
    EXPECT_NEAR(MeasuredHz(jumped, 5000, 9000) / MeasuredHz(jumped, 500, 4000), 2.0f, 0.05f);

    SoundEffect fall = Tone(Waveform::Sine, 800.0f);
    fall.frequencySlide = -4.0f;
    fall.minFrequency = 200.0f;  // two octaves down: reached at 0.5 s, past the 0.26 s envelope
    EXPECT_EQ(Synth::Effect(fall, kRate).size(), static_cast<size_t>(0.26f * kRate));
    fall.minFrequency = 400.0f;  // one octave down: 0.25 s
    // Reaching the lowest frequency ends the effect instead of holding the pitch there, so the
    // floor shows in the length.
    EXPECT_NEAR(static_cast<float>(Synth::Effect(fall, kRate).size()) / kRate, 0.25f, 0.002f);
}

TEST(SynthTest, NoiseIsTheSameOnEveryStartAndFilteringSoftensIt) {
    SoundEffect noise = Tone(Waveform::Noise, 2000.0f);
    const std::vector<float> a = Synth::Effect(noise, kRate);
    EXPECT_EQ(a, Synth::Effect(noise, kRate));
    EXPECT_GT(Peak(a, 441, 9000), 0.5f);
    noise.lowPass = 300.0f;
    const std::vector<float> soft = Synth::Effect(noise, kRate);
    // A low-pass leaves smaller steps between neighbouring samples.
    auto roughness = [](const std::vector<float>& s) {
        double sum = 0;
        for (size_t i = 1; i < s.size(); ++i) sum += std::abs(s[i] - s[i - 1]);
        return sum;
    };
    // Both effects have the same number of samples, so their sums can be compared directly.
    EXPECT_LT(roughness(soft), roughness(a) * 0.5);
}

TEST(SynthTest, MusicLoopLastsItsStepsAndJoinsItsStartWithoutAJump) {
    MusicLoop loop;
    loop.tempo = 120.0f;  // 2 steps a beat: 0.25 s a step
    loop.stepsPerBeat = 2;
    // Notes are MIDI numbers: 69 is 440 Hz, 81 is twelve semitones up at 880 Hz, and -1 is a rest.
    loop.melody = {69, -1, 69, 81};
    loop.bass = {45, 45};
    loop.melodyVolume = 0.5f;
    // With the bass silent only the melody is heard, so the rest can be checked for silence.
    loop.bassVolume = 0.0f;
    loop.melodyWaveform = Waveform::Sine;
    const std::vector<float> s = Synth::Music(loop, kRate);
    EXPECT_FLOAT_EQ(loop.Seconds(), 1.0f);
    ASSERT_EQ(s.size(), static_cast<size_t>(4 * (kRate / 4)));
    const size_t step = kRate / 4;
    EXPECT_NEAR(MeasuredHz(s, 200, step / 2), 440.0f, 10.0f);
    EXPECT_LT(Peak(s, step, 2 * step), 1e-6f) << "a rest is silent";
    EXPECT_NEAR(MeasuredHz(s, 3 * step + 200, 3 * step + step / 2), 880.0f, 12.0f);
    // Playback goes from the last sample straight back to the first, where a jump would be heard
    // as a click.
    EXPECT_LT(std::abs(s.back() - s.front()), 0.01f);
}

TEST(SynthTest, MusicRecordsRefuseLoopsWithoutNotesOrTooLong) {
    MusicLoop loop;
    // Validate gives an error for a loop it refuses and nothing for one it accepts, so true means
    // refused here.
    EXPECT_TRUE(MusicLoop::Validate(loop)) << "no notes";
    loop.melody = {60, 5};
    EXPECT_TRUE(MusicLoop::Validate(loop)) << "a note below the lowest";
    loop.melody.assign(400, 60);  // 400 steps at 100 bpm, 2 a beat: 120 s
    EXPECT_TRUE(MusicLoop::Validate(loop));
    // 16 steps are 8 beats, or 4.8 s at 100 bpm.
    loop.melody.assign(16, 60);
    EXPECT_FALSE(MusicLoop::Validate(loop));
}

}  // namespace
}  // namespace horde::testing
