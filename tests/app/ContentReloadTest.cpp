/*
 * Runs the shipped game on a private copy of its content and checks that a reload picks up edits
 * to a level file on disk. The fixture loads the copy into `live` and plays one level. The test
 * then rewrites that level's JSON, reloads through the same database and finds the finish line
 * again. It goes through a good edit, a broken one and a mended one, each building on the state
 * the last one left.
 */
#include "app/ContentReload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/ContentTypes.h"
#include "game/common/Statistics.h"
#include "game/flow/Level.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

namespace fs = std::filesystem;

// The shipped game on a copy of the content, playing level 5, whose file the test edits as a designer would
// between two presses of F5.
class ContentReloadTest : public EngineFixture {
protected:
    ContentReloadTest() {
        // The process id and test name keep test processes running side by side out of each
        // other's folder.
        dir = fs::temp_directory_path() / ("horde-reload-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers must go first, because `fs::copy` without an overwrite option fails on files
        // that already exist.
        fs::remove_all(dir);
        fs::copy(HORDE_DEFAULT_CONTENT_DIR, dir, fs::copy_options::recursive);
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        RegisterAllContentTypes(ContentRegistry::Instance());
        const auto error = ContentLoader::LoadAll(dir.string(), live);
        EXPECT_FALSE(error) << error->Line();
        PlayerPrefs::SetInt("PrivacyPolicyAccepted", 1);
        PlayerPrefs::SetInt("TermOfServiceAccepted", 1);
        // The index counts from zero, so 4 is the level in Level_5.json.
        Statistics::SetCurrentLevelIndex(4);
        live.ApplyBuildSettings();
        SceneManager::LoadScene(0);
        Frames(4);
    }
    ~ContentReloadTest() override { fs::remove_all(dir); }

    nlohmann::json LevelFile() {
        std::ifstream in(dir / "levels" / "Level_5.json");
        return nlohmann::json::parse(in);
    }
    void WriteLevel(const nlohmann::json& json) {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement, before a reload reads it.
        std::ofstream(dir / "levels" / "Level_5.json") << json.dump(2);
    }
    // The finish line of the running level, where the designer moves it.
    float FinishZ() {
        // The level is looked up afresh on each call, since a pointer kept from before a reload
        // could belong to the level it replaced.
        Level* level = FindObjectOfType<Level>();
        EXPECT_NE(level, nullptr);
        Transform* end = level ? level->transform().Find("LevelEnd") : nullptr;
        EXPECT_NE(end, nullptr);
        return end ? end->position().z : 0;
    }

    fs::path dir;
    ContentDatabase live;
};

TEST_F(ContentReloadTest, AnEditedLevelRunsAfterTheReloadAndABadOneKeepsTheOldRunningWithTheErrorShown) {
    ContentReload reload(live, dir.string());
    const float shipped = FinishZ();
    nlohmann::json level = LevelFile();
    // Element 2 of `position` is z. The file's value can be compared with the running position
    // only while the level's root adds no offset of its own.
    for (auto& child : level["children"])
        if (child["name"] == "LevelEnd") child["position"][2] = shipped + 7;
    WriteLevel(level);
    EXPECT_EQ(FinishZ(), shipped) << "nothing changes before the reload";
    ASSERT_EQ(reload.Reload(*engine), std::nullopt);
    Frames(4);
    EXPECT_EQ(FinishZ(), shipped + 7);
    EXPECT_EQ(Statistics::CurrentLevelIndex(), 4) << "the same level restarts";

    // A mistake: the level keeps running as it was, and the screen says why.
    level["components"][0]["_levelNumber"] = "five";
    WriteLevel(level);
    const auto error = reload.Reload(*engine);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("Level_5.json: /components/0/_levelNumber"), std::string::npos) << *error;
    Frames(4);
    // The expected place is that of the last good reload, not the shipped one.
    EXPECT_EQ(FinishZ(), shipped + 7);
    bool shown = false;
    for (Text* text : FindObjectsOfType<Text>())
        shown = shown || text->text().find("_levelNumber") != std::string::npos;
    EXPECT_TRUE(shown) << "the error is not on screen";

    // Mended: it runs, and the error goes.
    level["components"][0]["_levelNumber"] = 5;
    WriteLevel(level);
    ASSERT_EQ(reload.Reload(*engine), std::nullopt);
    Frames(4);
    shown = false;
    for (Text* text : FindObjectsOfType<Text>())
        shown = shown || text->text().find("_levelNumber") != std::string::npos;
    EXPECT_FALSE(shown);
    EXPECT_EQ(FinishZ(), shipped + 7);
}

}  // namespace
}  // namespace horde::testing
