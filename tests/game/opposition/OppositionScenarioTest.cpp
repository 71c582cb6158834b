/*
 * Plays one whole level without a player and checks what came of it. The fixture makes a temporary
 * copy of the content for each test, and Run boots the engine from it, hands a squad to the unit,
 * holds a drag on the touch screen and samples the world every half second until the level ends or
 * 40 seconds have passed. What it sees goes into a RunReport of plain values, which stays usable
 * after the next Run has restarted the engine. Engine, preferences and content database are new in
 * each Run, so two traces can be compared as text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Snapshot.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchScreen.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ContentTypes.h"
#include "game/common/ResourceHandler.h"
#include "game/flow/Level.h"
#include "game/horde/Infested.h"
#include "game/horde/InfestedPool.h"
#include "game/horde/Unit.h"
#include "game/opposition/Civilian.h"
#include "game/opposition/Enemy.h"
#include "game/opposition/EnemyGun.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

namespace fs = std::filesystem;

// What one run saw.
struct RunReport {
    std::string trace;  // a line per half second: members, money, each human's state and hit points
    size_t startMembers = 0;
    size_t mostMembers = 0;
    int shotsFired = 0;
    bool hordeHurt = false;
    int civiliansTurned = 0;
    int moneyGained = 0;
    int moneyBefore = 0;
    int moneySaved = 0;
    bool ended = false;
    bool won = false;
};

// The shipped game on the test level tests/game/opposition/content/levels/Level_OppositionTest.json, added to
// a copy of content/ that plays it as the debug level. Five Weak infested are handed to the unit and steered
// straight up the road, past two civilians, into the fire of a police officer.
class OppositionScenarioTest : public EngineFixture {
protected:
    OppositionScenarioTest() {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Tests in one process share the path, so anything left there is removed before the copy,
        // which would fail on files that already exist.
        dir = fs::path(::testing::TempDir()) / ("horde_opposition_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::copy(HORDE_DEFAULT_CONTENT_DIR, dir, fs::copy_options::recursive);
        // The test level lives beside this file, out of the shipped levels.
        fs::copy_file(fs::path(__FILE__).parent_path() / "content" / "levels" / "Level_OppositionTest.json",
                      dir / "levels" / "Level_OppositionTest.json");
        // Replaces the copied settings. The stream is a temporary that closes at the end of the
        // statement, so the file is complete before Run reads it.
        std::ofstream(dir / "settings" / "PrefabsContainer.json", std::ios::trunc)
            << R"({"type": "PrefabsContainer", "isDebug": true, "debugLevel": "Level_OppositionTest",
                   "levels": ["Level_1"]})";
        RegisterAllContentTypes(ContentRegistry::Instance());
    }
    ~OppositionScenarioTest() override {
        // With an error code a failed removal is ignored; the throwing form would end the process
        // from inside a destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Checks with EXPECT and returns early, because the fatal ASSERT macros work only in functions
    // that return void. After a failed setup the caller gets a report of defaults.
    RunReport Run() {
        RunReport report;
        RestartEngine();
        auto store = std::make_unique<MemoryPrefsStore>();
        // Kept before ownership moves to PlayerPrefs, so the saved money can be read from the
        // store itself at the end.
        PrefsStore* prefs = store.get();
        PlayerPrefs::Use(std::move(store));
        ContentDatabase content;
        const auto error = ContentLoader::LoadAll(dir.string(), content);
        // The message is evaluated only when the check fails, so the error is dereferenced only if
        // there is one.
        EXPECT_FALSE(error) << error->Line();
        if (error) return report;
        content.ApplyBuildSettings();
        SceneManager::LoadScene(0);
        Frames(4);
        Level* level = FindObjectOfType<Level>();
        Unit* unit = FindObjectOfType<Unit>();
        auto* pool = FindObjectOfType<InfestedPool>();
        EXPECT_TRUE(level && unit && pool);
        if (!level || !unit || !pool) return report;
        EXPECT_EQ(level->name(), "Level_OppositionTest");
        const std::vector<Enemy*> humans = FindObjectsOfType<Enemy>();
        EXPECT_EQ(humans.size(), 3u);
        // Humans can be destroyed during the run. A Ref then tests false, where the raw pointers
        // in `humans` would dangle.
        std::vector<Ref<Enemy>> refs(humans.begin(), humans.end());
        // The snapshot lists the level's own humans.
        const nlohmann::json snapshot = nlohmann::json::parse(BuildSnapshot(0));
        std::vector<std::string> kinds;
        for (const auto& human : snapshot["humans"]) kinds.push_back(human["kind"]);
        EXPECT_EQ(kinds, (std::vector<std::string>{"civilian", "civilian", "police"}));
        if (!snapshot["humans"].empty()) {
            EXPECT_EQ(snapshot["humans"][2]["hp"], 3);
            EXPECT_EQ(snapshot["humans"][2]["state"], "StayIdle");
            EXPECT_EQ(snapshot["humans"][0]["name"], "Civilian_Left");
        }
        // Recorded while all of them exist, since a destroyed human can no longer be cast. The
        // indexes match those of `refs`.
        std::vector<bool> civilian;
        for (Enemy* human : humans) civilian.push_back(dynamic_cast<Civilian*>(human) != nullptr);
        Ref<EnemyGun> gun = FindObjectOfType<EnemyGun>();

        std::vector<Infested*> squad;
        for (int i = 0; i < 5; ++i) {
            Infested* infested = pool->Take(InfestedType::Weak);
            // Sets rows of three in front of the unit: i = 0 to 2 get x = -1, 0, 1 at z = -1, and
            // i = 3 and 4 get x = -1, 0 at z = -2.
            infested->SetByMerge(unit->transform().position() + Vec3(i % 3 - 1, 0, -1 - i / 3), false);
            squad.push_back(infested);
        }
        unit->AddSquad(squad);
        report.startMembers = unit->MemberCount();
        const int moneyBefore = ResourceHandler::GetResourceCount(Enums::ResourceType::Money);
        report.moneyBefore = moneyBefore;

        TouchScreen& screen = engine->Service<TouchScreen>();
        screen.Press(0, Vec2(540, 400));
        // One frame between press and move lets the touch begin at its first point, so that the
        // move counts as a drag. Only y changes, which steers straight ahead.
        Frames(1);
        screen.MoveTo(0, Vec2(540, 600));
        std::ostringstream trace;
        // Eighty half seconds cap the run at 40 seconds, so a level that never ends shows up as
        // ended == false and not as a hang.
        for (int step = 0; step < 80 && !level->HasEnded(); ++step) {
            Seconds(0.5);
            report.mostMembers = std::max(report.mostMembers, unit->MemberCount());
            for (const Ref<Infested>& member : unit->Members())
                if (member && member->CurrentHitPoints() < member->MaxHitPoints()) report.hordeHurt = true;
            trace << unit->MemberCount() << " "
                  << ResourceHandler::GetResourceCount(Enums::ResourceType::Money);
            // A destroyed human is written as gone:0, so every line keeps the same columns.
            for (const Ref<Enemy>& human : refs)
                trace << " " << (human ? human->CurrentStateName() : "gone") << ":"
                      << (human ? human->HitPoints() : 0);
            trace << "\n";
            // Once the gun is gone the last count read from it stays in the report.
            if (gun) report.shotsFired = gun->ShotsFired();
        }
        screen.Release(0);
        Seconds(0.5);
        // A human is destroyed 1.5 s after its death.
        for (size_t i = 0; i < refs.size(); ++i)
            if (civilian[i] && (!refs[i] || refs[i]->IsDead())) ++report.civiliansTurned;
        report.trace = trace.str();
        report.moneyGained = ResourceHandler::GetResourceCount(Enums::ResourceType::Money) - moneyBefore;
        // Read from the store and not through the game; -1 means that nothing was saved under this
        // key.
        report.moneySaved = prefs->GetInt("DataValue Money").value_or(-1);
        report.ended = level->HasEnded();
        report.won = level->HasWon();
        return report;
    }

    fs::path dir;
};

TEST_F(OppositionScenarioTest, TheHordeTakesFireTurnsTheCiviliansAndEndsTheSameWayEveryTime) {
    const RunReport first = Run();
    EXPECT_EQ(first.startMembers, 5u);
    EXPECT_GT(first.shotsFired, 0) << "the police officer opened fire";
    EXPECT_TRUE(first.hordeHurt) << "and hit the horde";
    EXPECT_GE(first.civiliansTurned, 2);
    EXPECT_GT(first.mostMembers, first.startMembers) << "the turned civilians joined the horde";
    // Two civilians at 5 each make 10. It is a lower bound because killing the officer would pay
    // as well.
    EXPECT_GE(first.moneyGained, 10) << "each civilian pays 5";
    EXPECT_GE(first.moneySaved, first.moneyBefore + 10) << "paid money is saved at once";
    EXPECT_TRUE(first.ended) << "won at the end trigger or lost to the police";

    const RunReport second = Run();
    // Members, money, states and hit points at every sample must all agree, so a single differing
    // half second fails.
    EXPECT_EQ(second.trace, first.trace) << "the same seed, the same run";
    EXPECT_EQ(second.won, first.won);
}

// Content says which pose each animation name shows. A name the figures play without one (a trigger renamed
// in code only) would leave them standing idle in it; the animator logs it, and no shipped figure may.
TEST_F(OppositionScenarioTest, EveryAnimationTheFiguresPlayHasItsPoseInContent) {
    // Has to exist before Run so that it catches what is logged from loading onwards.
    LogCapture log;
    const RunReport report = Run();
    // Without a death in the run, the search below could pass merely because few animations were
    // played.
    ASSERT_GE(report.civiliansTurned, 1) << "the run should have shown deaths, stand-ups and attacks";
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("no pose for"), std::string::npos) << line;
}

}  // namespace
}  // namespace horde::testing
