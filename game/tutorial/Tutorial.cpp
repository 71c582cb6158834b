/*
 * Drives a guided first level as a chain of event handlers. Start either sets up the first step,
 * skips ahead to the start button when the board does not fit the lesson, or, once the tutorial is
 * done, only waits to repeat an unfinished steering hint. A typical handler unsubscribes itself,
 * swaps the hand or arrow on screen, subscribes its successor and records its step. Board events
 * lead up to StartLevel, which saves completion; sensor, bush and touch events finish the rest.
 */
#include "game/tutorial/Tutorial.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Session.h"
#include "game/common/ResourceHandler.h"
#include "game/common/ResourceType.h"
#include "game/horde/Infested.h"
#include "game/horde/TouchInput.h"
#include "game/merge/MergeCell.h"
#include "game/merge/MergeManager.h"
#include "game/opposition/BushesToHide.h"
#include "game/opposition/Enemy.h"
#include "game/opposition/InfestedLocator.h"
#include "game/services/MyAnalyticsManager.h"

namespace horde {

namespace {
// A reference that resolves to null is skipped, so a scene may leave out a hand or an arrow and
// the step still runs.
template <class T>
void ShowIf(const Ref<T>& pointer) {
    if (T* p = pointer.Get()) p->Show();
}
template <class T>
void HideIf(const Ref<T>& pointer) {
    if (T* p = pointer.Get()) p->Hide();
}

// Not saved: what a restart of the first level needs to know, for this session only.
struct SteerLesson {
    // True from the moment the steer hand is shown until the first non-zero steering.
    bool pending = false;
};
// Returns a reference into the session's record, so a write to it outlives this component.
SteerLesson& CurrentSteerLesson() {
    return Session::Current().Get<SteerLesson>();
}
}  // namespace

void Tutorial::Describe(Fields<Tutorial>& f) {
    // These names are the keys that content uses, so a renamed key needs the same change there.
    // _steering is left out because it is set while the level runs.
    f.Field("_buyHand", &Tutorial::_buyHand)
        .Field("_startHand", &Tutorial::_startHand)
        .Field("_infestedHand", &Tutorial::_infestedHand)
        .Field("_mergeArrow", &Tutorial::_mergeArrow)
        .Field("_mergeManager", &Tutorial::_mergeManager)
        .Field("_arrowAttack1", &Tutorial::_arrowAttack1)
        .Field("_arrowAttack2", &Tutorial::_arrowAttack2)
        .Field("_arrowAttack3", &Tutorial::_arrowAttack3)
        .Field("_arrowField", &Tutorial::_arrowField)
        .Field("_infestedLocator1", &Tutorial::_infestedLocator1)
        .Field("_infestedLocator2", &Tutorial::_infestedLocator2)
        .Field("_infestedLocator3", &Tutorial::_infestedLocator3)
        .Field("_bushes", &Tutorial::_bushes)
        .Field("_steerHand", &Tutorial::_steerHand)
        .Field("_tutorialHuman1", &Tutorial::_tutorialHuman1)
        .Field("_tutorialHuman2", &Tutorial::_tutorialHuman2)
        .Field("_tutorialHuman3", &Tutorial::_tutorialHuman3);
}

// Call before Start, which subscribes to these parts. The _tutorialHumanN references are not
// covered, so a sensor left null here stays null unless content named a human.
void Tutorial::SetParts(const Parts& parts) {
    _buyHand = parts.buyHand;
    _startHand = parts.startHand;
    _infestedHand = parts.infestedHand;
    _mergeArrow = parts.mergeArrow;
    _mergeManager = parts.mergeManager;
    _arrowAttack1 = parts.arrowAttack[0];
    _arrowAttack2 = parts.arrowAttack[1];
    _arrowAttack3 = parts.arrowAttack[2];
    _arrowField = parts.arrowField;
    _infestedLocator1 = parts.infestedLocator[0];
    _infestedLocator2 = parts.infestedLocator[1];
    _infestedLocator3 = parts.infestedLocator[2];
    _bushes = parts.bushes;
    _steerHand = parts.steerHand;
}

void Tutorial::AddMoney(int amount) {
    const int money = ResourceHandler::GetResourceCount(Enums::ResourceType::Money);
    // Adds only the shortfall: with 30 in hand and an amount of 100 it adds 70, with 120 nothing,
    // so a repeated set-up does not pile up money.
    if (money < amount) ResourceHandler::AddResource(Enums::ResourceType::Money, amount - money, true);
}

void Tutorial::Start() {
    // Comes first because SetUp and StartLevel both use the sensors found here.
    TakeSensorsOfTheHumans();
    if (IsDone.Value()) {
        if (CurrentSteerLesson().pending && _steerHand)
            if (MergeManager* board = _mergeManager.Get())
                board->OnStartLevelPressed.Subscribe(this, &Tutorial::ShowSteerHandAgain);
        return;
    }
    SetUp();
}

// The session's pending flag is left set, so leaving before the first steering still brings the
// hand back on the next run.
void Tutorial::OnDisable() {
    StopListeningToSteering();
}

void Tutorial::TakeSensorsOfTheHumans() {
    // Holds the addresses of the members, so that the assignment in the loop fills the members
    // themselves and not copies. A locator that is already set wins over the human's.
    const std::pair<Ref<InfestedLocator>*, const Ref<Enemy>*> pairs[] = {
        {&_infestedLocator1, &_tutorialHuman1},
        {&_infestedLocator2, &_tutorialHuman2},
        {&_infestedLocator3, &_tutorialHuman3}};
    for (auto [locator, human] : pairs)
        if (!locator->Get())
            if (Enemy* enemy = human->Get()) *locator = enemy->Locator();
}

void Tutorial::SetUp() {
    for (const Ref<InfestedLocator>* locator : {&_infestedLocator1, &_infestedLocator2, &_infestedLocator3})
        if (InfestedLocator* l = locator->Get()) l->SetColliderRadius(kSensorRadius);
    // The grant and step 0 come before the board check, so the skipping route has them too.
    AddMoney(kFirstGrant);
    Reached(0);
    MergeManager* board = _mergeManager.Get();
    if (board && !BoardIsAtFirstPlay()) {
        Log::Info("Tutorial: the restored squad cannot merge as the lesson shows; skipping to the start");
        SkipMergeLessons();
        return;
    }
    if (board) {
        board->CheckBuyAvailable();
        board->OnBuyInfestedButtonPressed.Subscribe(this, &Tutorial::ShowArrowOnInfested);
        board->OnDropInfested.Subscribe(this, &Tutorial::ShowBuyInfestedHand);
    }
    ShowIf(_buyHand);
    if (board) {
        board->DisableStartButton();
        // With every cell off, the later steps open them one at a time: cell 2 after the purchase,
        // cell 0 after the pick-up.
        board->DisableAllMergeCells();
    }
}

bool Tutorial::BoardIsAtFirstPlay() const {
    MergeManager* board = _mergeManager.Get();
    if (!board) return false;
    const auto& cells = board->MergeCells();
    // Covers both indexes used below, as kBoughtCell is the larger: a board of two cells is
    // refused, one of three passes.
    if (cells.size() <= static_cast<size_t>(kBoughtCell)) return false;
    MergeCell* mergeCell = cells[kMergeCell].Get();
    MergeCell* boughtCell = cells[kBoughtCell].Get();
    Infested* starting = mergeCell ? mergeCell->Occupant() : nullptr;
    return starting && starting->Type() == InfestedType::Weak && boughtCell && !boughtCell->Occupant();
}

// Needs a board, which SetUp has checked. It ends in the same state as PressBuyAgain, and since
// SetUp returns right after it, the purchase and drop handlers are not subscribed and the step
// goes from 0 straight to 4.
void Tutorial::SkipMergeLessons() {
    MergeManager* board = _mergeManager.Get();
    board->CheckBuyAvailable();
    board->OnStartLevelPressed.Subscribe(this, &Tutorial::StartLevel);
    board->EnableStartButton();
    board->EnableAllMergeCElls();
    ShowIf(_startHand);
    Reached(4);
}

void Tutorial::ShowArrowOnInfested() {
    MergeManager* board = _mergeManager.Get();
    // The second purchase raises the same event and must reach PressBuyAgain alone.
    if (board) board->OnBuyInfestedButtonPressed.Unsubscribe(this, &Tutorial::ShowArrowOnInfested);
    HideIf(_buyHand);
    ShowIf(_infestedHand);
    if (board) {
        board->OnPickUpInfested.Subscribe(this, &Tutorial::ShowMergeArrow);
        board->EnableCell(kBoughtCell);
    }
    MyAnalyticsManager::FunnelEvent("BuyFirstZombie");
    Reached(1);
}

void Tutorial::ShowMergeArrow() {
    MergeManager* board = _mergeManager.Get();
    if (board) board->OnPickUpInfested.Unsubscribe(this, &Tutorial::ShowMergeArrow);
    HideIf(_infestedHand);
    ShowIf(_mergeArrow);
    // Cell 0 is opened only once the bought infested is in hand, as the place to drop it.
    if (board) board->EnableCell(kMergeCell);
    Reached(2);
}

void Tutorial::ShowBuyInfestedHand() {
    MergeManager* board = _mergeManager.Get();
    if (board) {
        board->OnDropInfested.Unsubscribe(this, &Tutorial::ShowBuyInfestedHand);
        board->OnBuyInfestedButtonPressed.Subscribe(this, &Tutorial::PressBuyAgain);
    }
    HideIf(_mergeArrow);
    AddMoney(kSecondGrant);
    // Has to follow the top-up, so that the check sees the new money.
    if (board) board->CheckBuyAvailable();
    ShowIf(_buyHand);
    if (board) board->DisableAllMergeCells();
    MyAnalyticsManager::FunnelEvent("MergeZombies");
    Reached(3);
}

void Tutorial::PressBuyAgain() {
    MergeManager* board = _mergeManager.Get();
    if (board) {
        board->OnBuyInfestedButtonPressed.Unsubscribe(this, &Tutorial::PressBuyAgain);
        board->OnStartLevelPressed.Subscribe(this, &Tutorial::StartLevel);
    }
    if (Arrow* arrow = _mergeArrow.Get()) arrow->SuperHide();
    if (board) board->EnableStartButton();
    HideIf(_buyHand);
    ShowIf(_startHand);
    if (board) board->EnableAllMergeCElls();
    Reached(4);
}

void Tutorial::StartLevel() {
    if (MergeManager* board = _mergeManager.Get())
        board->OnStartLevelPressed.Unsubscribe(this, &Tutorial::StartLevel);
    HideIf(_startHand);
    // Saved as the level starts, not when it ends: a player who leaves halfway is not taken
    // through the merge lessons again.
    IsDone.SetValue(true);
    IsDone.Save();
    // Only the first human's sensor is listened to; its one event clears all three attack arrows.
    if (InfestedLocator* locator = _infestedLocator1.Get())
        locator->OnLocateInfested.Subscribe(this, &Tutorial::HideWorldArrows);
    if (BushesToHide* bushes = _bushes.Get())
        bushes->OnInfestedEnter.Subscribe(this, &Tutorial::HideBushesArrow);
    ShowIf(_arrowAttack1);
    ShowIf(_arrowAttack2);
    ShowIf(_arrowAttack3);
    ShowSteerHand();
    MyAnalyticsManager::FunnelEvent("StartFirstLevel");
    Reached(5);
}

void Tutorial::ShowSteerHandAgain() {
    if (MergeManager* board = _mergeManager.Get())
        board->OnStartLevelPressed.Unsubscribe(this, &Tutorial::ShowSteerHandAgain);
    ShowSteerHand();
}

void Tutorial::ShowSteerHand() {
    SteerHand* hand = _steerHand.Get();
    TouchInput* input = TouchInput::Instance();
    // Without a hand or an input the pending flag keeps its old value.
    if (!hand || !input) return;
    // Drops an earlier subscription first, so that the handler is not registered twice.
    StopListeningToSteering();
    input->OnTouchStay.Subscribe(this, &Tutorial::HideSteerHand);
    // Remembers the very input subscribed to, so that the unsubscribe goes to that object whatever
    // Instance() returns later.
    _steering = input;
    CurrentSteerLesson().pending = true;
    hand->Show();
}

// Any offset steers the horde (the mover takes its direction alone); a finger held still does not.
void Tutorial::HideSteerHand(Vec2 steering) {
    if (steering == Vec2(0)) return;
    StopListeningToSteering();
    CurrentSteerLesson().pending = false;
    HideIf(_steerHand);
}

// May be called at any time: with no input remembered it does nothing.
void Tutorial::StopListeningToSteering() {
    if (TouchInput* input = _steering.Get()) input->OnTouchStay.Unsubscribe(this, &Tutorial::HideSteerHand);
    _steering = nullptr;
}

void Tutorial::HideWorldArrows() {
    if (InfestedLocator* locator = _infestedLocator1.Get())
        locator->OnLocateInfested.Unsubscribe(this, &Tutorial::HideWorldArrows);
    HideIf(_arrowAttack1);
    HideIf(_arrowAttack2);
    HideIf(_arrowAttack3);
    ShowIf(_arrowField);
    MyAnalyticsManager::FunnelEvent("AttackCivilians");
    // StartLevel subscribes this and the bushes step together, so the bushes may come first;
    // Reached keeps the higher number, and a 7 stays 7.
    Reached(6);
}

void Tutorial::HideBushesArrow() {
    if (BushesToHide* bushes = _bushes.Get())
        bushes->OnInfestedEnter.Unsubscribe(this, &Tutorial::HideBushesArrow);
    HideIf(_arrowField);
    Reached(7);
}

}  // namespace horde
