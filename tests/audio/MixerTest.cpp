/*
 * Checks the mixer sample by sample: fades, the voice limit, pitch, looping music and the limit on
 * the sum. Each test plays constant or ramp-shaped samples through a mixer with a tiny sample
 * rate, so that every expected output can be worked out by hand. Successive Mix calls continue the
 * same sound, and their lengths decide which voices are still alive at the next check.
 */
#include "engine/audio/Mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace horde::testing {
namespace {

// 1,000 samples a second keeps the arithmetic readable: a 4 ms fade is 4 samples.
Mixer::Options Small(int voices = 2) {
    return Mixer::Options{.sampleRate = 1000,
                          .voices = voices,
                          .fadeSeconds = 0.004f,
                          .musicFadeSeconds = 0.01f,
                          .masterVolume = 1};
}

// The buffer starts at 99, far outside full scale, so a sample that Mix skipped or added to
// instead of overwriting would stand out.
std::vector<float> Mix(Mixer& m, size_t n) {
    std::vector<float> out(n, 99.0f);
    m.Mix(out);
    return out;
}

TEST(MixerTest, AnEffectFadesInAndOutSoItsEdgesDoNotClick) {
    Mixer m(Small());
    const std::vector<float> ones(100, 1.0f);
    ASSERT_TRUE(m.Play(ones, 0.5f, 1.0f));
    const std::vector<float> out = Mix(m, 120);
    EXPECT_NEAR(out[0], 0.125f, 1e-5f);  // a quarter of the way in
    EXPECT_NEAR(out[3], 0.5f, 1e-5f);
    EXPECT_NEAR(out[50], 0.5f, 1e-5f);
    EXPECT_LT(out[99], 0.2f) << "the end fades too";
    // At volume 0.5 a 4 sample fade climbs 0.125 a sample: 0.125, 0.25, 0.375, 0.5. A hard edge
    // would show as a step of 0.5.
    for (size_t i = 1; i < out.size(); ++i) EXPECT_LE(std::abs(out[i] - out[i - 1]), 0.125f + 1e-5f) << i;
    EXPECT_EQ(out[110], 0.0f) << "a finished effect leaves silence, not the last sample";
    EXPECT_EQ(m.SoundingVoices(), 0);
}

TEST(MixerTest, PastTheVoiceLimitTheOldestFadesOutInsteadOfBeingCut) {
    Mixer m(Small(2));
    const std::vector<float> ones(1000, 1.0f);
    m.Play(ones, 0.25f, 1.0f);
    Mix(m, 10);
    m.Play(ones, 0.25f, 1.0f);
    Mix(m, 10);
    m.Play(ones, 0.25f, 1.0f);  // the third: the first fades out
    const std::vector<float> out = Mix(m, 20);
    EXPECT_EQ(m.SoundingVoices(), 2);
    EXPECT_NEAR(out[19], 0.5f, 1e-5f) << "two voices sound";
    // A fade at volume 0.25 moves 0.0625 a sample, while cutting the oldest voice outright would
    // jump by 0.25.
    for (size_t i = 1; i < out.size(); ++i) EXPECT_LE(std::abs(out[i] - out[i - 1]), 0.0625f + 1e-5f) << i;

    // Many plays in one frame never overflow: every slot busy cuts the voice farthest into its fade.
    for (int i = 0; i < 10; ++i) m.Play(ones, 0.25f, 1.0f);
    Mix(m, 20);
    EXPECT_EQ(m.SoundingVoices(), 2);
}

TEST(MixerTest, PitchChangesTheSpeedOfPlayAndRefusedPlaysDoNothing) {
    Mixer m(Small());
    std::vector<float> ramp(100);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 100.0f;
    m.Play(ramp, 1.0f, 2.0f);
    const std::vector<float> out = Mix(m, 60);
    EXPECT_NEAR(out[20], 0.40f, 1e-4f) << "twice as fast: sample 20 reads the ramp at 40";
    EXPECT_EQ(out[51], 0.0f) << "and ends in half the time";
    m.Play(ramp, 1.0f, 0.5f);
    const std::vector<float> slow = Mix(m, 250);
    // Output 41 at half speed falls at position 20.5 of the ramp, midway between 0.20 and 0.21.
    EXPECT_NEAR(slow[41], 0.205f, 1e-4f) << "half speed reads between samples";
    EXPECT_GT(slow[190], 0.0f);

    // An empty sound, a volume of zero and a pitch of zero are each refused. The 250 samples mixed
    // above outlast the slow ramp's 200, so a voice counted below could only come from one of
    // these.
    EXPECT_FALSE(m.Play({}, 1.0f, 1.0f));
    EXPECT_FALSE(m.Play(ramp, 0.0f, 1.0f));
    EXPECT_FALSE(m.Play(ramp, 1.0f, 0.0f));
    EXPECT_EQ(m.SoundingVoices(), 0);
}

TEST(MixerTest, MusicLoopsUntilStoppedThenFadesToSilence) {
    Mixer m(Small());
    std::vector<float> loop(30);
    for (size_t i = 0; i < loop.size(); ++i) loop[i] = i < 15 ? 0.5f : -0.5f;
    m.PlayMusic(loop, 1.0f);
    const std::vector<float> out = Mix(m, 100);
    EXPECT_LT(out[0], 0.2f) << "fades in";
    // The music fade takes 10 samples, so this is past it. Output 40 is position 10 of the second
    // pass through the 30 sample loop, and output 50 is position 20, in the negative half.
    EXPECT_NEAR(out[40], 0.5f, 1e-5f);
    EXPECT_NEAR(out[50], -0.5f, 1e-5f);
    EXPECT_NEAR(out[70], 0.5f, 1e-5f) << "the second pass starts over";
    EXPECT_TRUE(m.MusicPlaying());
    m.StopMusic();
    // The music counts as stopped at once, though its fade still sounds for 10 more samples.
    EXPECT_FALSE(m.MusicPlaying());
    const std::vector<float> after = Mix(m, 30);
    EXPECT_LT(std::abs(after[5]), 0.5f);
    EXPECT_EQ(after[20], 0.0f);
}

TEST(MixerTest, TheSumIsLimitedToFullScale) {
    Mixer m(Small(8));
    const std::vector<float> ones(100, 1.0f);
    // Eight voices fit the limit of eight, so none fades out and the unlimited sum would be 8.
    for (int i = 0; i < 8; ++i) m.Play(ones, 1.0f, 1.0f);
    const std::vector<float> out = Mix(m, 50);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 1.0f);
}

}  // namespace
}  // namespace horde::testing
