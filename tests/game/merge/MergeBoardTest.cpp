/*
 * Exercises the merge board as a whole: loading and saving the squad, picking up, dropping and
 * merging, buying, and starting the level. Each test seeds the prefs store, calls Build, acts
 * through board calls, buttons or simulated touches, and then compares two views of the result:
 * what each cell holds and what the squad list holds. The two can differ in order, because cells
 * follow position while the squad follows the order of joining. State needed at load time must be
 * written before Build.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/game/merge/MergeBoardFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/VecExpect.h"

namespace horde::testing {
namespace {

using Enums::ResourceType;

class MergeBoardTest : public MergeBoardFixture {
protected:
    // One entry per cell in index order. An empty cell is nullopt rather than a number, since 0
    // already means Weak.
    std::vector<std::optional<int>> CellTypes() const {
        std::vector<std::optional<int>> types;
        for (size_t i = 0; i < board->MergeCells().size(); ++i) {
            Infested* infested = In(static_cast<int>(i));
            types.push_back(infested ? std::optional<int>(static_cast<int>(infested->Type())) : std::nullopt);
        }
        return types;
    }
    // Reads the squad in its own order, the one that is saved, and not in cell order.
    std::vector<int> SquadTypes() const {
        std::vector<int> types;
        for (const Ref<Infested>& i : board->InfestedStartSquad())
            types.push_back(static_cast<int>(i->Type()));
        return types;
    }
};

TEST_F(MergeBoardTest, FirstPlayBuildsTheGridUnderItsParentAndPutsTheStartSquadInCellZero) {
    // With no squad in the store the board falls back on the start count, here one Weak.
    Build(2, 3, 1);
    ASSERT_EQ(board->MergeCells().size(), 6u);
    // Index 4 in a grid three wide is row 1, column 1, hence 1.65 along both axes; index 2 is the
    // far end of row 0.
    ExpectNear(Cell(4)->transform().localPosition(), Vec3(1.65f, 0, 1.65f));
    ExpectNear(Cell(2)->transform().localPosition(), Vec3(3.3f, 0, 0));
    EXPECT_EQ(&*Cell(5)->transform().parent(), cellsParent);
    EXPECT_EQ(CellTypes(), (std::vector<std::optional<int>>{0, std::nullopt, std::nullopt, std::nullopt,
                                                            std::nullopt, std::nullopt}));
    ExpectNear(In(0)->transform().position(), Cell(0)->transform().position());
    // The start squad is saved at once, without waiting for a purchase or a merge.
    EXPECT_EQ(Saved("InfestedCountInUnit"), 1);
    EXPECT_EQ(mergeCamera->priority(), 100);
    EXPECT_TRUE(start->Interactable());
}

// A component woken in the same frame as the board (the tutorial) switches the start button off and the
// cells' colliders off at its first update; the board's own first update must not undo that.
class StartButtonLocker : public Component {
    HORDE_COMPONENT(StartButtonLocker)
public:
    void Start() override {
        if (auto* board = FindObjectOfType<MergeManager>()) {
            board->DisableStartButton();
            board->DisableAllMergeCells();
        }
    }
};

TEST_F(MergeBoardTest, TheBoardsFirstUpdateComesBeforeThoseOfComponentsMadeBeforeIt) {
    Make("Tutorial")->AddComponent<StartButtonLocker>();
    Build();  // the board is made after the locker, and both first update in the same frame
    EXPECT_FALSE(start->Interactable());
    EXPECT_FALSE(Cell(0)->MyCollider()->enabled());
}

TEST_F(MergeBoardTest, ASavedSquadComesBackInOrderIntoTheFirstFreeCells) {
    // The types are deliberately unsorted, so a restore that reordered them would fail. The saved
    // squad also takes the place of the start count passed to Build.
    SaveSquad({2, 0, 3, 1});
    Build(2, 3, 1);
    EXPECT_EQ(SquadTypes(), (std::vector<int>{2, 0, 3, 1}));
    EXPECT_EQ(CellTypes(), (std::vector<std::optional<int>>{2, 0, 3, 1, std::nullopt, std::nullopt}));
}

// A type number outside the enum (a damaged store) must not stop the level from loading.
TEST_F(MergeBoardTest, ADamagedSavedTypeComesBackAsWeakWithAWarning) {
    // One number above the enum and one below it. Both positions are kept as Weak, so the squad
    // stays three long.
    SaveSquad({1, 9, -4});
    // The capture has to start before Build, because the warnings are written while the squad
    // loads.
    LogCapture log;
    Build();
    EXPECT_EQ(SquadTypes(), (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(log.ContainsPrefix("saved squad position 1 has type 9"));
    EXPECT_TRUE(log.ContainsPrefix("saved squad position 2 has type -4"));
}

TEST_F(MergeBoardTest, PickingUpLiftsTheInfestedAndRaisesTheEventOnce) {
    Build();
    Infested* weak = In(0);
    const Vec3 before = weak->transform().position();
    board->GrabTarget(ScreenOfCell(0));
    EXPECT_EQ(pickUps, 1);
    EXPECT_TRUE(board->TargetIsGrabbed());
    // The cell gives up its occupant at the moment of the grab, yet stays highlighted as the place
    // the infested would return to.
    EXPECT_FALSE(Cell(0)->IsOccupied());
    EXPECT_TRUE(Cell(0)->IsHighlighted());
    ExpectNear(weak->transform().position(), before + Vec3(0, 0.9f, 0));

    // Empty cells and empty ground give nothing to pick.
    board->ReleaseTarget();
    board->GrabTarget(ScreenOfCell(3));
    board->GrabTarget(Vec2(5, 5));
    // Still 1 after the two empty grabs: the event is tied to an infested being lifted, not to the
    // attempt.
    EXPECT_EQ(pickUps, 1);
    EXPECT_FALSE(board->TargetIsGrabbed());
}

TEST_F(MergeBoardTest, AFingerLowOnTheScreenKeepsTheDraggedInfestedAboveTheFloor) {
    Build();
    Infested* weak = In(0);
    board->GrabTarget(ScreenOfCell(0));
    const float liftedY = weak->transform().position().y;
    // A finger almost at the bottom edge. The second drag uses another low point, and equal
    // heights at both show that the height is clamped there instead of following the finger.
    board->DragTarget(Vec2(540, 1));
    const float low = weak->transform().position().y;
    board->DragTarget(Vec2(300, 20));
    EXPECT_FLOAT_EQ(weak->transform().position().y, low);  // both held by the 1.0 floor
    EXPECT_GE(low, 1.0f - (1.0f - liftedY));
    board->ReleaseTarget();
}

// One row of the drop table. Types are given as numbers, 0 for Weak up to 3 for Super, and
// squadAfter is in squad order, which may differ from cellsAfter.
struct DropCase {
    const char* name;
    std::vector<int> squad;
    int from;
    int to;  // -1: beside the grid, -2: between cells 1 and 4 after passing cell 1
    std::vector<std::optional<int>> cellsAfter;
    std::vector<int> squadAfter;
    int mergesAfter;
};

TEST_F(MergeBoardTest, DropsThroughTheRealTouchPath) {
    const std::optional<int> e;
    // In the merge row, {0, 2, 0} with cell 2 dragged onto cell 0, both Weak leave the squad,
    // which leaves {2}. The new Average stands in cell 0 but joins at the end, so the cells read
    // 1, 2 while the squad reads 2, 1. In the last row the stroke crosses cells 1 and 2 before
    // leaving the grid, so cell 2 takes the infested.
    const DropCase cases[] = {
        {"empty cell takes it", {0, 1}, 0, 4, {e, 1, e, e, 0, e}, {0, 1}, 0},
        {"back on its own cell", {0, 1}, 0, 0, {0, 1, e, e, e, e}, {0, 1}, 0},
        {"equal types merge into the next", {0, 2, 0}, 2, 0, {1, 2, e, e, e, e}, {2, 1}, 1},
        {"unequal types are refused", {1, 2}, 0, 1, {1, 2, e, e, e, e}, {1, 2}, 0},
        {"two Super do not merge", {3, 3}, 1, 0, {3, 3, e, e, e, e}, {3, 3}, 0},
        {"beside the grid goes to the last cell entered", {0, 1}, 0, -1, {e, 1, 0, e, e, e}, {0, 1}, 0},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh engine. The store goes with the old one, so a new store must be
        // installed before the squad is written and Build called.
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        SetTutorialDone(true);
        SaveSquad(c.squad);
        Build();
        merges = 0;
        // Cell 2 is centred at x = 3.3 and ends at 4.05, so 2.5 further, at 5.8, the finger is
        // well clear of the grid.
        if (c.to == -1)
            Drag(ScreenOfCell(c.from), ScreenOf(Cell(2)->transform().position() + Vec3(2.5f, 0, 0)));
        else
            DragCell(c.from, c.to);
        EXPECT_FALSE(board->TargetIsGrabbed());
        EXPECT_EQ(CellTypes(), c.cellsAfter);
        EXPECT_EQ(SquadTypes(), c.squadAfter);
        EXPECT_EQ(merges, c.mergesAfter);
        // However a drop ended, an occupant must be active, stand exactly on its cell without the
        // lift, and leave no highlight behind.
        for (int i = 0; i < 6; ++i) {
            if (Infested* infested = In(i)) {
                SCOPED_TRACE(i);
                EXPECT_TRUE(infested->gameObject().activeSelf());
                ExpectNear(infested->transform().position(), Cell(i)->transform().position());
                EXPECT_FALSE(Cell(i)->IsHighlighted());
            }
        }
    }
}

// The sensor is 0.1 wide and the gap between two cells 0.15: let go in the gap, the infested touches no cell.
TEST_F(MergeBoardTest, DroppedBetweenTwoCellsItGoesToTheLastCellItPassedOver) {
    SaveSquad({0});
    Build();
    Infested* weak = In(0);
    const Vec2 from = ScreenOfCell(0);
    board->GrabTarget(from);
    // The finger point that puts the dragged infested over the gap between cells 1 and 2 (x = 2.475), found
    // by halving along the screen line from cell 0 to cell 2.
    const float gapX = 1.65f * 1.5f;
    // lo stays on the near side of the gap and hi on the far side. DragTarget moves the infested
    // at once and no frame runs in this loop, so physics doesn't see these trial positions. Forty
    // halvings shrink the interval to the limit of float.
    Vec2 lo = from, hi = ScreenOfCell(2);
    for (int i = 0; i < 40; ++i) {
        const Vec2 mid = (lo + hi) * 0.5f;
        board->DragTarget(mid);
        (weak->transform().position().x < gapX ? lo : hi) = mid;
    }
    // Back to the start before the real approach, so that the sensor enters cell 1 and then leaves
    // it, step by step, on its way to the gap.
    board->DragTarget(from);
    Frames(1);
    for (int k = 1; k <= 12; ++k) {
        board->DragTarget(from + (lo - from) * (static_cast<float>(k) / 12.0f));
        Frames(1);
    }
    Frames(3);
    // Cell 1 ends at x = 2.4 and cell 2 begins at 2.55. A sensor centred on 2.475 covers 2.425 to
    // 2.525, which leaves 0.025 on each side, so a tolerance of 0.02 keeps it off both cells.
    EXPECT_NEAR(weak->transform().position().x, gapX, 0.02f);
    // The board remembers the last cell entered even after the sensor has left it, and the release
    // below relies on that.
    EXPECT_EQ(board->CurrentMergeCell(), Cell(1));
    board->ReleaseTarget();
    EXPECT_EQ(In(1), weak);
    EXPECT_FALSE(Cell(0)->IsOccupied());
}

TEST_F(MergeBoardTest, ARefusedDropStillPlaysItsHapticAndLeavesTheCellAsItWas) {
    SaveSquad({1, 2});
    Build();
    Infested* average = nullptr;
    ASSERT_TRUE(Cell(0)->TryGetInfested(average));
    Infested* strong = In(1);
    Cell(1)->ReactOnCollision();
    Frames(1);
    // Started after the set-up, so haptics from building the board or from the cell's reaction
    // can't add to the count of exactly one.
    LogCapture log;
    // Called on the cell directly with an Average against a Strong. The false result tells the
    // caller that the infested was not taken.
    EXPECT_FALSE(Cell(1)->TryReleaseInfestedInCell(average, pool, board));
    Frames(1);
    EXPECT_EQ(log.Count("Haptic: LightImpact"), 1u);
    EXPECT_EQ(In(1), strong);
    EXPECT_FALSE(Cell(1)->IsHighlighted());
    EXPECT_EQ(merges, 0);
}

TEST_F(MergeBoardTest, AMergeReturnsBothToThePoolAndSavesTheShorterSquad) {
    SaveSquad({0, 0});
    Build();
    // Kept from before the merge, because afterwards cell 0 holds a different object taken from
    // the Average pool.
    Infested* first = In(0);
    Infested* second = In(1);
    DragCell(1, 0);
    EXPECT_EQ(merges, 1);
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_FALSE(second->gameObject().activeSelf());
    ASSERT_NE(In(0), nullptr);
    EXPECT_EQ(In(0)->Type(), InfestedType::Average);
    EXPECT_EQ(board->InfestedStartSquad().back().Get(), In(0));
    EXPECT_EQ(Saved("InfestedCountInUnit"), 1);
    EXPECT_EQ(Saved("Infested_0"), 1);
    // The pool made two Weak and the squad used both, so two free ones mean that neither was lost
    // in the merge.
    EXPECT_EQ(pool->Pool(InfestedType::Weak)->FreeCount(), 2u);
}

TEST_F(MergeBoardTest, ASwitchedOffCellCanBeNeitherPickedFromNorDroppedOn) {
    SetTutorialDone(true);
    // Two equal types, so a drop that did reach cell 1 would merge. That makes a merge count of 0
    // proof that the cell was not entered.
    SaveSquad({0, 0});
    Build();
    Cell(1)->DisableCollider();
    board->GrabTarget(ScreenOfCell(1));
    EXPECT_EQ(pickUps, 0);
    DragCell(0, 1);  // cell 1 is never entered: the drop goes back to where it came from
    EXPECT_EQ(merges, 0);
    EXPECT_EQ(CellTypes(), (std::vector<std::optional<int>>{0, 0, std::nullopt, std::nullopt, std::nullopt,
                                                            std::nullopt}));
    board->EnableAllMergeCElls();
    // One frame lets physics take up the colliders again before the finger moves.
    Frames(1);
    DragCell(0, 1);
    EXPECT_EQ(merges, 1);
}

TEST_F(MergeBoardTest, TheBuyButtonTakesTapsAtExactlyThePriceWhileACellIsFree) {
    SetTutorialDone(true);
    // Five infested in six cells leave just cell 5 free, so a single purchase fills the board.
    SaveSquad({0, 1, 2, 3, 0});
    // Exactly the price and no more, added before Build so that the board's first check already
    // sees it.
    ResourceHandler::AddResource(ResourceType::Money, 10, false);
    Build(2, 3, 1, 10, 0.25f);
    EXPECT_TRUE(buy->Interactable());
    EXPECT_EQ(costLabel->text(), "10");

    buy->ClickButton();
    EXPECT_EQ(purchases, 1);
    EXPECT_EQ(ResourceHandler::GetResourceCount(ResourceType::Money), 0);
    EXPECT_EQ(Saved("Money"), 0);
    EXPECT_EQ(Saved("BuyButtonPressedCount"), 1);
    EXPECT_EQ(In(5)->Type(), InfestedType::Weak);
    EXPECT_EQ(Saved("InfestedCountInUnit"), 6);
    EXPECT_EQ(Saved("Infested_5"), 0);
    // The second price is 10 + round(1 * 10 * 0.25) = 10 + round(2.5) = 12, as halves go to the
    // even number.
    EXPECT_EQ(costLabel->text(), "12");

    // Every cell holds an infested: no purchase whatever the money.
    ResourceHandler::AddResource(ResourceType::Money, 1000, false);
    // Repeats the check with plenty of money, which leaves the full board as the only ground for
    // refusal.
    board->CheckBuyAvailable();
    EXPECT_FALSE(buy->Interactable());
    buy->ClickButton();
    EXPECT_EQ(purchases, 1);
}

TEST_F(MergeBoardTest, OneShortOfThePriceTheButtonTakesNoTap) {
    SetTutorialDone(true);
    ResourceHandler::AddResource(ResourceType::Money, 9, false);
    Build(2, 3, 1, 10, 0.25f);
    EXPECT_FALSE(buy->Interactable());
    board->BuyNewInfested();  // called directly, past the button: still refused
    EXPECT_EQ(purchases, 0);
    EXPECT_EQ(ResourceHandler::GetResourceCount(ResourceType::Money), 9);
    // Just the one Weak from the start count: a refused purchase leaves the squad as it was.
    EXPECT_EQ(board->InfestedStartSquad().size(), 1u);
}

TEST_F(MergeBoardTest, DuringTheTutorialEveryPurchaseCostsAHundredAndGoesToCellTwo) {
    // Cell 2 is occupied on purpose, to show that the tutorial purchase goes there without looking
    // for a free cell. The tutorial flag is left unset.
    SaveSquad({0, 0, 1});
    ResourceHandler::AddResource(ResourceType::Money, 250, false);
    Build(2, 3, 1, 10, 0.25f);
    Infested* earlier = In(2);
    EXPECT_EQ(costLabel->text(), "100");
    buy->ClickButton();
    // 250 - 100 = 150: the start cost of 10 given to Build has no say during the tutorial.
    EXPECT_EQ(ResourceHandler::GetResourceCount(ResourceType::Money), 150);
    EXPECT_EQ(In(2)->Type(), InfestedType::Weak);
    EXPECT_NE(In(2), earlier);
    // The one it displaced stays where it stands, in the squad.
    EXPECT_EQ(SquadTypes(), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_TRUE(earlier->gameObject().activeSelf());
}

// The price of a purchase count that passes the int range must neither crash nor go negative.
TEST_F(MergeBoardTest, APriceThatWouldOverflowRefusesThePurchaseWithALogLine) {
    SetTutorialDone(true);
    // The increase alone would be 10 * 2,000,000,000 * 0.25 = 5,000,000,000, past the int limit of
    // 2,147,483,647.
    PlayerPrefs::SetInt("DataValue BuyButtonPressedCount", 2'000'000'000);
    // A million on hand, so the refusal can't be put down to a lack of money.
    ResourceHandler::AddResource(ResourceType::Money, 1'000'000, false);
    LogCapture log;
    Build(2, 3, 1, 10, 0.25f);
    EXPECT_FALSE(buy->Interactable());
    board->BuyNewInfested();
    EXPECT_TRUE(log.ContainsPrefix("the price of the next infested passes"));
    EXPECT_EQ(purchases, 0);
    EXPECT_EQ(ResourceHandler::GetResourceCount(ResourceType::Money), 1'000'000);
}

TEST_F(MergeBoardTest, BoughtAndMergedSquadIsRestoredByTheNextRun) {
    SetTutorialDone(true);
    // Enough for both purchases, which cost 10 and then 12.
    ResourceHandler::AddResource(ResourceType::Money, 100, true);
    Build(2, 3, 1, 10, 0.25f);
    buy->ClickButton();
    buy->ClickButton();  // squad: Weak, Weak, Weak in cells 0, 1, 2
    // Cells 1 and 2 give up their Weak, and the new Average is appended behind the Weak of cell 0.
    DragCell(2, 1);      // Weak, Average
    ASSERT_EQ(SquadTypes(), (std::vector<int>{0, 1}));

    std::unique_ptr<PrefsStore> kept = PlayerPrefs::Release();  // the store goes with the engine
    RestartEngine();
    PlayerPrefs::Use(std::move(kept));
    Build(2, 3, 1, 10, 0.25f);
    EXPECT_EQ(SquadTypes(), (std::vector<int>{0, 1}));
    EXPECT_EQ(CellTypes(), (std::vector<std::optional<int>>{0, 1, std::nullopt, std::nullopt, std::nullopt,
                                                            std::nullopt}));
    // The merge shortened the squad but didn't lower the purchase count, so the price carries on
    // from two.
    EXPECT_EQ(board->BuyButtonPressedCount(), 2);
    EXPECT_EQ(costLabel->text(), "15");  // 10 + round(20 * 0.25)
}

TEST_F(MergeBoardTest, StartingHandsTheSquadToTheHordeAndTheViewFollowsAfterADelay) {
    SaveSquad({1, 0});
    Build();
    EXPECT_TRUE(pad->IsTurnedOff());  // no joystick pad during the merge phase
    start->ClickButton();
    EXPECT_EQ(starts, 1);  // in the same frame
    EXPECT_FALSE(start->Interactable());
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Cell(i)->gameObject().activeSelf());
    // The horde receives the very same objects in squad order, not copies, which the pointer
    // comparison below confirms for the first.
    ASSERT_EQ(unit->Members().size(), 2u);
    EXPECT_EQ(unit->Members()[0].Get(), board->InfestedStartSquad()[0].Get());
    EXPECT_EQ(mergeCamera->priority(), 100);
    // Sampled at 0.3 and 0.4 seconds after the click, so the switch of camera and pad must fall
    // between the two. Both change together, which keeps the joystick off while the merge view is
    // still live.
    Seconds(0.3);
    EXPECT_EQ(mergeCamera->priority(), 100);
    EXPECT_TRUE(pad->IsTurnedOff());
    Seconds(0.1);
    EXPECT_EQ(mergeCamera->priority(), 0);
    EXPECT_FALSE(pad->IsTurnedOff());
    Seconds(0.3);  // both buttons have popped out
    EXPECT_EQ(start->transform().localScale(), Vec3(0));
    EXPECT_EQ(buy->transform().localScale(), Vec3(0));

    start->ClickButton();  // not interactable any more
    EXPECT_EQ(starts, 1);
}

}  // namespace
}  // namespace horde::testing
