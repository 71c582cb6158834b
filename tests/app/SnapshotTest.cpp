/*
 * Plays the shipped game scene and checks that the JSON snapshot agrees with the live objects
 * behind it. A test calls PlayGame to load the content and find the Level, and PressStart where it
 * needs the run rather than the merge phase. It then steps frames and compares a new snapshot with
 * the game's own state. A snapshot is a copy, so it has to be taken again after the game moves on.
 */
#include "app/Snapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/BoardTargets.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/TouchScreen.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ContentTypes.h"
#include "game/common/ResourceHandler.h"
#include "game/common/Statistics.h"
#include "game/flow/Level.h"
#include "game/horde/Infested.h"
#include "game/horde/Unit.h"
#include "game/opposition/Enemy.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

using nlohmann::json;

// The shipped game scene, past the policies, read through the state snapshot as scripts read it.
class SnapshotTest : public EngineFixture {
protected:
    // The in-memory store keeps the preferences a test sets out of the saved ones.
    SnapshotTest() {
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        RegisterAllContentTypes(ContentRegistry::Instance());
    }

    // Fatal assertions need a function that returns void, so the level is handed over through the
    // member. Preferences, level index and build settings are set before LoadScene so that the
    // scene starts with them in place.
    void PlayGame(int levelIndex) {
        const auto error = ContentLoader::LoadAll(HORDE_DEFAULT_CONTENT_DIR, database);
        ASSERT_FALSE(error) << error->Line();
        PlayerPrefs::SetInt("PrivacyPolicyAccepted", 1);
        PlayerPrefs::SetInt("TermOfServiceAccepted", 1);
        Statistics::SetCurrentLevelIndex(levelIndex);
        database.ApplyBuildSettings();
        SceneManager::LoadScene(0);
        Frames(4);
        level = FindObjectOfType<Level>();
        ASSERT_NE(level, nullptr);
    }

    // The press is held over one frame so that the game can see it before the release; the second
    // that follows lets the run begin.
    void PressStart() {
        const auto start = ResolveTarget(ScriptTarget{ScriptTarget::Kind::Button, "start"});
        ASSERT_TRUE(start);
        TouchScreen& screen = engine->Service<TouchScreen>();
        screen.Press(0, Vec2((*start)[0], (*start)[1]));
        Frames(1);
        screen.Release(0);
        Seconds(1.0);
    }

    static json Snapshot() { return json::parse(BuildSnapshot(0)); }

    // Gives the first human with this name, or nullptr if there is none. The pointer reaches into
    // the snapshot passed in, so that snapshot must outlive it.
    static const json* HumanNamed(const json& snapshot, const std::string& name) {
        for (const json& human : snapshot["humans"])
            if (human["name"] == name) return &human;
        return nullptr;
    }

    ContentDatabase database;
    Level* level = nullptr;
};

// A human that died is destroyed 1.5 s later; until then a script must still see it, with its state.
TEST_F(SnapshotTest, ADyingHumanIsListedWithItsStateUntilItIsGone) {
    PlayGame(1);
    PressStart();
    Unit* unit = level->transform().Find("Unit")->GetComponent<Unit>();
    ASSERT_GT(unit->MemberCount(), 0u);
    std::vector<Enemy*> humans;
    level->gameObject().GetComponentsInChildren<Enemy>(humans);
    ASSERT_FALSE(humans.empty());
    // The Ref turns false once the human is destroyed. The name is copied because it is still
    // needed after that.
    Ref<Enemy> human(humans[0]);
    const std::string name = human->name();
    // One call may not use up the hit points. The bound of 100 keeps the loop finite, and the
    // assertion below then reports a human that survived.
    for (int i = 0; human->HitPoints() > 0 && i < 100; ++i) human->TryInfestMe(*unit->Members()[0].Get());
    ASSERT_LE(human->HitPoints(), 0);

    bool sawDeadListed = false;
    for (int frame = 0; frame < 600 && human; ++frame) {
        Frames(1);
        // The frame just run may have removed the body, leaving no live state to compare with.
        if (!human) break;
        const json snapshot = Snapshot();
        const json* listed = HumanNamed(snapshot, name);
        ASSERT_NE(listed, nullptr) << "frame " << frame << ": a human still in the level is missing, state "
                                   << human->CurrentStateName();
        EXPECT_EQ((*listed)["state"], human->CurrentStateName());
        EXPECT_EQ((*listed)["hp"], human->HitPoints());
        // Only a frame in which the human was found in the snapshot gets this far.
        if (human->gameObject().IsMarkedForDestroy()) sawDeadListed = true;
    }
    EXPECT_TRUE(sawDeadListed) << "the human never reached its death";
    EXPECT_FALSE(human) << "the body was never removed";
    EXPECT_EQ(HumanNamed(Snapshot(), name), nullptr) << "listed after it was gone";
}

// What the counter shows lags the store while coins fly in; the snapshot gives both.
TEST_F(SnapshotTest, TheMoneyCounterFigureIsTheOneTheCounterShows) {
    PlayGame(1);
    Seconds(1.0);
    const int before = ResourceHandler::GetResourceCount(Enums::ResourceType::Money);
    EXPECT_EQ(Snapshot()["windows"]["money_counter"], before);
    // If the store held 50 before, the next snapshot gives money as 150 and the counter as 50; two
    // seconds later the counter reads 150 too.
    ResourceHandler::AddResource(Enums::ResourceType::Money, 100, false);
    Frames(2);
    json flying = Snapshot();
    EXPECT_EQ(flying["money"], before + 100);
    EXPECT_EQ(flying["windows"]["money_counter"], before) << "no coin has landed yet";
    Seconds(2.0);
    EXPECT_EQ(Snapshot()["windows"]["money_counter"], before + 100);
}

// The joystick pad is drawn only while a finger steers the run, never during the merge phase.
TEST_F(SnapshotTest, TheJoystickIsReportedDrawnOnlyWhileTheRunIsSteered) {
    PlayGame(1);
    TouchScreen& screen = engine->Service<TouchScreen>();
    auto joystick = [] { return Snapshot()["unit"]["joystick_visible"].get<bool>(); };
    EXPECT_FALSE(joystick());
    screen.Press(0, Vec2(540, 300));
    Frames(2);
    EXPECT_FALSE(joystick()) << "a touch on the merge board shows no pad";
    // PressStart also uses finger 0, so this touch has to end first.
    screen.Release(0);
    Frames(2);

    PressStart();
    screen.Press(0, Vec2(540, 600));
    Frames(2);
    screen.MoveTo(0, Vec2(600, 700));
    Frames(2);
    EXPECT_TRUE(joystick()) << "steering the run shows the pad";
    screen.Release(0);
    Frames(2);
    EXPECT_FALSE(joystick());
}

}  // namespace
}  // namespace horde::testing
