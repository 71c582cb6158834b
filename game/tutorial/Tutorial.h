#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/common/DataValueSavable.h"
#include "game/merge/TutorialBase.h"
#include "game/tutorial/Arrow.h"
#include "game/tutorial/Hand.h"
#include "game/tutorial/InfestedHand.h"
#include "game/tutorial/SteerHand.h"
#include "game/tutorial/WorldArrow.h"

namespace horde {

class BushesToHide;
class Enemy;
class InfestedLocator;
class MergeManager;
class TouchInput;

// The guided first level: buy, drag the bought infested onto the one in cell 0, buy again, start, then
// attack the humans ahead and reach the first bushes. Each step runs once, from its own event, and
// unsubscribes itself. Once the player has started the level the tutorial is done for good ("TutorialState"
// is saved) and does nothing in later levels. While it is not done the merge board charges the tutorial price
// and puts bought infested into cell 2.
//
// The sequence assumes the first-play board: one Weak in cell 0 and cell 2 empty. A squad restored from an
// interrupted tutorial that differs from it (after a merge, say, an Average in cell 0 that a bought Weak
// cannot merge with) would leave the player waiting at the drag step for ever, so the merge lessons are
// skipped and the tutorial goes on as after the second purchase: every cell, the buy button's usual rule and
// the start button, with the start hand shown.
//
// The run that the start begins shows the steer hand until the player first steers. A player who leaves the
// first level before steering (a restart) sees it again on the next run of this session; the saved step is
// the start alone, so a new session, where the tutorial is done, shows it no more.
class Tutorial : public TutorialBase {
    HORDE_COMPONENT(Tutorial)
public:
    static constexpr float kSensorRadius = 1.5f;  // world units, of the three designated humans' sensors
    static constexpr int kFirstGrant = 100;       // money topped up to at set-up
    static constexpr int kSecondGrant = 150;      // money topped up to after the merge
    static constexpr int kBoughtCell = 2;         // where the tutorial's purchases land
    static constexpr int kMergeCell = 0;          // where the starting infested stands

    static void Describe(Fields<Tutorial>& f);

    // After the merge board's, so that the start button the board makes usable in its first update is
    // switched off again by step 0.
    int ExecutionOrder() const override { return 100; }

    void Start() override;
    void OnDisable() override;

    // Tops the money up to at least `amount` (saved); never takes any away.
    static void AddMoney(int amount);

    // The steps, each subscribed to one event.
    void ShowArrowOnInfested();
    void ShowMergeArrow();
    void ShowBuyInfestedHand();
    void PressBuyAgain();
    void StartLevel();
    void HideSteerHand(Vec2 steering);
    void HideWorldArrows();
    void HideBushesArrow();

    // The last step that ran (0 for the set-up, -1 before it), for snapshots and tests.
    int StepReached() const { return _stepReached; }

    struct Parts {
        Hand* buyHand = nullptr;
        Hand* startHand = nullptr;
        InfestedHand* infestedHand = nullptr;
        Arrow* mergeArrow = nullptr;
        MergeManager* mergeManager = nullptr;
        WorldArrow* arrowAttack[3] = {nullptr, nullptr, nullptr};
        WorldArrow* arrowField = nullptr;
        InfestedLocator* infestedLocator[3] = {nullptr, nullptr, nullptr};
        BushesToHide* bushes = nullptr;
        SteerHand* steerHand = nullptr;
    };
    // Code-built scenes set the references here; content sets them through Describe.
    void SetParts(const Parts& parts);

private:
    void TakeSensorsOfTheHumans();
    void SetUp();
    // True when the board holds what the sequence needs: a Weak in cell 0 and cell 2 free.
    bool BoardIsAtFirstPlay() const;
    void SkipMergeLessons();
    void Reached(int step) { _stepReached = step > _stepReached ? step : _stepReached; }
    void ShowSteerHand();
    void ShowSteerHandAgain();
    void StopListeningToSteering();

    Ref<Hand> _buyHand;
    Ref<Hand> _startHand;
    Ref<InfestedHand> _infestedHand;
    Ref<Arrow> _mergeArrow;
    Ref<MergeManager> _mergeManager;
    Ref<WorldArrow> _arrowAttack1;
    Ref<WorldArrow> _arrowAttack2;
    Ref<WorldArrow> _arrowAttack3;
    Ref<WorldArrow> _arrowField;
    Ref<InfestedLocator> _infestedLocator1;
    Ref<InfestedLocator> _infestedLocator2;
    Ref<InfestedLocator> _infestedLocator3;
    Ref<BushesToHide> _bushes;
    Ref<SteerHand> _steerHand;
    Ref<TouchInput> _steering;  // listened to while the steer hand waits
    // The three designated humans, for levels built from human templates: a level cannot name the sensor
    // inside a template copy, so an unset `_infestedLocatorN` is taken from `_tutorialHumanN`'s own sensor.
    Ref<Enemy> _tutorialHuman1;
    Ref<Enemy> _tutorialHuman2;
    Ref<Enemy> _tutorialHuman3;
    int _stepReached = -1;
};

}  // namespace horde
