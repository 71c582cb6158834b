/*
 * Checks which level manager an object ends up with, and how levels stored as separate scenes are
 * listed, loaded, won and replaced. SetUpBuild registers the scenes and gives the manager a
 * container of their paths; a test may then adjust the saved index or the debug fields, and must
 * do so before LoadLevel reads them. Loading takes several frames, so results are checked only
 * after stepping the engine, with a counter fed by OnLevelLoaded. Wins are raised straight on the
 * level's end trigger, and travel through the level and manager to the saved index. The last test
 * checks the containers' validation without an engine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "game/common/Statistics.h"
#include "game/flow/SceneBasedLevelManager.h"
#include "game/flow/ScenesContainer.h"
#include "tests/game/flow/FlowTestScene.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

using LevelManagerControllerTest = FlowFixture;

TEST_F(LevelManagerControllerTest, KeepsExactlyTheChosenManager) {
    struct Case {
        LevelManagerBaseType type;
        bool prefabsBefore, scenesBefore;
    };
    // The object starts with both managers, one or none, so the chooser must be able to remove the
    // unchosen one and also create the chosen one. {Prefabs, false, true} needs both steps at
    // once: the scene manager goes and a prefab manager appears.
    const Case cases[] = {
        {LevelManagerBaseType::Prefabs, true, true},   {LevelManagerBaseType::Prefabs, false, true},
        {LevelManagerBaseType::Prefabs, false, false}, {LevelManagerBaseType::Scenes, true, true},
        {LevelManagerBaseType::Scenes, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(c.type) << c.prefabsBefore << c.scenesBefore);
        // The managers, the chooser and its type are all put in place within one batch. No frame
        // runs between EndBatch and the checks, so the choice must be complete by the time the
        // batch closes.
        engine->world().BeginBatch();
        GameObject* object = Make("LevelManager");
        if (c.prefabsBefore) object->AddComponent<PrefabBasedLevelManager>();
        if (c.scenesBefore) object->AddComponent<SceneBasedLevelManager>();
        auto* chooser = object->AddComponent<LevelManagerController>();
        chooser->SetBaseType(c.type);
        engine->world().EndBatch();

        // BaseType is read through the class, not the instance, so its value outlives a chooser;
        // every case therefore sets it anew.
        EXPECT_EQ(LevelManagerController::BaseType, c.type);
        const bool prefabs = c.type == LevelManagerBaseType::Prefabs;
        EXPECT_EQ(object->GetComponent<PrefabBasedLevelManager>() != nullptr, prefabs);
        EXPECT_EQ(object->GetComponent<SceneBasedLevelManager>() != nullptr, !prefabs);
        ASSERT_NE(chooser->Current(), nullptr);
        EXPECT_EQ(chooser->Current(),
                  prefabs ? static_cast<LevelManagerBase*>(chooser->PrefabBasedLevelManager())
                          : static_cast<LevelManagerBase*>(chooser->SceneBasedLevelManager()));
        // The chooser's handle to the manager it removed is gone too.
        EXPECT_EQ(prefabs ? static_cast<LevelManagerBase*>(chooser->SceneBasedLevelManager())
                          : static_cast<LevelManagerBase*>(chooser->PrefabBasedLevelManager()),
                  nullptr);
        DestroyImmediate(object);
    }
}

// Level scenes in the build list: index 0 stands for the game scene, 1..n are levels "scenes/level_k.json"
// whose root holds a Level with its horde and finish line.
class SceneBasedLevelManagerTest : public FlowFixture {
protected:
    // Level k gets build index k because the game scene takes index 0, while the saved level index
    // counts from 0: saved index 0 means Level_1 at build index 1. With withLevelComponent false,
    // each level scene holds only a bare object.
    void SetUpBuild(int levels, bool withLevelComponent = true) {
        std::vector<BuildScene> build;
        build.push_back({"Game", "scenes/game.json", nullptr});
        for (int k = 1; k <= levels; ++k) {
            const std::string name = "Level_" + std::to_string(k);
            // The name is captured by value because the callback runs when the scene loads, after
            // this loop's local string is gone.
            build.push_back(
                {name, "scenes/level_" + std::to_string(k) + ".json", [name, withLevelComponent](Scene&) {
                     if (withLevelComponent) {
                         MakeLevelTemplate(name)->Instantiate(nullptr);
                     } else {
                         GameObject::Create(name);
                     }
                 }});
        }
        SceneManager::SetBuildScenes(std::move(build));
        auto container = std::make_shared<ScenesContainer>();
        for (int k = 1; k <= levels; ++k)
            container->_allScenes.push_back("scenes/level_" + std::to_string(k) + ".json");
        // One path more than the build knows. With three levels the container lists four paths,
        // and the manager must still count three.
        container->_allScenes.push_back("scenes/not_in_build.json");
        containerRecord = container;

        engine->world().BeginBatch();
        GameObject* object = Make("LevelManager");
        manager = object->AddComponent<SceneBasedLevelManager>();
        manager->SetUp(containerRecord);
        auto* chooser = object->AddComponent<LevelManagerController>();
        chooser->SetBaseType(LevelManagerBaseType::Scenes);
        engine->world().EndBatch();
        manager->OnLevelLoaded.Subscribe([this] { ++loaded; });
        Frames(1);
    }
    // Returns a placeholder when no level is loaded, so a failed load shows up as a readable
    // mismatch instead of a null dereference.
    std::string LevelName() const {
        return manager->CurrentLevel() ? manager->CurrentLevel()->name() : "<none>";
    }

    // The same object the manager was set up with, which is why a test can switch on debug mode
    // after SetUpBuild and have the next LoadLevel follow it.
    std::shared_ptr<ScenesContainer> containerRecord;
    SceneBasedLevelManager* manager = nullptr;
    int loaded = 0;
};

TEST_F(SceneBasedLevelManagerTest, ScenesOutsideTheBuildAreLeftOutOfTheList) {
    SetUpBuild(3);
    EXPECT_EQ(manager->LevelCount(), 3);
    // Position 2 in the zero-based list is the third level, whose build index is 3 because of the
    // game scene at 0.
    EXPECT_EQ(manager->Scenes()[2].buildIndex, 3);
    EXPECT_EQ(manager->Scenes()[2].name, "Level_3");
    EXPECT_EQ(manager->RandomLevelNumber().count, 3);
}

TEST_F(SceneBasedLevelManagerTest, ASavedIndexPastTheEndWrapsToTheFirstLevelAndSavesIt) {
    // Index 7 with five levels goes back to 0; a remainder would give 7 % 5 = 2 and load Level_3
    // instead.
    PlayerPrefs::SetInt("CurrentLevelNumber", 7);
    SetUpBuild(5);
    std::vector<float> progress;
    SceneBasedLevelManager::OnSceneChangeProgressChanged.Subscribe([&](float p) { progress.push_back(p); });
    manager->LoadLevel();
    EXPECT_EQ(Statistics::CurrentLevelIndex(), 0);
    EXPECT_EQ(store->FlushCount(), 1) << "the wrap is saved through Statistics";
    EXPECT_EQ(loaded, 0) << "the scene loads over a few frames";
    Frames(3);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(LevelName(), "Level_1");
    ASSERT_FALSE(progress.empty());
    EXPECT_LT(progress.front(), 1.0f);
    EXPECT_EQ(progress.back(), 1.0f);
    const size_t samples = progress.size();
    Frames(3);
    EXPECT_EQ(progress.size(), samples) << "progress stops once the load is done";
}

TEST_F(SceneBasedLevelManagerTest, AWinAdvancesTheIndexAndTheNextLoadReplacesTheLevelScene) {
    SetUpBuild(2);
    std::vector<std::pair<float, int>> completed;
    manager->OnLevelCompleted.Subscribe([&](float p, int m) { completed.emplace_back(p, m); });
    manager->LoadLevel();
    Frames(4);
    ASSERT_EQ(LevelName(), "Level_1");
    Level* level = manager->CurrentLevel();
    Unit* unit = level->gameObject().transform().Find("Unit")->GetComponent<Unit>();
    // Calls the trigger's handler directly, so the win needs no collider and no physics step.
    level->gameObject()
        .transform()
        .Find("LevelEnd")
        ->GetComponent<LevelEndTrigger>()
        ->ObjectEntered(&unit->gameObject(), nullptr);
    // Outlasts the 0.1 s a level waits before it reports a win; the index is checked only after
    // that report.
    Seconds(0.2);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(Statistics::CurrentLevelIndex(), 1);

    manager->LoadLevel();
    Frames(4);
    EXPECT_EQ(LevelName(), "Level_2");
    // Build index 1 is Level_1 and 2 is Level_2, so together these checks show a replacement, not
    // a second scene loaded beside the first.
    EXPECT_EQ(SceneManager::GetSceneByBuildIndex(1), nullptr) << "the won level's scene was unloaded";
    EXPECT_NE(SceneManager::GetSceneByBuildIndex(2), nullptr);
    EXPECT_EQ(FindObjectsOfType<Level>().size(), 1u);
}

// The scene itself loads, but the manager finds no Level in it: it logs that the component is
// missing, does not raise OnLevelLoaded and leaves the current level null.
TEST_F(SceneBasedLevelManagerTest, AScenesWithoutALevelIsReported) {
    SetUpBuild(1, false);
    LogCapture log;
    manager->LoadLevel();
    Frames(4);
    EXPECT_TRUE(log.Contains("Не найден компонент Level на подгружаемой сцене."));
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(manager->CurrentLevel(), nullptr);
}

TEST_F(SceneBasedLevelManagerTest, DebugModePlaysTheDebugSceneWhateverTheIndex) {
    SetUpBuild(3);
    containerRecord->_isDebug = true;
    containerRecord->_debugSceneLevel = "scenes/level_2.json";
    // Index 0 would normally pick Level_1, so getting Level_2 proves that the debug path decided.
    PlayerPrefs::SetInt("CurrentLevelNumber", 0);
    manager->LoadLevel();
    Frames(4);
    EXPECT_EQ(LevelName(), "Level_2");
}

// The debug scene is played whatever the index says, but a win still advances the saved index from where it
// stood, not from the first level.
TEST_F(SceneBasedLevelManagerTest, ADebugWinAdvancesTheSavedIndexNotTheFirstLevels) {
    SetUpBuild(7);
    containerRecord->_isDebug = true;
    containerRecord->_debugSceneLevel = "scenes/level_2.json";
    // The expected result is 5 + 1 = 6. Counting on from the debug scene, at list position 1,
    // would give 2, and from the first level 1. Seven levels keep index 6 within the list.
    PlayerPrefs::SetInt("CurrentLevelNumber", 5);
    manager->LoadLevel();
    Frames(4);
    ASSERT_EQ(LevelName(), "Level_2");
    Level* level = manager->CurrentLevel();
    Unit* unit = level->gameObject().transform().Find("Unit")->GetComponent<Unit>();
    level->gameObject()
        .transform()
        .Find("LevelEnd")
        ->GetComponent<LevelEndTrigger>()
        ->ObjectEntered(&unit->gameObject(), nullptr);
    Seconds(0.2);
    EXPECT_EQ(Statistics::CurrentLevelIndex(), 6);
}

// Validate returns the text of a broken rule, or nullopt when the container is acceptable. The
// fields change one at a time, so each answer belongs to a single rule: no levels, then one level,
// then debug mode without its level.
TEST(LevelContainers, AnEmptyLevelListIsRefusedWhenTheContentLoads) {
    PrefabsContainer prefabs;
    EXPECT_EQ(PrefabsContainer::Validate(prefabs), "expected at least one level");
    prefabs.levels.push_back(MakeLevelTemplate("Level_1"));
    EXPECT_EQ(PrefabsContainer::Validate(prefabs), std::nullopt);
    prefabs.isDebug = true;
    EXPECT_EQ(PrefabsContainer::Validate(prefabs), "expected a debugLevel when isDebug is set");

    ScenesContainer scenes;
    EXPECT_EQ(ScenesContainer::Validate(scenes), "expected at least one level");
    scenes._allScenes.push_back("scenes/level_1.json");
    EXPECT_EQ(ScenesContainer::Validate(scenes), std::nullopt);
}

}  // namespace
}  // namespace horde::testing
