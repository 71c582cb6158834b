#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchScreen.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ContentTypes.h"
#include "game/flow/Level.h"
#include "game/horde/Infested.h"
#include "game/horde/InfestedPool.h"
#include "game/horde/Unit.h"
#include "game/ui/LosingWindow.h"
#include "game/ui/SceneUI.h"
#include "game/ui/VictoryWindow.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

// The shipped game, loaded from content/ as the program loads it, on its first level. The squad is handed to
// the unit by hand (the merge board's start does it in the game).
class HordeRunTest : public EngineFixture {
protected:
    HordeRunTest() {
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        RegisterAllContentTypes(ContentRegistry::Instance());
        const auto error = ContentLoader::LoadAll(HORDE_DEFAULT_CONTENT_DIR, content);
        EXPECT_FALSE(error) << error->Line();
        content.ApplyBuildSettings();
        SceneManager::LoadScene(0);
        Frames(4);  // loader scene, the game scene in its place, the level's first update
        level = FindObjectOfType<Level>();
        unit = FindObjectOfType<Unit>();
        pool = FindObjectOfType<InfestedPool>();
    }

    // `count` Weak infested from the level's pool, standing around the anchor, handed to the unit.
    std::vector<Infested*> HandOverSquad(int count) {
        std::vector<Infested*> squad;
        for (int i = 0; i < count; ++i) {
            Infested* infested = pool->Take(InfestedType::Weak);
            infested->SetByMerge(unit->transform().position() + Vec3(i % 3 - 1, 0, -1 - i / 3), false);
            squad.push_back(infested);
        }
        unit->AddSquad(squad);
        return squad;
    }

    SceneUI* ui() const { return FindObjectOfType<SceneUI>(); }

    ContentDatabase content;
    Level* level = nullptr;
    Unit* unit = nullptr;
    InfestedPool* pool = nullptr;
};

TEST_F(HordeRunTest, ASquadSteeredUpTheScreenReachesTheEndAndWins) {
    ASSERT_TRUE(level && unit && pool);
    LogCapture log;
    HandOverSquad(5);
    EXPECT_EQ(unit->MemberCount(), 5u);
    EXPECT_EQ(unit->SlotsTaken(), 5u);

    // The finger goes down in the lower half and slides up: world +z, towards the end trigger.
    TouchScreen& screen = engine->Service<TouchScreen>();
    screen.Press(0, Vec2(540, 400));
    Frames(1);
    screen.MoveTo(0, Vec2(540, 600));
    const float startZ = unit->transform().position().z;
    for (int second = 0; second < 30 && !level->HasEnded(); ++second) Seconds(1);
    screen.Release(0);
    Seconds(0.5);

    EXPECT_GT(unit->transform().position().z, startZ + 50);
    ASSERT_TRUE(level->HasEnded());
    EXPECT_TRUE(level->HasWon());
    EXPECT_GE(unit->MemberCount(), 5u) << "the first level's road costs a squad of five no member";
    EXPECT_TRUE(log.ContainsPrefix("Analytics - LevelWin: currentLevel: 1 "));
    ASSERT_NE(ui(), nullptr);
    EXPECT_TRUE(ui()->VictoryWindow()->IsShown());
}

TEST_F(HordeRunTest, AKilledHordeLosesTheLevelAfterTheGraceTime) {
    ASSERT_TRUE(level && unit && pool);
    LogCapture log;
    // The merge board holds its own squad out of the pool; the three handed over come on top.
    const size_t freeBefore = pool->Pool(InfestedType::Weak)->FreeCount();
    std::vector<Infested*> squad = HandOverSquad(3);
    Seconds(0.5);
    for (Infested* infested : squad) infested->TakeLethalDamage();
    Seconds(1.0);
    EXPECT_EQ(unit->MemberCount(), 0u);
    EXPECT_FALSE(level->HasEnded()) << "the loss waits 1.5 s for a new infested";
    Seconds(1.5);
    ASSERT_TRUE(level->HasEnded());
    EXPECT_FALSE(level->HasWon());
    Seconds(1.0);
    EXPECT_TRUE(log.ContainsPrefix("Analytics - LevelFailed: currentLevel: 1 "));
    ASSERT_NE(ui(), nullptr);
    EXPECT_TRUE(ui()->LosingWindow()->IsShown());
    // The dead went back to their pool.
    EXPECT_EQ(pool->Pool(InfestedType::Weak)->FreeCount(), freeBefore);
}

}  // namespace
}  // namespace horde::testing
