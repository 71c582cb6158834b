#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/prefs/PlayerPrefs.h"

namespace horde {
namespace {

// A store that says when it goes.
class WatchedStore : public PrefsStore {
public:
    explicit WatchedStore(bool& gone) : _gone(gone) {}
    ~WatchedStore() override { _gone = true; }
    std::optional<int> GetInt(const std::string&) const override { return std::nullopt; }
    std::optional<float> GetFloat(const std::string&) const override { return std::nullopt; }
    std::optional<std::string> GetString(const std::string&) const override { return std::nullopt; }
    bool HasKey(const std::string&) const override { return false; }
    void SetInt(const std::string&, int) override {}
    void SetFloat(const std::string&, float) override {}
    void SetString(const std::string&, const std::string&) override {}
    void DeleteKey(const std::string&) override {}
    void DeleteAll() override {}
    bool Flush() override { return true; }

private:
    bool& _gone;
};

// One test's store must not leak into the next one's engine, like every other process-wide state.
TEST(PrefsResetTest, TheInstalledStoreGoesWithTheEngineAndBeforeANewOne) {
    // The stores keep references to these flags and write to them on destruction, so the flags are
    // declared first and must outlive both stores.
    bool firstGone = false, secondGone = false;
    PlayerPrefs::Use(std::make_unique<WatchedStore>(firstGone));
    {
        Engine engine;
        EXPECT_TRUE(firstGone) << "a new engine starts without the last run's store";
        PlayerPrefs::Use(std::make_unique<WatchedStore>(secondGone));
        EXPECT_FALSE(secondGone);
    }
    EXPECT_TRUE(secondGone) << "the store goes with its engine";
}

}  // namespace
}  // namespace horde
