#include "app/DevTools.h"

#include <gtest/gtest.h>

#include <memory>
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
#include "game/common/Statistics.h"
#include "game/flow/Level.h"
#include "game/horde/Unit.h"
#include "game/services/RateUsManager.h"
#include "game/services/RateUsPopUp.h"
#include "game/ui/GameWindow.h"
#include "game/ui/LosingWindow.h"
#include "game/ui/SceneUI.h"
#include "game/ui/VictoryWindow.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

// The shipped game scene, past the policies, on the level of the given index; the panel's buttons are
// pressed through DevTools as the panel presses them.
class DevToolsTest : public EngineFixture {
protected:
    DevToolsTest() {
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        RegisterAllContentTypes(ContentRegistry::Instance());
    }

    void PlayGame(int levelIndex) {
        const auto error = ContentLoader::LoadAll(HORDE_DEFAULT_CONTENT_DIR, database);
        ASSERT_FALSE(error) << error->Line();
        PlayerPrefs::SetInt("PrivacyPolicyAccepted", 1);
        PlayerPrefs::SetInt("TermOfServiceAccepted", 1);
        Statistics::SetCurrentLevelIndex(levelIndex);
        database.ApplyBuildSettings();
        SceneManager::LoadScene(0);
        Frames(4);
        ui = FindObjectOfType<SceneUI>();
        ASSERT_TRUE(ui && ui->GameWindow() && ui->VictoryWindow() && ui->LosingWindow());
    }

    void Tap(const std::array<float, 2>& at) {
        TouchScreen& screen = engine->Service<TouchScreen>();
        screen.Press(0, Vec2(at[0], at[1]));
        Frames(1);
        screen.Release(0);
        Frames(3);
    }

    static Level* OnlyLevel() {
        std::vector<Level*> levels = FindObjectsOfType<Level>();
        return levels.size() == 1 ? levels[0] : nullptr;
    }

    ContentDatabase database;
    SceneUI* ui = nullptr;
};

// Hiding the windows must take their buttons out of play too, not only out of sight.
TEST_F(DevToolsTest, HiddenWindowsTakeNoTouchAndShownAgainTheyDo) {
    PlayGame(1);
    Seconds(1.0);  // the game window takes input once it has faded in
    const auto restart = ResolveTarget(ScriptTarget{ScriptTarget::Kind::Button, "restart"});
    ASSERT_TRUE(restart);
    Level* level = OnlyLevel();
    ASSERT_NE(level, nullptr);

    DevTools::SetWindowsHidden(true);
    Frames(1);
    EXPECT_FALSE(ResolveTarget(ScriptTarget{ScriptTarget::Kind::Button, "restart"})) << "still on screen";
    Tap(*restart);
    EXPECT_EQ(OnlyLevel(), level) << "a hidden restart button restarted the level";

    DevTools::SetWindowsHidden(false);
    Frames(1);
    Tap(*restart);
    Level* restarted = OnlyLevel();
    ASSERT_NE(restarted, nullptr);
    EXPECT_NE(restarted, level) << "shown again, the restart button takes the tap";
}

// The level picker loads over whatever the last attempt left up; the screen must end as a fresh load shows
// it: the game window, and no result window or rate-us pop-up.
TEST_F(DevToolsTest, ThePickedLevelLoadsAsAFreshLoadWouldShowIt) {
    enum class Before { Lost, Won, RateUsPopUp };
    for (Before before : {Before::Lost, Before::Won, Before::RateUsPopUp}) {
        SCOPED_TRACE(static_cast<int>(before));
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        database = ContentDatabase();
        PlayGame(1);
        if (HasFatalFailure()) return;
        Level* level = OnlyLevel();
        ASSERT_NE(level, nullptr);
        switch (before) {
            case Before::Lost:
                level->transform().Find("Unit")->GetComponent<Unit>()->OnAllInfestedsKilled.Raise();
                Seconds(1.0);
                ASSERT_TRUE(ui->LosingWindow()->IsShown());
                break;
            case Before::Won:
                level->transform().Find("Unit")->SetPosition(level->transform().Find("LevelEnd")->position());
                Seconds(0.3);
                ASSERT_TRUE(ui->VictoryWindow()->IsShown());
                // Continue pressed just before the pick: its delayed load must not follow the picked one.
                ui->VictoryWindow()->ContinueButton()->ClickButton();
                break;
            case Before::RateUsPopUp:
                ASSERT_NE(RateUsManager::Instance(), nullptr);
                RateUsManager::Instance()->Display();
                ASSERT_NE(RateUsManager::Instance()->CurrentPopUp(), nullptr);
                break;
        }

        DevTools::PickLevel(3);
        Frames(2);
        Level* picked = OnlyLevel();
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(picked->name(), "Level_4");
        Seconds(1.0);
        EXPECT_EQ(OnlyLevel(), picked) << "loaded a second time";
        EXPECT_EQ(Statistics::CurrentLevelIndex(), 3);
        EXPECT_TRUE(ui->GameWindow()->IsShown());
        EXPECT_FALSE(ui->VictoryWindow()->IsShown());
        EXPECT_FALSE(ui->LosingWindow()->IsShown());
        EXPECT_FALSE(ui->LosingWindow()->IsCanvasEnabled());
        EXPECT_TRUE(FindObjectsOfType<RateUsPopUp>().empty()) << "the rate-us pop-up stayed up";
    }
}

}  // namespace
}  // namespace horde::testing
