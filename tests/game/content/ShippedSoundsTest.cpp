#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/SoundBank.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/EngineAudioContent.h"
#include "game/ContentTypes.h"
#include "game/common/GameSounds.h"

namespace horde {
namespace {

// The shipped sounds as the game generates them: each effect an event names is heard, short and unclipped,
// the interface's effects louder than the music under them, and the music loops without a jump.
TEST(ShippedSoundsTest, EveryEffectIsHeardShortAndUnclippedAndTheMusicLoopsSmoothly) {
    RegisterAllContentTypes(ContentRegistry::Instance());
    ContentDatabase content;
    const auto error = ContentLoader::LoadAll(HORDE_DEFAULT_CONTENT_DIR, content);
    ASSERT_FALSE(error) << error->Line();
    const auto sounds = content.Record<GameSounds>("GameSounds");
    ASSERT_TRUE(sounds);
    const auto settings = content.Record<AudioSettings>("Audio");
    ASSERT_TRUE(settings);
    const auto bank = GenerateSoundBank(content);

    const auto peak = [](std::span<const float> s) {
        float p = 0;
        for (float v : s) p = std::max(p, std::abs(v));
        return p;
    };
    // Loudness as the ear takes it: the root mean square, of the whole loop, and of an effect's loudest 50
    // ms.
    const auto rms = [](std::span<const float> s) {
        double sum = 0;
        for (float v : s) sum += static_cast<double>(v) * v;
        return s.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
    };
    const auto loudest = [&](std::span<const float> s) {
        const size_t window = std::min(s.size(), static_cast<size_t>(0.05 * SoundBank::kSampleRate));
        float best = 0;
        for (size_t at = 0; at + window <= s.size(); at += window / 4)
            best = std::max(best, rms(s.subspan(at, window)));
        return best;
    };
    const std::span<const float> music = bank->Samples(sounds->Music);
    ASSERT_FALSE(music.empty());
    const float musicLevel = rms(music) * settings->musicVolume;
    EXPECT_GT(musicLevel, 0.01f) << "the music is heard";
    EXPECT_LT(std::abs(music.back() - music.front()), 0.01f) << "its end meets its start";

    for (MySoundTypes type : kAllSoundTypes) {
        const std::string& name = sounds->For(type);
        SCOPED_TRACE(std::string(ToString(type)) + " = " + name);
        const std::span<const float> s = bank->Samples(name);
        ASSERT_FALSE(s.empty());
        EXPECT_LE(s.size(), static_cast<size_t>(1.0 * SoundBank::kSampleRate)) << "an effect, not a tune";
        EXPECT_GT(loudest(s), 2.5f * musicLevel) << "stands out of the music";
        EXPECT_LT(peak(s) * settings->masterVolume, 0.9f) << "leaves room for a second effect";
        EXPECT_LT(std::abs(s.back()), 0.05f) << "ends near silence";
    }
}

}  // namespace
}  // namespace horde
