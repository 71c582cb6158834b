/*
 * Checks that a haptic pulse is logged and counted with or without a device player, and that an
 * installed player is also handed the preset name. The player is held by Haptics and not by a
 * test, so the fixture takes it out again after each test.
 */
#include "engine/platform/Haptics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

// Writes into a vector owned by the test, since the player itself is given away to Haptics. The
// vector must outlive the last Play call.
class RecordingPlayer : public HapticsPlayer {
public:
    explicit RecordingPlayer(std::vector<std::string>& played) : _played(played) {}
    void Play(std::string_view preset) override { _played.emplace_back(preset); }

private:
    std::vector<std::string>& _played;
};

class HapticsTest : public EngineFixture {
protected:
    void TearDown() override {
        Haptics::SetPlayer(nullptr);
        EngineFixture::TearDown();
    }
};

TEST_F(HapticsTest, EveryPulseIsLoggedCountedAndHandedToTheDevicePlayer) {
    std::vector<std::string> played;
    LogCapture log;
    Haptics::Play("LightImpact");
    Haptics::SetPlayer(std::make_unique<RecordingPlayer>(played));
    Haptics::Play("Selection");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Haptic: LightImpact", "Haptic: Selection"}));
    EXPECT_EQ(played, (std::vector<std::string>{"Selection"}));
    EXPECT_EQ(Haptics::PlayedCount(), 2);
    RestartEngine();
    EXPECT_EQ(Haptics::PlayedCount(), 0) << "a new engine is a new run";
}

}  // namespace
}  // namespace horde::testing
