/*
 * Loads the repository's own scenes, levels and settings with the real loader and plays them from
 * the loader scene onward. The fixture registers the content types and copies the files into a
 * private folder, which a test may edit before it calls Load. A play test then applies the build
 * settings, loads scene 0 and runs a few frames until a level is up. One test wins its way through
 * the whole level list, and the other two change the copied files to check a missing list name and
 * an empty list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/EngineContent.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/SettingsRecordsContent.h"
#include "game/common/Statistics.h"
#include "game/flow/FlowContent.h"
#include "game/flow/Level.h"
#include "game/flow/MainController.h"
#include "game/flow/PrefabsContainer.h"
#include "game/horde/HordeContent.h"
#include "game/merge/MergeContent.h"
#include "game/opposition/OppositionContent.h"
#include "game/services/ServicesContent.h"
#include "game/tutorial/TutorialContent.h"
#include "game/ui/GameWindow.h"
#include "game/ui/MyButton.h"
#include "game/ui/SceneUI.h"
#include "game/ui/UiContent.h"
#include "game/ui/VictoryWindow.h"
#include "game/views/ViewsContent.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

namespace fs = std::filesystem;

// The repository's loader scene, game scene, levels and level list, copied alone into a folder of this test
// (the rest of content/ belongs to subsystems this test does not register) and loaded with the real loader.
class ShippedContentTest : public EngineFixture {
protected:
    ShippedContentTest() {
        // Progress is read from PlayerPrefs, so an empty in-memory store makes each test begin at
        // level index 0 and player level 1, whatever was played before it.
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        ContentRegistry& registry = ContentRegistry::Instance();
        RegisterEngineContent(registry);
        RegisterFlowContent(registry);
        RegisterUiContent(registry);
        RegisterServicesContent(registry);
        RegisterHordeContent(registry);
        RegisterMergeContent(registry);
        RegisterOppositionContent(registry);
        RegisterViewsContent(registry);
        RegisterSettingsRecords(registry);
        RegisterTutorialContent(registry);

        // The folder carries the name of the running test, which keeps the tests of this fixture
        // out of each other's files. Clearing it first removes what an aborted run left behind,
        // since its destructor never ran.
        dir = fs::path(::testing::TempDir()) /
              ("horde_flow_content_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        const fs::path source = HORDE_DEFAULT_CONTENT_DIR;
        for (const char* file :
             {"build.json", "scenes/loader.json", "scenes/game.json", "levels/Level_1.json",
              "levels/Level_2.json", "levels/Level_3.json", "settings/PrefabsContainer.json",
              "settings/DevPanel.json", "settings/Policies.json", "settings/RateUs.json",
              "templates/ui/RateUsPopUp.json", "templates/ui/PoliciesPopUp.json",

              // the money counter of the game scene
              "templates/ui/MoneyViewElement.json", "templates/ui/MoneyFlyIcon.json",
              "settings/ResourceData_Money.json",

              // the merge phase of the levels
              "templates/merge/MergeCell.json",

              // the horde of the levels
              "settings/Infested_Weak.json", "settings/Infested_Average.json",
              "settings/Infested_Strong.json", "settings/Infested_Super.json",
              "templates/infested/Infested_Base.json", "templates/infested/Infested_Weak.json",
              "templates/infested/Infested_Average.json", "templates/infested/Infested_Strong.json",
              "templates/infested/Infested_Super.json",

              // the road and the finish line of the levels
              "templates/decor/RoadMarkings.json", "templates/decor/FinishLine.json",
              "templates/decor/Backdrop.json",

              // which sound each event plays (the sounds themselves are the folder below)
              "settings/GameSounds.json"}) {
            // copy_file does not create folders, so the parent comes first. It throws when the
            // source is missing or the target already exists, so a renamed content file fails
            // here, and no file may be listed twice.
            fs::create_directories((dir / file).parent_path());
            fs::copy_file(source / file, dir / file);
        }
        // The later levels, their set pieces and people, and the scene-based manager's list and scenes.
        for (const char* folder :
             {"levels", "templates/levels", "templates/opposition", "scenes/levels", "settings/sounds"}) {
            fs::create_directories(dir / folder);
            // Level_1 to Level_3 were already copied one by one, so skip_existing is needed:
            // without it the copy of the levels folder would fail on them.
            fs::copy(source / folder, dir / folder,
                     fs::copy_options::recursive | fs::copy_options::skip_existing);
        }
        // Picks the remaining settings by file name instead of copying the whole folder. None of
        // these names may also stand in the list above, because this copy does not skip existing
        // files.
        for (const auto& entry : fs::directory_iterator(source / "settings"))
            if (const std::string name = entry.path().filename().string();
                name.starts_with("Bullet") || name == "ScenesContainer.json")
                fs::copy_file(entry.path(), dir / "settings" / name);
    }
    ~ShippedContentTest() override { fs::remove_all(dir); }

    // Reads through the stream buffer, so spaces and line breaks are kept and the text can be
    // edited and written back as it was.
    static std::string ReadText(const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // An empty result means success, which is why the tests assert that the error is false before
    // they go on to the database.
    std::optional<ContentError> Load() { return ContentLoader::LoadAll(dir.string(), database); }

    fs::path dir;
    ContentDatabase database;
};

TEST_F(ShippedContentTest, TheGameStartsInTheLoaderAndPlaysTheShippedLevelsInOrder) {
    const auto error = Load();
    ASSERT_FALSE(error) << error->Line();
    auto container = database.Record<PrefabsContainer>("PrefabsContainer");
    ASSERT_TRUE(container);
    ASSERT_EQ(container->Levels().size(), 8u);
    EXPECT_EQ(container->Levels()[0]->name(), "Level_1");

    // The build settings are applied before a scene is requested by its index. Index 0 is the
    // loader and index 1 the game scene.
    database.ApplyBuildSettings();
    SceneManager::LoadScene(0);
    Frames(4);  // loader scene, then the game scene in its place, then the level's first update
    ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
    // The test asked only for scene 0, so reaching index 1 shows that the loader scene moved on by
    // itself.
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
    auto* ui = FindObjectOfType<SceneUI>();
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(ui->GameWindow(), nullptr);
    EXPECT_TRUE(ui->GameWindow()->IsShown());
    EXPECT_EQ(ui->GameWindow()->LevelText(), "LEVEL 1");

    // Nine names for eight levels: the last win on Level_8 must lead back to Level_1.
    for (const char* expected : {"Level_1", "Level_2", "Level_3", "Level_4", "Level_5", "Level_6", "Level_7",
                                 "Level_8", "Level_1"}) {
        SCOPED_TRACE(expected);
        // The level is looked up again on each pass, because the one found before has been
        // replaced. The window pointer in ui is kept, as the game scene itself stays.
        Level* level = FindObjectOfType<Level>();
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->name(), expected);
        // The horde walks into the finish line; the physics step reports it.
        Transform* unit = level->transform().Find("Unit");
        Transform* end = level->transform().Find("LevelEnd");
        // Find gives null when no child has the name, so both are checked before their positions
        // are used.
        ASSERT_TRUE(unit && end);
        unit->SetPosition(end->position());
        Seconds(0.3);
        ASSERT_TRUE(ui->VictoryWindow()->IsShown());
        // The click is what brings the next level. The wait after it gives the change time to
        // finish before the next pass looks for a level.
        ui->VictoryWindow()->ContinueButton()->ClickButton();
        Seconds(0.3);
    }
    // The player level starts at 1 and nine wins make it 10. It keeps counting past the eight
    // levels, while the level index wraps.
    EXPECT_EQ(Statistics::PlayerLevel(), 10);
    EXPECT_TRUE(Statistics::AllLevelsCompleted());
}

// A game scene that leaves the level list unnamed plays from the game's one list, as if it had named it.
TEST_F(ShippedContentTest, AnUnnamedLevelListIsTakenFromTheGamesOneRecord) {
    const fs::path scene = dir / "scenes/game.json";
    std::string text = ReadText(scene);
    const std::string field = R"("_prefabsContainer": "PrefabsContainer",)";
    const size_t at = text.find(field);
    // Without this check a reworded scene file would make the erase below throw on a position of
    // npos, with no hint of the cause.
    ASSERT_NE(at, std::string::npos) << "the shipped scene names the list";
    // The field is removed together with its trailing comma, so what remains is still valid JSON.
    text.erase(at, field.size());
    // The stream is a temporary that closes at the end of this statement, so the new text is in
    // the file before Load reads it.
    std::ofstream(scene, std::ios::trunc) << text;
    const auto error = Load();
    ASSERT_FALSE(error) << error->Line();

    // The capture must exist before the scene loads, since the messages checked below would be
    // logged during the four frames.
    LogCapture log;
    database.ApplyBuildSettings();
    // The index counts from 0, so 2 stands for Level_3. Choosing a later level also shows that the
    // list was really used, not just its first entry.
    Statistics::SetCurrentLevelIndex(2);
    SceneManager::LoadScene(0);
    Frames(4);
    EXPECT_FALSE(log.Contains("Не создан PrefabsContainer"));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
    Level* level = FindObjectOfType<Level>();
    ASSERT_NE(level, nullptr) << "no level to play";
    EXPECT_EQ(level->name(), "Level_3");
}

TEST_F(ShippedContentTest, AnEmptyLevelListIsRefusedWhenTheContentLoads) {
    // The record keeps its type and remains valid JSON, so the empty list is the only thing left
    // to refuse.
    std::ofstream(dir / "settings/PrefabsContainer.json", std::ios::trunc)
        << R"({"type": "PrefabsContainer", "isDebug": false, "levels": []})";
    const auto error = Load();
    ASSERT_TRUE(error);
    // The message has to name both the file and the reason, so that whoever edits the content can
    // find the mistake. No scene has been started at this point.
    EXPECT_NE(error->Line().find("PrefabsContainer.json"), std::string::npos) << error->Line();
    EXPECT_NE(error->Line().find("expected at least one level"), std::string::npos) << error->Line();
}

}  // namespace
}  // namespace horde::testing
