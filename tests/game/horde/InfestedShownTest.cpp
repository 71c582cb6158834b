// What a player sees of one infested of the shipped templates in each state of its graph: the bar, the
// outline, the animation it plays, and where its body goes and which way it faces.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/fx/Outline.h"
#include "engine/fx/ParticleSystem.h"
#include "game/horde/InfestedStates.h"
#include "game/opposition/Enemy.h"
#include "game/views/EmissionChangeView.h"
#include "tests/game/ShippedWorld.h"

namespace horde::testing {
namespace {

using Kind = Animator::CallKind;

// Slot 0 of the fixture's four-point unit, in world space while the anchor is at the origin.
const Vec3 kSlot0(-2, 0, -1);

int Triggers(const Infested& infested, const char* name) {
    return infested.animator()->CountCalls(Kind::SetTrigger, name);
}

int Flashes(const Infested& infested) {
    const auto* flash = infested.gameObject().GetComponentInChildren<EmissionChangeView>();
    return flash ? flash->FlashCount() : -1;
}

class InfestedShownTest : public ShippedWorldFixture {
public:
    // A member of a fresh four-point unit, first seated on slot 0, standing at `at` and running from there.
    Infested* Member(Vec3 at) {
        MakeUnit(4);
        Infested* infested = TakeInfested(at);
        unit->AddSquad({infested});
        return infested;
    }
    // A member keeping to slot 0, grown back from the board's size to its own.
    Infested* Following() {
        Infested* infested = Member(kSlot0);
        EXPECT_TRUE(FramesUntil(
            [&] {
                return infested->CurrentState() == FollowState(*infested) &&
                       infested->TransformToRescale()->localScale() == Vec3(1);
            },
            30));
        return infested;
    }
    // The finger held at a screen offset for `frames` frames, as the touch reader reports it.
    void Hold(Vec2 offset, int frames) {
        for (int i = 0; i < frames; ++i) {
            input->OnTouchStay.Raise(offset);
            Frames(1);
        }
    }
    void Release() { input->OnTouchEnded.Raise(); }
    // A shipped police officer held still (its own graph would shoot and fall), `offset` from the infested.
    Enemy* HeldEnemy(const Infested& near, Vec3 offset) {
        Enemy* enemy = MakeHuman("Enemy_Police", near.transform().position() + offset);
        enemy->SetEnabled(false);
        return enemy;
    }
    static IState* FollowState(const Infested& i) { return i.states().followTargetInUnit.get(); }
    static IState* AttackState(const Infested& i) { return i.states().attackEnemy.get(); }
    static IState* PauseState(const Infested& i) { return i.states().idleAfterAttack.get(); }
};

struct InfestedRow {
    const char* state;
    std::function<Infested*(InfestedShownTest&)> enter;
    double seconds = 0;                 // watched for, after `enter`
    std::optional<Vec2> finger = {};    // held every frame while watched
    std::optional<bool> barShown = {};  // the bar's base object is active
    std::optional<float> barFill = {};
    std::optional<bool> outline = {};
    std::optional<int> flashes = {};
    bool hideIcon = false;
    std::optional<bool> spawnPoof = {};        // the spawn effect playing at the end
    std::optional<bool> deathPoof = {};        // the death effect playing at the end
    std::vector<const char*> triggers = {};    // set at least once by the end
    std::vector<const char*> noTriggers = {};  // never set
    const char* baseLayerState = nullptr;      // played on layer 0
    std::optional<float> speedMin = {};        // the float "Speed" at the end
    std::optional<float> speedMax = {};
    Vec3 along = Vec3(0);  // the body's way over the watch (world, unit length; zero: it stays)
    float moveMin = 0;     // how far along it, world units
    float moveMax = 0;
    float sideMax = 0.01f;                   // how far off that way at most
    std::optional<Vec3> facing = {};         // ground forward at the end
    std::optional<float> heightMin = {};     // body above the ground at the end
    std::optional<float> bodyScaleMin = {};  // the scaled model at the end
    std::optional<float> bodyScaleMax = {};
};

void PrintTo(const InfestedRow& row, std::ostream* out) {
    *out << row.state;
}

std::vector<InfestedRow> InfestedRows() {
    return {
        {.state = "stands up where the human fell, still, facing the human's way",
         .enter =
             [](InfestedShownTest& t) {
                 t.Member(kSlot0);
                 EXPECT_TRUE(t.unit->TryAddNewInfested(InfestedType::Weak, Vec3(4, 0, 3),
                                                       math::LookRotation(Vec3(-1, 0, 0))));
                 return t.unit->Members().back().Get();
             },
         .seconds = 0.5,
         .barShown = false,
         .barFill = 1.0f,
         .outline = false,
         .flashes = 0,
         .spawnPoof = true,
         .deathPoof = false,
         .noTriggers = {"GoMove"},
         .baseLayerState = "StandUp",
         .facing = Vec3(-1, 0, 0),
         .bodyScaleMin = 1.0f,
         .bodyScaleMax = 1.0f},
        {.state = "stand-up over: back to moving and running to its point",
         .enter =
             [](InfestedShownTest& t) {
                 t.Member(kSlot0);
                 EXPECT_TRUE(t.unit->TryAddNewInfested(InfestedType::Weak, Vec3(4, 0, 3), math::Identity()));
                 return t.unit->Members().back().Get();
             },
         .seconds = 1.45,
         .barShown = false,
         .triggers = {"GoMove"},
         .speedMin = 0.4f,
         .speedMax = 1.01f,
         .along = glm::normalize(Vec3(-1, 0, -1) - Vec3(4, 0, 3)),
         .moveMin = 0.8f,
         .moveMax = 2.5f,
         .sideMax = 0.3f},
        {.state = "catches up straight at full speed",
         .enter = [](InfestedShownTest& t) { return t.Member(kSlot0 + Vec3(0, 0, -9)); },
         .seconds = 0.4,
         .barShown = false,
         .barFill = 1.0f,
         .outline = false,
         .speedMin = 0.9f,
         .speedMax = 1.01f,
         .along = Vec3(0, 0, 1),
         .moveMin = 3.0f,
         .moveMax = 4.5f,
         .sideMax = 0.2f,
         .facing = Vec3(0, 0, 1)},
        {.state = "idles on the grid",
         .enter = [](InfestedShownTest& t) { return t.TakeInfested(Vec3(0, 0, -3)); },
         .seconds = 0.5,
         .barShown = false,
         .outline = false,
         .noTriggers = {"GoMove", "GoAttack"},
         .speedMin = 0.0f,
         .speedMax = 0.0f,
         .facing = Vec3(0, 0, 1)},
        {.state = "follows right and faces the finger's way",
         .enter = [](InfestedShownTest& t) { return t.Following(); },
         .seconds = 0.25,
         .finger = Vec2(1, 0),
         .barShown = false,
         .outline = true,
         .noTriggers = {"GoAttack"},
         .speedMin = 0.99f,
         .speedMax = 1.01f,
         .along = Vec3(1, 0, 0),
         .moveMin = 0.3f,
         .moveMax = 1.5f,
         .sideMax = 0.1f,
         .facing = Vec3(1, 0, 0)},
        {.state = "follows down the screen and turns round",
         .enter =
             [](InfestedShownTest& t) {
                 Infested* infested = t.Following();
                 t.Hold(Vec2(1, 0), 3);
                 return infested;
             },
         .seconds = 0.25,
         .finger = Vec2(0, -1),
         .outline = true,
         .speedMin = 0.99f,
         .speedMax = 1.01f,
         .along = Vec3(0, 0, -1),
         .moveMin = 0.3f,
         .moveMax = 1.5f,
         .sideMax = 0.6f,
         .facing = Vec3(0, 0, -1)},
        {.state = "finger lifted: keeps its facing and slows",
         .enter =
             [](InfestedShownTest& t) {
                 Infested* infested = t.Following();
                 t.Hold(Vec2(1, 0), 6);
                 t.Release();
                 return infested;
             },
         .seconds = 0.1,
         .outline = true,
         .speedMin = 0.0f,
         .speedMax = 0.01f,
         .along = Vec3(1, 0, 0),
         .moveMin = 0.0f,
         .moveMax = 0.5f,
         .sideMax = 0.1f,
         .facing = Vec3(1, 0, 0)},
        {.state = "leaps onto an enemy behind it, turning to it first",
         .enter =
             [](InfestedShownTest& t) {
                 Infested* infested = t.Following();
                 t.Hold(Vec2(1, 0), 6);
                 t.Release();
                 t.Frames(2);
                 t.HeldEnemy(*infested, Vec3(-2.5f, 0, 0));
                 EXPECT_TRUE(t.FramesUntil(
                     [&] { return infested->CurrentState() == InfestedShownTest::AttackState(*infested); },
                     10));
                 return infested;
             },
         .seconds = 0.3,
         .triggers = {"GoAttack"},
         .along = Vec3(-1, 0, 0),
         .moveMin = 0.6f,
         .moveMax = 2.2f,
         .sideMax = 0.1f,
         .facing = Vec3(-1, 0, 0),
         .heightMin = 1.0f},
        {.state = "lands and stands still after its attack",
         .enter =
             [](InfestedShownTest& t) {
                 Infested* infested = t.Following();
                 t.HeldEnemy(*infested, Vec3(0, 0, 2.5f));
                 EXPECT_TRUE(t.FramesUntil(
                     [&] { return infested->CurrentState() == InfestedShownTest::PauseState(*infested); },
                     120));
                 return infested;
             },
         .seconds = 0.4,
         .triggers = {"GoAttack", "GoMove"},
         .speedMin = 0.0f,
         .speedMax = 0.0f,
         .sideMax = 0.02f,
         .facing = Vec3(0, 0, 1)},
        {.state = "hidden in a bush: the hide icon over it, still following",
         .enter =
             [](InfestedShownTest& t) {
                 Infested* infested = t.Following();
                 infested->HideInfested();
                 return infested;
             },
         .seconds = 0.25,
         .finger = Vec2(1, 0),
         .barShown = false,
         .outline = true,
         .hideIcon = true,
         .speedMin = 0.99f,
         .along = Vec3(1, 0, 0),
         .moveMin = 0.3f,
         .moveMax = 1.5f,
         .sideMax = 0.1f,
         .facing = Vec3(1, 0, 0)},
        {.state = "hurt: the bar shows what is left and the body flashes",
         .enter =
             [](InfestedShownTest& t) {
                 Infested* infested = t.Following();
                 infested->TakeDamage(1);
                 return infested;
             },
         .seconds = 0.1,
         .barShown = true,
         .barFill = 2.0f / 3.0f,
         .outline = true,
         .flashes = 1,
         .sideMax = 0.05f,
         .bodyScaleMin = 1.0f,
         .bodyScaleMax = 1.0f},
        {.state = "killed: the bar goes and the body shrinks where it fell",
         .enter =
             [](InfestedShownTest& t) {
                 Infested* infested = t.Following();
                 infested->TakeDamage(1);
                 infested->TakeLethalDamage();
                 return infested;
             },
         .seconds = 0.4,
         .barShown = false,
         .flashes = 2,
         .deathPoof = true,
         .sideMax = 0.05f,
         .bodyScaleMin = 0.1f,
         .bodyScaleMax = 0.5f},
    };
}

// Turns a row's words into a test name: "follows right, faces" -> FollowsRightFaces.
std::string NameOf(const ::testing::TestParamInfo<InfestedRow>& info) {
    std::string name;
    bool upper = true;
    for (const char* c = info.param.state; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else if (*c == ' ' || *c == '-' || *c == ':' || *c == ',') {
            upper = true;
        }
    }
    return name;
}

class InfestedStateShown : public InfestedShownTest, public ::testing::WithParamInterface<InfestedRow> {};

// One row per state: the infested is put into it, watched for a while (with the finger held or not), and
// then what it shows is read.
TEST_P(InfestedStateShown, BarOutlineAnimationAndMotion) {
    const InfestedRow& row = GetParam();
    Infested* infested = row.enter(*this);
    ASSERT_NE(infested, nullptr);
    const Vec3 start = infested->transform().position();
    const int frames = static_cast<int>(row.seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) {
        if (row.finger) input->OnTouchStay.Raise(*row.finger);
        Frames(1);
    }

    HpBarView* bar = infested->hpBarView();
    ASSERT_NE(bar, nullptr);
    GameObject* barBase =
        bar->transform().Find("Base") ? &bar->transform().Find("Base")->gameObject() : nullptr;
    ASSERT_NE(barBase, nullptr);
    if (row.barShown) {
        EXPECT_EQ(barBase->activeSelf(), *row.barShown) << "the bar on screen";
        EXPECT_EQ(bar->IsShown(), *row.barShown);
    }
    if (row.barFill) {
        EXPECT_NEAR(bar->Fill(), *row.barFill, 1e-4f);
    }
    if (row.outline) {
        EXPECT_EQ(infested->outline()->enabled(), *row.outline) << "outline";
    }
    if (row.flashes) {
        EXPECT_EQ(Flashes(*infested), *row.flashes) << "flashes";
    }
    EXPECT_EQ(infested->hideIcon()->activeSelf(), row.hideIcon) << "hide icon";
    if (row.spawnPoof) {
        EXPECT_EQ(infested->spawnParticle()->isPlaying(), *row.spawnPoof) << "spawn effect";
    }
    if (row.deathPoof) {
        const Transform* death = infested->transform().Find("DeathParticles");
        ASSERT_NE(death, nullptr);
        EXPECT_EQ(death->gameObject().GetComponent<ParticleSystem>()->isPlaying(), *row.deathPoof)
            << "death effect";
    }

    Animator& animator = *infested->animator();
    for (const char* trigger : row.triggers) EXPECT_GT(Triggers(*infested, trigger), 0) << trigger;
    for (const char* trigger : row.noTriggers) EXPECT_EQ(Triggers(*infested, trigger), 0) << trigger;
    if (row.baseLayerState) {
        EXPECT_EQ(animator.GetCurrentStateName(0), row.baseLayerState);
    }
    if (row.speedMin) {
        EXPECT_GE(animator.GetFloat("Speed"), *row.speedMin) << "the float Speed";
    }
    if (row.speedMax) {
        EXPECT_LE(animator.GetFloat("Speed"), *row.speedMax) << "the float Speed";
    }

    Vec3 moved = infested->transform().position() - start;
    moved.y = 0;
    const float along = glm::dot(moved, row.along);
    const Vec3 side = moved - row.along * along;
    EXPECT_GE(along, row.moveMin) << "moved " << moved.x << ", " << moved.z;
    EXPECT_LE(along, row.moveMax) << "moved " << moved.x << ", " << moved.z;
    EXPECT_LE(glm::length(side), row.sideMax) << "moved " << moved.x << ", " << moved.z;
    if (row.facing) {
        const Vec3 forward = GroundForward(infested->transform());
        EXPECT_GT(glm::dot(forward, *row.facing), 0.98f) << "faces " << forward.x << ", " << forward.z;
    }
    if (row.heightMin) {
        EXPECT_GE(infested->transform().position().y, *row.heightMin) << "in the air";
    }
    const float scale = infested->TransformToRescale()->localScale().x;
    if (row.bodyScaleMin) {
        EXPECT_GE(scale, *row.bodyScaleMin) << "body scale";
    }
    if (row.bodyScaleMax) {
        EXPECT_LE(scale, *row.bodyScaleMax) << "body scale";
    }
}

INSTANTIATE_TEST_SUITE_P(EachState, InfestedStateShown, ::testing::ValuesIn(InfestedRows()), NameOf);

// The path finder's speed and acceleration of a running infested are the behaviour's own, whatever the agent
// held before (the shipped template's agent starts at the same figures, which would hide a change).
TEST_F(InfestedShownTest, CatchingUpRunsAt15WithAnAccelerationOf50WhateverTheAgentHeld) {
    MakeUnit(4);
    Infested* infested = TakeInfested(kSlot0 + Vec3(0, 0, -12));
    infested->agent()->SetSpeed(4);
    infested->agent()->SetAcceleration(8);
    unit->AddSquad({infested});
    Frames(1);
    ASSERT_EQ(infested->CurrentState(), infested->states().catchUpUnit.get());
    EXPECT_FLOAT_EQ(infested->agent()->speed(), 15.0f);
    EXPECT_FLOAT_EQ(infested->agent()->acceleration(), 50.0f);
    // From standing: 0.3 s to reach 15 (2.25 units), then 15 per second.
    const float z0 = infested->transform().position().z;
    Seconds(0.5);
    EXPECT_NEAR(infested->transform().position().z - z0, 2.25f + 15.0f * 0.2f, 0.6f);
}

// A pooled infested that died keeps its spent hit points in the pool; joining the horde again restores them
// and a full bar.
TEST_F(InfestedShownTest, AnInfestedTakenAgainFromThePoolJoinsWithFullHitPointsAndAFullBar) {
    Infested* first = Following();
    first->TakeDamage(2);
    first->TakeDamage(2);
    ASSERT_EQ(first->CurrentHitPoints(), -1);
    Seconds(1.0);
    ASSERT_FALSE(first->gameObject().activeSelf()) << "back in its pool";
    ASSERT_TRUE(unit->TryAddNewInfested(InfestedType::Weak, Vec3(2, 0, 2), math::Identity()));
    Infested* again = unit->Members().back().Get();
    ASSERT_EQ(again, first) << "the pool hands out the last one returned";
    EXPECT_EQ(again->CurrentHitPoints(), 3);
    EXPECT_TRUE(again->IsAlive());
    EXPECT_FLOAT_EQ(again->hpBarView()->Fill(), 1.0f);
    EXPECT_FLOAT_EQ(again->TransformToRescale()->localScale().x, 1.0f) << "its shrunk body whole again";
    EXPECT_FALSE(again->hpBarView()->IsShown());
    Seconds(1.5);
    EXPECT_TRUE(unit->IsMember(*again)) << "it lives on after standing up";
    EXPECT_NE(again->CurrentState(), again->states().die.get());
}

}  // namespace
}  // namespace horde::testing
