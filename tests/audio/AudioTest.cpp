/*
 * Checks how game code's sound requests reach the log, the play counter and the mixer of an
 * attached SoundBank. The tests call the static Audio functions, then look at the voices in the
 * bank's mixer or mix samples and measure their peak. Mixing is also what moves sound time on, so
 * the order of plays and NextPeak calls matters. The attached bank outlives an engine restart and
 * is shared state that has to be detached after each test.
 */
#include "engine/audio/Audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/SoundBank.h"
#include "engine/camera/Camera.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

class AudioTest : public EngineFixture {
protected:
    // The bank belongs to the process, so without this a later test would start with the bank of
    // an earlier one.
    void TearDown() override {
        Audio::Attach(nullptr);
        EngineFixture::TearDown();
    }

    // A square wave stays at full level through its hold, so the peak of the mix shows the gain
    // directly: 0.5 times whatever volume and distance leave.
    static SoundEffect Beep(float pitchVariation = 0) {
        SoundEffect e;
        e.waveform = Waveform::Square;
        e.frequency = 440;
        e.sustain = 0.2f;
        e.decay = 0.0f;
        e.volume = 0.5f;
        e.pitchVariation = pitchVariation;
        return e;
    }

    // The loudest sample of the next `seconds` the bank's mixer plays.
    static float NextPeak(SoundBank& bank, float seconds) {
        // Reading the peak uses up this stretch of sound: the next call carries on where this one
        // stopped.
        std::vector<float> out(static_cast<size_t>(seconds * SoundBank::kSampleRate));
        bank.mixer().Mix(out);
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::abs(v));
        return peak;
    }
};

TEST_F(AudioTest, EveryEffectIsLoggedAndCountedWithOrWithoutADevice) {
    LogCapture log;
    Audio::Play("Buy");
    Audio::PlayAt("Shot", Vec3(0, 0, 40));
    Audio::PlayMusic("Theme");  // nothing to hear it on, and not an event
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Sound: Buy", "Sound: Shot"}));
    // The log and the counter work with no bank attached, and PlayMusic adds to neither.
    EXPECT_EQ(Audio::PlayedCount(), 2);

    auto bank = std::make_shared<SoundBank>(AudioSettings{});
    bank->AddEffect("Buy", Beep());
    Audio::Attach(bank);
    Audio::Play("Buy");
    Audio::Play("Unknown");  // logged as asked; nothing in the bank to play
    // Two plays before the bank and two after it, the unknown name included, make four.
    EXPECT_EQ(Audio::PlayedCount(), 4);
    EXPECT_EQ(bank->mixer().SoundingVoices(), 1);
    RestartEngine();
    EXPECT_EQ(Audio::PlayedCount(), 0) << "a new engine is a new run";
    EXPECT_EQ(Audio::Bank(), bank.get()) << "the device's bank belongs to the process";
}

TEST_F(AudioTest, WorldEventsFadeWithTheirDistanceFromTheMainCamera) {
    AudioSettings settings;
    settings.masterVolume = 1;
    settings.nearDistance = 10;
    settings.farDistance = 50;
    settings.farVolume = 0.2f;
    struct Case {
        float distance, gain;
    };
    // Between the near and far distance the gain falls in a straight line: 30 is halfway from 10
    // to 50, so it is halfway from 1 to 0.2, which is 0.6. Outside that range it stays at the
    // nearer end's value.
    for (Case c : {Case{0, 1}, Case{10, 1}, Case{30, 0.6f}, Case{50, 0.2f}, Case{500, 0.2f}}) {
        SCOPED_TRACE(c.distance);
        EXPECT_NEAR(settings.DistanceGain(c.distance), c.gain, 1e-5f);
    }

    auto bank = std::make_shared<SoundBank>(settings);
    bank->AddEffect("Shot", Beep());
    Audio::Attach(bank);
    GameObject* eye = Make("Camera");
    eye->AddComponent<Camera>()->SetIsMain(true);
    eye->transform().SetPosition(Vec3(0, 10, -10));
    Frames(1);
    Audio::PlayAt("Shot", Vec3(0, 10, -5));
    // The sound is 5 units from the camera, inside the near distance, so it plays at its full 0.5.
    // Mixing 0.25 s outlasts the 0.2 s hold, which keeps this beep out of the next reading.
    const float near = NextPeak(*bank, 0.25f);
    Audio::PlayAt("Shot", Vec3(0, 10, 20));  // 30 units away
    const float middle = NextPeak(*bank, 0.25f);
    Audio::Play("Shot");  // the interface's: no distance
    const float flat = NextPeak(*bank, 0.25f);
    EXPECT_NEAR(near, 0.5f, 1e-3f);
    EXPECT_NEAR(middle, 0.3f, 1e-3f);
    EXPECT_NEAR(flat, 0.5f, 1e-3f);
}

