#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/e2e/RunGame.h"

namespace horde::e2e {
namespace {

class SoundEventsTest : public FolderTest {
protected:
    SoundEventsTest() : FolderTest("horde-sound-events") {}

    struct Run {
        std::string out;
        std::vector<std::string> gameLog;   // every line but the sounds
        std::map<std::string, int> sounds;  // effect -> times played
        int soundLines = 0;
        nlohmann::json snapshot;
    };

    // The bot plays the first levels of the shipped game headless on a fresh store (sound as `sound` sets
    // it).
    Run Play(const std::string& name, bool sound) {
        const fs::path store = dir / (name + ".sqlite3");
        if (!sound) {
            auto prefs = SqlitePrefsStore::Open(store.string());
            EXPECT_TRUE(prefs);
            prefs->SetInt("Sound", 0);
            EXPECT_TRUE(prefs->Flush());
        }
        const fs::path log = dir / (name + ".log");
        const fs::path snapshot = dir / (name + ".json");
        const int status = SpawnGame(
            {"--headless", "--autoplay", "--levels", "3", "--seed", "5", "--prefs", store.string(),
             "--content", HORDE_CONTENT_DIR, "--log", log.string(), "--snapshot", snapshot.string()},
            dir / (name + ".out"), {});
        EXPECT_EQ(status, 0);
        Run run;
        run.out = ReadFile(dir / (name + ".out"));
        run.snapshot = nlohmann::json::parse(ReadFile(snapshot));
        std::istringstream in(ReadFile(log));
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("] [info] Sound: ");
            if (at == std::string::npos) {
                run.gameLog.push_back(line);
                continue;
            }
            ++run.soundLines;
            ++run.sounds[line.substr(at + 16)];
        }
        return run;
    }
};

// The events of a played game each sound as content says, and the sound changes nothing in the game: the
// same seed with the sound switched off plays the same levels to the same results, with the same log but for
// the sound lines.
TEST_F(SoundEventsTest, EventsPlayTheirEffectsAndSoundChangesNoResult) {
    const Run on = Play("on", true);
    for (const char* effect : {"Sfx_Button", "Sfx_Buy", "Sfx_PickUp", "Sfx_Merge", "Sfx_Leap", "Sfx_Turn",
                               "Sfx_Shot", "Sfx_Coin", "Sfx_Win"}) {
        SCOPED_TRACE(effect);
        EXPECT_GT(on.sounds.count(effect), 0u);
    }
    EXPECT_EQ(on.snapshot["sounds_played"].get<int>(), on.soundLines);
    EXPECT_TRUE(on.snapshot["windows"]["sound"].get<bool>());

    const Run off = Play("off", false);
    EXPECT_EQ(off.soundLines, 0);
    EXPECT_EQ(off.snapshot["sounds_played"].get<int>(), 0);
    EXPECT_FALSE(off.snapshot["windows"]["sound"].get<bool>());
    EXPECT_EQ(off.out, on.out);
    EXPECT_EQ(off.gameLog, on.gameLog);
    nlohmann::json a = on.snapshot, b = off.snapshot;
    for (nlohmann::json* s : {&a, &b}) {
        s->erase("sounds_played");
        (*s)["windows"].erase("sound");
    }
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace horde::e2e
