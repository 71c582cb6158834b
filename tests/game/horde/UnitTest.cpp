/*
 * Checks what Unit keeps track of: who belongs to the horde, who holds which follow point, and
 * whether the anchor may move. Points are given out lowest free number first, and an attacker
 * gives up its point but remains a member. The anchor stands while nobody holds a point, and the
 * death of the last member starts a 1.5 s wait that a newcomer can cancel. The last test ties the
 * distance of a member from the anchor to the distance of the camera.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "tests/game/horde/HordeFixture.h"

namespace horde::testing {
namespace {

class UnitTest : public HordeFixture {
protected:
    // The result follows the order of the argument, not of the points, and holds -1 for an
    // infested without one.
    std::vector<int> Slots(const std::vector<Infested*>& members) const {
        std::vector<int> out;
        for (Infested* infested : members) out.push_back(unit->SlotOf(*infested));
        return out;
    }
};

TEST_F(UnitTest, TheSquadFillsThePointsInOrderAndNewInfestedTakeTheNextFreeOne) {
    MakeUnit(10);
    EXPECT_TRUE(movement->StopMovement) << "an empty horde's anchor stands";
    std::vector<Infested*> squad = Take(3);
    unit->AddSquad(squad);
    EXPECT_EQ(Slots(squad), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(squad[1]->FollowTarget(), &unit->FollowPointAt(1)->transform());
    EXPECT_EQ(squad[0]->CurrentState(), squad[0]->states().catchUpUnit.get())
        << "the squad runs to its slots";
    // AddSquad gives out points but leaves the bodies where they stood, whereas TryAddNewInfested
    // below sets the position itself.
    EXPECT_EQ(squad[0]->transform().position(), Vec3(0, 0, -2)) << "without being placed";
    EXPECT_FALSE(movement->StopMovement);

    // Read before joining, since the newcomer is taken from this pool.
    const size_t freeStrong = pool->Pool(InfestedType::Strong)->FreeCount();
    ASSERT_TRUE(unit->TryAddNewInfested(InfestedType::Strong, Vec3(3, 0, 4), math::Euler(Vec3(0, 90, 0))));
    Infested* joined = unit->Members().back().Get();
    EXPECT_EQ(joined->Type(), InfestedType::Strong);
    EXPECT_EQ(unit->SlotOf(*joined), 3);
    EXPECT_EQ(joined->transform().position(), Vec3(3, 0, 4)) << "placed where the human stood";
    EXPECT_EQ(joined->CurrentState(), joined->states().waitSpawnAnimation.get());
    EXPECT_EQ(pool->Pool(InfestedType::Strong)->FreeCount(), freeStrong - 1);
    EXPECT_EQ(unit->MemberCount(), 4u);
    EXPECT_EQ(unit->SlotsTaken(), 4u);
}

TEST_F(UnitTest, AFullFormationTurnsNoHumanIntoAnInfested) {
    MakeUnit(2);
    unit->AddSquad(Take(2));
    const size_t free = pool->Pool(InfestedType::Weak)->FreeCount();
    EXPECT_FALSE(unit->TryAddNewInfested(InfestedType::Weak, Vec3(0), math::Identity()));
    // The free point has to be checked before the pool is asked, or a refused human would leave an
    // infested taken out with nobody to return it.
    EXPECT_EQ(pool->Pool(InfestedType::Weak)->FreeCount(), free) << "nothing is taken from the pool";
    EXPECT_EQ(unit->MemberCount(), 2u);
}

TEST_F(UnitTest, AnAttackerFreesItsPointAndComesBackToTheFirstFreeOne) {
    MakeUnit(4);
    std::vector<Infested*> squad = Take(3);
    unit->AddSquad(squad);
    // Points 0, 1 and 2 are taken, and this frees 0. The newcomer gets 0, which leaves 3 as the
    // first free one for the returning attacker.
    unit->RemoveFromUnit(*squad[0]);
    EXPECT_EQ(unit->SlotOf(*squad[0]), -1);
    EXPECT_FALSE(unit->FollowPointAt(0)->IsOccupied);
    EXPECT_TRUE(unit->IsMember(*squad[0])) << "away attacking, still in the horde";

    // A turned human joins meanwhile and takes the freed point; the attacker gets the next free one.
    ASSERT_TRUE(unit->TryAddNewInfested(InfestedType::Weak, Vec3(0), math::Identity()));
    EXPECT_EQ(unit->SlotOf(*unit->Members().back().Get()), 0);
    EXPECT_EQ(unit->ReturnToUnit(*squad[0]), &unit->FollowPointAt(3)->transform());
    EXPECT_EQ(unit->SlotOf(*squad[0]), 3);
    EXPECT_EQ(unit->ReturnToUnit(*squad[1]), &unit->FollowPointAt(1)->transform())
        << "a seated member asking again keeps its point";
    // Three squad members and one newcomer make four. Asking again from point 1 must not take a
    // second point.
    EXPECT_EQ(unit->SlotsTaken(), 4u);
}

TEST_F(UnitTest, TheAnchorStandsWhileEveryMemberIsAwayAndMovesAgainWhenOneReturns) {
    MakeUnit(4);
    std::vector<Infested*> squad = Take(2);
    unit->AddSquad(squad);
    unit->RemoveFromUnit(*squad[0]);
    // One member still holds a point, so the anchor may move; it stops when the second one leaves
    // too.
    EXPECT_FALSE(movement->StopMovement);
    unit->RemoveFromUnit(*squad[1]);
    EXPECT_TRUE(movement->StopMovement);
    movement->TakeInputVector(Vec2(0, 50));
    EXPECT_EQ(movement->Direction(), Vec3(0)) << "the joystick does nothing";
    unit->ReturnToUnit(*squad[1]);
    EXPECT_FALSE(movement->StopMovement);
    movement->TakeInputVector(Vec2(0, 50));
    EXPECT_EQ(movement->Direction(), Vec3(0, 0, 1));
}

TEST_F(UnitTest, TheLastDeathLosesAfterTheGraceTimeOnce) {
    MakeUnit(4);
    int losses = 0;
    unit->OnAllInfestedsKilled.Subscribe([&] { ++losses; });
    std::vector<Infested*> squad = Take(2);
    unit->AddSquad(squad);
    unit->RemoveFromUnitByDeath(*squad[0]);
    EXPECT_FALSE(unit->IsWaitingToLose()) << "one member is still alive";
    unit->RemoveFromUnitByDeath(*squad[1]);
    EXPECT_TRUE(unit->IsWaitingToLose());
    EXPECT_TRUE(movement->StopMovement);
    // 1.45 s is just short of the 1.5 s of grace, and the next 0.1 s carries the clock just past
    // it.
    Seconds(1.45);
    EXPECT_EQ(losses, 0);
    Seconds(0.1);
    EXPECT_EQ(losses, 1);
    // This infested has already left the members, so reporting its death again must not start the
    // wait anew, although the horde is empty.
    unit->RemoveFromUnitByDeath(*squad[1]);
    Seconds(3);
    EXPECT_EQ(losses, 1) << "a non-member's death starts no second wait";
}

TEST_F(UnitTest, ANewInfestedWithinTheGraceTimeCancelsTheLoss) {
    MakeUnit(4);
    int losses = 0;
    unit->OnAllInfestedsKilled.Subscribe([&] { ++losses; });
    std::vector<Infested*> squad = Take(1);
    unit->AddSquad(squad);
    unit->RemoveFromUnitByDeath(*squad[0]);
    Seconds(1.0);
    // The enemy the last one attacked turns.
    ASSERT_TRUE(unit->TryAddNewInfested(InfestedType::Weak, Vec3(1, 0, 1), math::Identity()));
    EXPECT_FALSE(movement->StopMovement);
    // The wait had 0.5 s left when the newcomer joined. Two more seconds show that it was
    // cancelled, not merely put off.
    Seconds(2);
    EXPECT_EQ(losses, 0);
    EXPECT_FALSE(unit->IsWaitingToLose());
}

TEST_F(UnitTest, ADeathBeforeTheRunCannotLoseTheLevel) {
    MakeUnit(4);
    int losses = 0;
    unit->OnAllInfestedsKilled.Subscribe([&] { ++losses; });
    // Taken from the pool but not added to the unit. An empty horde alone is no loss: a member has
    // to have died.
    Infested* stranger = Take(1)[0];
    unit->RemoveFromUnitByDeath(*stranger);
    Seconds(2);
    EXPECT_EQ(losses, 0);
}

// The spread is 4 of 8 units, a half, so the camera goes halfway from 10 to 20: 10 + 0.5 * 10 =
// 15. The checks at 0.6 s and 1.3 s catch it during the blend and after it.
TEST_F(UnitTest, HalfTheSpreadPutsTheCameraHalfwayAfterTheBlend) {
    MakeUnit(4, /*startCameraDistance=*/10, /*maxCameraDistance=*/20, /*maxInfestedsDistance=*/8);
    // One member 4 units from the anchor, standing still (its agent is kept out of the way).
    std::vector<Infested*> squad = Take(1, InfestedType::Weak, Vec3(4, 0, 0));
    unit->AddSquad(squad);
    // Idle does not chase a follow point. While catching up, the member would run towards its
    // point and change the very distance being measured.
    squad[0]->SetState(squad[0]->states().idle.get());
    EXPECT_FLOAT_EQ(unit->StartCameraDistance(), 10);
    Seconds(0.6);
    EXPECT_GT(framing->cameraDistance(), 10.5f);
    EXPECT_LT(framing->cameraDistance(), 14.5f) << "still blending";
    Seconds(0.7);
    EXPECT_NEAR(framing->cameraDistance(), 15, 1e-3);
    EXPECT_NEAR(unit->CurrentCameraDistance(), 15, 1e-3);

    // Farther than the full spread: capped at the far distance.
    squad[0]->transform().SetPosition(Vec3(30, 0, 0));
    // 30 of 8 units would be far more than the whole way, so the share is held at 1 and the camera
    // stops at 20.
    Seconds(2.5);
    EXPECT_NEAR(framing->cameraDistance(), 20, 1e-3);
}

}  // namespace
}  // namespace horde::testing
