#include "render/AudioDevice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio/Mixer.h"

namespace horde {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;

// A mixer playing a known ramp: what reaches the device can be compared sample by sample.
struct Ramp {
    std::vector<float> samples;
    Mixer mixer{Mixer::Options{.sampleRate = kRate, .voices = 2, .fadeSeconds = 0, .masterVolume = 1}};
    Ramp() {
        samples.resize(kRate / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * std::sin(0.01f * static_cast<float>(i));
        mixer.Play(samples, 1.0f, 1.0f);
    }
};

class AudioDeviceTest : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
};

// A recording follows game time: every sample the game mixed, in order, converted to 16 bits, and no more
// than the closing buffers after it.
TEST_F(AudioDeviceTest, ARecordingHoldsExactlyTheSamplesOfTheFramesPlayed) {
    const fs::path file = fs::temp_directory_path() / ("horde-device-" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    Ramp ramp;
    {
        std::string why;
        auto device = AudioDevice::TryOpen(kRate, &why);
        ASSERT_TRUE(device) << why;
        EXPECT_TRUE(device->followsGame());
        for (int frame = 0; frame < 24; ++frame) device->Pump(ramp.mixer, 1.0 / 60.0);  // 0.4 s
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    std::vector<int16_t> recorded(bytes.size() / 2);
    std::memcpy(recorded.data(), bytes.data(), recorded.size() * 2);
    const size_t played = static_cast<size_t>(0.4 * kRate);
    ASSERT_GE(recorded.size(), played);
    EXPECT_LE(recorded.size(), played + 16 * 1024);
    for (size_t i = 0; i < played; i += 97) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(recorded[i], std::lround(ramp.samples[i] * 32767.0f), 1);
    }
    for (size_t i = played; i < recorded.size(); ++i) ASSERT_EQ(recorded[i], 0) << "silence after the end";
}

// A device that plays in real time never holds the game up: a frame far longer than the queue returns at
// once, the excess dropped.
TEST_F(AudioDeviceTest, ARealTimeDeviceNeverWaitsForTheGameNorTheGameForIt) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Ramp ramp;
    std::string why;
    auto device = AudioDevice::TryOpen(kRate, &why);
    ASSERT_TRUE(device) << why;
    EXPECT_FALSE(device->followsGame());
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 10; ++frame) device->Pump(ramp.mixer, 1.0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

}  // namespace
}  // namespace horde