TEST_F(AudioTest, OneEffectAskedForManyTimesAtOnceStartsOnceButEveryAskIsLogged) {
    AudioSettings settings;
    settings.repeatSeconds = 0.03f;
    settings.masterVolume = 0.4f;
    auto bank = std::make_shared<SoundBank>(settings);
    bank->AddEffect("Coin", Beep());
    bank->AddEffect("Buy", Beep());
    Audio::Attach(bank);
    LogCapture log;
    for (int i = 0; i < 4; ++i) Audio::Play("Coin");
    Audio::Play("Buy");
    EXPECT_EQ(log.Count("Sound: Coin"), 4u);
    EXPECT_EQ(bank->mixer().SoundingVoices(), 2) << "one coin and the other effect";
    EXPECT_NEAR(NextPeak(*bank, 0.02f), 0.4f, 1e-3f) << "two effects at 0.5 x 0.4, not five";
    Audio::Play("Coin");
    EXPECT_EQ(bank->mixer().SoundingVoices(), 2) << "20 ms later: still too soon";
    // Together with the 20 ms already mixed this makes 31 ms, just past the 30 ms gap, so the next
    // coin gets a voice while the first two beeps still sound.
    NextPeak(*bank, 0.011f);
    Audio::Play("Coin");
    EXPECT_EQ(bank->mixer().SoundingVoices(), 3);
}

TEST_F(AudioTest, PitchVariationDrawsFromItsOwnStreamNotTheGames) {
    Random fresh(1);
    auto bank = std::make_shared<SoundBank>(AudioSettings{}, 7);
    bank->AddEffect("Hit", Beep(0.2f));
    Audio::Attach(bank);
    for (int i = 0; i < 5; ++i) Audio::Play("Hit");
    // This compares equal only while the global stream also starts from seed 1 and nothing has
    // drawn from it.
    EXPECT_EQ(Random::Global().NextUInt(), fresh.NextUInt()) << "the game's draws are untouched";

    // Plays differ in length with their pitch, within the allowed share.
    SoundBank lengths(AudioSettings{}, 7);
    lengths.AddEffect("Hit", Beep(0.2f));
    const size_t base = lengths.Samples("Hit").size();
    std::vector<size_t> seen;
    for (int i = 0; i < 6; ++i) {
        lengths.PlayEffect("Hit", 1);
        // A pitch share of 0.2 puts the speed between 0.8 and 1.2, so a 1,000 sample effect lasts
        // from about 833 to 1,250 samples. A buffer of 1.5 times the base lets even the slowest
        // play finish before the next one starts.
        std::vector<float> out(static_cast<size_t>(base * 1.5));
        lengths.mixer().Mix(out);
        size_t last = 0;
        for (size_t k = 0; k < out.size(); ++k)
            if (out[k] != 0) last = k;
        seen.push_back(last);
        EXPECT_GT(last, base / 1.2 - 2);
        EXPECT_LT(last, base / 0.8 + 2);
    }
    std::sort(seen.begin(), seen.end());
    // Smallest against largest: this fails only if all six plays had the same length.
    EXPECT_NE(seen.front(), seen.back()) << "each play draws its own pitch";
}

}  // namespace
}  // namespace horde::testing
