/*
 * Builds a playable game scene in code, without content files, and hands tests the pointers to
 * drive it. MakeContainer wraps level templates from MakeLevelTemplate, BuildGameScene wires the
 * container into the managers, windows and controller, and the resulting GameScene can win, lose
 * or clear the current level by raising the events that play would raise. The names of the
 * template's children are shared knowledge: the accessors of GameScene look them up. FlowFixture
 * has to come first, since the scene needs a running engine and the preferences need a store.
 * Frames must pass after building before the first level is under way.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/flow/Level.h"
#include "game/flow/LevelEndTrigger.h"
#include "game/flow/LevelManagerController.h"
#include "game/flow/MainController.h"
#include "game/flow/PrefabBasedLevelHolder.h"
#include "game/flow/PrefabBasedLevelManager.h"
#include "game/flow/PrefabsContainer.h"
#include "game/horde/TouchInput.h"
#include "game/horde/Unit.h"
#include "game/opposition/Enemy.h"
#include "game/services/MyAdsManager.h"
#include "game/services/MyAnalyticsManager.h"
#include "game/services/RateUsManager.h"
#include "game/ui/GameWindow.h"
#include "game/ui/LosingWindow.h"
#include "game/ui/MyButton.h"
#include "game/ui/SceneUI.h"
#include "game/ui/VictoryWindow.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {

// A level template built in code: the Level at the root, the horde's anchor (a Unit, plus the level's
// TouchInput) at the origin, the end trigger `length` world units ahead along +Z, and one enemy per entry of
// `enemyMoney`, worth that much when killed.
inline std::shared_ptr<Prefab> MakeLevelTemplate(const std::string& name, float length = 100.0f,
                                                 std::vector<int> enemyMoney = {}) {
    // The builder captures its arguments by value, so it stays valid after this function has
    // returned and gives the same level for every copy.
    return Prefab::FromBuilder(name, [length, enemyMoney](GameObject& root) {
        // GameScene::CurrentUnit finds this child by the name Unit, and CurrentEnd finds the
        // trigger by LevelEnd; renaming one side alone breaks the lookups.
        GameObject* anchor = GameObject::Create("Unit", &root.transform());
        Unit* unit = anchor->AddComponent<Unit>();
        anchor->AddComponent<TouchInput>();
        GameObject* end = GameObject::Create("LevelEnd", &root.transform());
        end->transform().SetLocalPosition(Vec3(0, 0, length));
        LevelEndTrigger* trigger = end->AddComponent<LevelEndTrigger>();
        for (int money : enemyMoney) {
            // Enemies are direct children of the root because KillAll looks just one level deep.
            Enemy* enemy = GameObject::Create("Enemy", &root.transform())->AddComponent<Enemy>();
            enemy->SetMoneyForEnemyElimination(money);
        }
        // The Level comes last, when the unit and the trigger it refers to exist.
        root.AddComponent<Level>()->SetReferences(unit, trigger);
    });
}

// Each name becomes one level, in the order given, 100 units long and with the same enemies. That
// length makes a horde position of z = 40 equal a progress of 0.4.
inline std::shared_ptr<const PrefabsContainer> MakeContainer(const std::vector<std::string>& names,
                                                             std::vector<int> enemyMoney = {}) {
    auto container = std::make_shared<PrefabsContainer>();
    for (const std::string& name : names)
        container->levels.push_back(MakeLevelTemplate(name, 100.0f, enemyMoney));
    return container;
}

// The game scene, built in code as the shipped scene holds it: the controller, the level manager chooser with
// the template-based manager, the level holder, the scene interface with its three windows and their buttons,
// and the two façades.
struct GameScene {
    // The pointers own nothing; the components belong to objects in the engine's world, so after
    // an engine restart the scene has to be built again.
    MainController* controller = nullptr;
    LevelManagerController* chooser = nullptr;
    PrefabBasedLevelManager* manager = nullptr;
    PrefabBasedLevelHolder* holder = nullptr;
    SceneUI* ui = nullptr;
    GameWindow* gameWindow = nullptr;
    VictoryWindow* victoryWindow = nullptr;
    LosingWindow* losingWindow = nullptr;
    MyButton* tapToPlay = nullptr;
    MyButton* restart = nullptr;
    MyButton* settings = nullptr;
    MyButton* continueButton = nullptr;
    MyButton* loseRestart = nullptr;
    MyAdsManager* ads = nullptr;
    RateUsManager* rateUs = nullptr;

    // Asked of the manager on each call and not stored, because a win or a restart replaces the
    // level object.
    Level* CurrentLevel() const { return manager->CurrentLevel(); }
    // Needs a current level: the result of CurrentLevel is used without a null test, and the same
    // holds for CurrentEnd, Win, Lose and KillAll.
    Unit* CurrentUnit() const {
        return CurrentLevel()->gameObject().transform().Find("Unit")->GetComponent<Unit>();
    }
    LevelEndTrigger* CurrentEnd() const {
        return CurrentLevel()->gameObject().transform().Find("LevelEnd")->GetComponent<LevelEndTrigger>();
    }
    // The horde reaches the finish line.
    void Win() const { CurrentEnd()->ObjectEntered(&CurrentUnit()->gameObject(), nullptr); }
    // The horde has lost its last infested.
    void Lose() const { CurrentUnit()->OnAllInfestedsKilled.Raise(); }
    // The horde kills every enemy of the current level.
    void KillAll() const {
        const Transform& root = CurrentLevel()->gameObject().transform();
        // Children without an Enemy, such as the unit and the end trigger, are passed over. The
        // kill event is raised directly, without dealing damage first.
        for (size_t i = 0; i < root.childCount(); ++i)
            if (Enemy* enemy = root.GetChild(i)->gameObject().GetComponent<Enemy>())
                enemy->OnLooseAllHp.Raise(enemy);
    }
};

inline GameScene BuildGameScene(std::shared_ptr<const PrefabsContainer> container, bool randomizer = false,
                                int loopFrom = 0) {
    GameScene s;
    World& world = Engine::Current().world();
    // The whole scene is created and wired inside one batch, so the references are in place by the
    // time the batch ends.
    world.BeginBatch();
    auto button = [](const char* name) { return GameObject::Create(name)->AddComponent<MyButton>(); };
    s.tapToPlay = button("TapToPlay");
    s.restart = button("Restart");
    s.settings = button("Settings");
    s.continueButton = button("Continue");
    s.loseRestart = button("LoseRestart");

    s.gameWindow = GameObject::Create("GameWindow")->AddComponent<GameWindow>();
    s.gameWindow->SetButtons(s.tapToPlay, s.restart, s.settings);
    s.victoryWindow = GameObject::Create("VictoryWindow")->AddComponent<VictoryWindow>();
    s.victoryWindow->SetContinueButton(s.continueButton);
    s.losingWindow = GameObject::Create("LosingWindow")->AddComponent<LosingWindow>();
    s.losingWindow->SetRestartButton(s.loseRestart);
    s.ui = GameObject::Create("SceneUI")->AddComponent<SceneUI>();
    s.ui->SetWindows(s.gameWindow, s.victoryWindow, s.losingWindow);

    s.holder = GameObject::Create("Levels")->AddComponent<PrefabBasedLevelHolder>();
    // The manager and the chooser share this object, and the chooser is given no reference to the
    // manager here.
    GameObject* managers = GameObject::Create("LevelManager");
    s.manager = managers->AddComponent<PrefabBasedLevelManager>();
    // The container is moved away and must not be used below this line.
    s.manager->SetUp(s.holder, std::move(container));
    s.manager->SetLevelRandomizerAfterAllLevelsCompleted(randomizer);
    s.manager->SetLoopFromLevelIndex(loopFrom);
    s.chooser = managers->AddComponent<LevelManagerController>();

    s.ads = GameObject::Create("Ads")->AddComponent<MyAdsManager>();
    GameObject::Create("Analytics")->AddComponent<MyAnalyticsManager>();
    s.rateUs = GameObject::Create("RateUs")->AddComponent<RateUsManager>();

    // Built last because it takes the finished interface and the chooser.
    s.controller = GameObject::Create("MainController")->AddComponent<MainController>();
    s.controller->SetReferences(s.ui, s.chooser);
    world.EndBatch();
    return s;
}

// A fresh engine and a fresh in-memory preference store per test.
class FlowFixture : public EngineFixture {
protected:
    FlowFixture() {
        auto fresh = std::make_unique<MemoryPrefsStore>();
        // The raw pointer is taken before the move, which leaves the unique_ptr empty.
        store = fresh.get();
        PlayerPrefs::Use(std::move(fresh));
    }
    // Not owned: PlayerPrefs holds the store. A test that calls PlayerPrefs::Use again must update
    // this pointer or stop reading through it.
    MemoryPrefsStore* store;
};

}  // namespace horde::testing
