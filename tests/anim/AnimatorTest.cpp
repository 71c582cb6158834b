/*
 * Tests the Animator's states, triggers, parameters, layers and call history, and the checks made
 * when an AnimatorController is built. Most tests take an animator from MakeAnimator, which runs
 * on CharacterGraph or, on request, has no controller and just records and returns what it was
 * told. They set parameters, step the engine with Frames and read back the state; the expected
 * times rest on 60 frames to the second. The last test spoils a fresh copy of the same graph in
 * one place at a time and expects Create to refuse it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde {
namespace {

using Ctl = AnimatorController;

// A small graph in the shape the game's characters use.
Ctl::Description CharacterGraph() {
    // The faulty-graph test reaches into these lists by index, so inserting or reordering
    // parameters, states or transitions changes what its cases spoil.
    Ctl::Description d;
    d.name = "character";
    d.parameters = {{"GoAttack", Ctl::ParameterType::Trigger},
                    {"Speed", Ctl::ParameterType::Float},
                    {"Dead", Ctl::ParameterType::Bool},
                    {"Combo", Ctl::ParameterType::Int}};
    Ctl::Layer base;
    base.name = "Base";
    base.states = {
        {"Idle", 1.0f}, {"Move", 1.0f}, {"Attack", 0.5f, 1.0f, false}, {"Death", 1.0f}, {"StandUp", 1.0f}};
    // An empty source state means the transition may start from any state. Between Idle and Move
    // the limits differ: a Speed of 0.3 is neither above 0.5 nor below 0.1, so it changes neither
    // state.
    base.transitions = {
        {"", "Death", {{"Dead", Ctl::ConditionMode::If}}},
        {"Idle", "Attack", {{"GoAttack", Ctl::ConditionMode::If}}},
        // The same trigger leads back: if it were not used up, the animator would bounce straight back.
        {"Attack", "Idle", {{"GoAttack", Ctl::ConditionMode::If}}},
        {"Attack", "Move", {}, true, 1.0f},
        {"Idle", "Move", {{"Speed", Ctl::ConditionMode::Greater, 0.5f}}},
        {"Move",
         "Idle",
         {{"Speed", Ctl::ConditionMode::Less, 0.1f}, {"Combo", Ctl::ConditionMode::NotEqual, 3}}},
    };
    // This layer has no transitions, so its state changes only through Play, and it starts with
    // weight 0.
    Ctl::Layer upper;
    upper.name = "Upper";
    upper.defaultWeight = 0;
    upper.states = {{"Aim", 1.0f}, {"Shoot", 0.2f}};
    d.layers = {base, upper};
    return d;
}

class AnimatorTest : public testing::EngineFixture {
protected:
    // The object's name, "body", is part of the warning that the Play test looks for.
    Animator* MakeAnimator(bool withController = true) {
        Animator* a = Make("body")->AddComponent<Animator>();
        if (withController) {
            std::string error;
            auto c = Ctl::Create(CharacterGraph(), &error);
            // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
            EXPECT_TRUE(c.has_value()) << error;
            a->SetController(std::make_shared<const Ctl>(std::move(*c)));
        }
        return a;
    }
};

// The hash of an empty string is the offset basis 2166136261 held in a signed 32-bit int: less
// 2^32 that is -2128831035. Negative values are therefore normal hashes.
TEST_F(AnimatorTest, HashesAreStableFnv1aValues) {
    // 32-bit FNV-1a, computed by hand from the offset basis and prime.
    EXPECT_EQ(Animator::StringToHash(""), -2128831035);
    EXPECT_EQ(Animator::StringToHash("a"), -468965076);
    EXPECT_EQ(Animator::StringToHash("Speed"), 174817312);
    EXPECT_EQ(Animator::StringToHash("GoMove"), -1190995598);
    EXPECT_NE(Animator::StringToHash("GoMove"), Animator::StringToHash("GoMovf"));
    // A hash cannot be computed backwards, so this shows that the name is remembered when it is
    // hashed.
    EXPECT_EQ(Animator::NameOfHash(Animator::StringToHash("GoPickUp")), "GoPickUp");
}

TEST_F(AnimatorTest, ATriggerIsUsedUpByTheTransitionItLetsThrough) {
    Animator* a = MakeAnimator();
    EXPECT_EQ(a->GetCurrentStateName(0), "Idle");
    a->SetTrigger("GoAttack");
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(0), "Attack");
    EXPECT_FALSE(a->IsTriggerSet("GoAttack"));
    // The second frame is the real check: a trigger still set would now let Attack -> Idle
    // through.
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(0), "Attack");  // did not bounce back to Idle
    EXPECT_EQ(a->CountCalls(Animator::CallKind::EnterState, "Attack"), 1);
    // Starting in Idle is not recorded as entering it, so a count of 0 means the animator never
    // came back.
    EXPECT_EQ(a->CountCalls(Animator::CallKind::EnterState, "Idle"), 0);
}

// The renderer poses a figure by its latest trigger until a base-layer state replaces it; a state on another
// layer carries no figure pose and leaves the trigger standing.
TEST_F(AnimatorTest, TheLatestTriggerStandsUntilABaseLayerStateIsEntered) {
    const int attack = Animator::StringToHash("GoAttack");
    Animator* a = MakeAnimator();
    a->SetTrigger("GoAttack");
    EXPECT_EQ(a->latestTrigger(), attack);
    a->Play("Shoot", 1);
    EXPECT_EQ(a->latestTrigger(), attack);
    Frames(1);  // the transition into Attack uses the trigger up
    EXPECT_EQ(a->GetCurrentStateName(0), "Attack");
    EXPECT_EQ(a->latestTrigger(), 0);

    // Without a controller no transition can use the trigger up, so only Play can clear it.
    Animator* plain = MakeAnimator(false);
    plain->SetTrigger("GoAttack");
    // Twice the capacity pushes the SetTrigger call out of the history, so the latest trigger has
    // to be kept apart from it.
    for (size_t i = 0; i < plain->historyCapacity() * 2; ++i) plain->SetFloat("Speed", 1.0f);
    EXPECT_EQ(plain->latestTrigger(), attack) << "no number of other calls buries it";
    plain->Play("Nap", 2);
    EXPECT_EQ(plain->latestTrigger(), attack);
    // Called without a layer, Play counts as a base-layer entry here, unlike the call with layer 2
    // above.
    plain->Play("StandUp");
    EXPECT_EQ(plain->latestTrigger(), 0);
}

TEST_F(AnimatorTest, AnUnusedTriggerWaitsUntilResetOrUsed) {
    Animator* a = MakeAnimator();
    a->SetFloat("Speed", 1.0f);
    Frames(1);
    ASSERT_EQ(a->GetCurrentStateName(0), "Move");
    a->SetTrigger("GoAttack");  // nothing leaves Move on it
    Frames(5);
    EXPECT_TRUE(a->IsTriggerSet("GoAttack"));
    a->ResetTrigger("GoAttack");
    EXPECT_FALSE(a->IsTriggerSet("GoAttack"));
    a->SetFloat("Speed", 0.0f);
    // One frame goes from Move to Idle; the second gives a leftover trigger its chance to start
    // Attack.
    Frames(2);
    EXPECT_EQ(a->GetCurrentStateName(0), "Idle");  // and no Attack after it: the trigger was reset
}

TEST_F(AnimatorTest, ExitTimeLeavesAStateAfterOnePlay) {
    Animator* a = MakeAnimator();
    a->SetTrigger("GoAttack");
    Frames(1);
    ASSERT_EQ(a->GetCurrentStateName(0), "Attack");  // 0.5 s long
    // Entering Attack uses up no time of it, so 29 frames of 1/60 s are 0.4833 s of 0.5 s, or
    // 29/30 of the state. The 30th frame reaches the exit time of 1.
    Frames(29);
    EXPECT_EQ(a->GetCurrentStateName(0), "Attack");
    EXPECT_NEAR(a->GetCurrentNormalizedTime(0), 29.0f / 30.0f, 1e-4);
    Frames(1);
    // Speed and Combo are 0, so Move -> Idle would hold as well; seeing Move shows that a layer
    // takes one transition in a frame.
    EXPECT_EQ(a->GetCurrentStateName(0), "Move");
}

TEST_F(AnimatorTest, AllConditionsOfATransitionMustHold) {
    Animator* a = MakeAnimator();
    a->SetFloat("Speed", 1);
    Frames(1);
    ASSERT_EQ(a->GetCurrentStateName(0), "Move");
    // Set before Speed drops, so there is no frame in which both conditions of Move -> Idle hold.
    a->SetInteger("Combo", 3);
    a->SetFloat("Speed", 0);
    Frames(3);
    EXPECT_EQ(a->GetCurrentStateName(0), "Move");  // Combo == 3 blocks it
    a->SetInteger("Combo", 0);
    Frames(1);
    EXPECT_EQ(a->GetCurrentStateName(0), "Idle");
}

TEST_F(AnimatorTest, AnyStateTransitionWinsAndDoesNotReenterItself) {
    Animator* a = MakeAnimator();
    // Speed alone would lead from Idle to Move, so both transitions are open in the first frame
    // and the any-state one must win.
    a->SetFloat("Speed", 1);
    a->SetBool("Dead", true);
    Frames(10);
    EXPECT_EQ(a->GetCurrentStateName(0), "Death");
    EXPECT_EQ(a->CountCalls(Animator::CallKind::EnterState, "Death"), 1);
    // Death is entered in the first of the 10 frames and plays for the other 9, about 0.15 of its
    // 1 s. Restarting it each frame would keep the time near 0.
    EXPECT_GT(a->GetCurrentNormalizedTime(0), 0.1f);  // kept playing, not restarted every frame
}

TEST_F(AnimatorTest, PlayFindsTheStateOnItsLayerAndRefusesUnknownOnesOnce) {
    Animator* a = MakeAnimator();
    // Created before the calls under test so that their warnings are captured.
    testing::LogCapture log;
    a->Play("StandUp");
    EXPECT_EQ(a->GetCurrentStateName(0), "StandUp");
    EXPECT_EQ(a->GetCurrentStateHash(0), Animator::StringToHash("StandUp"));
    // Layer -1 searches the layers for the state, and 0.5 is the normalized time to start at. Play
    // takes effect at once, with no frame in between.
    a->Play(Animator::StringToHash("Shoot"), -1, 0.5f);  // only the upper layer has it
    EXPECT_EQ(a->GetCurrentStateName(1), "Shoot");
    EXPECT_EQ(a->GetCurrentNormalizedTime(1), 0.5f);
    EXPECT_EQ(a->GetCurrentStateName(0), "StandUp");
    a->Play("Fly");
    a->Play("Fly");
    a->Play("Idle", 1);  // not a state of that layer
    EXPECT_EQ(a->GetCurrentStateName(0), "StandUp");
    EXPECT_EQ(a->GetCurrentStateName(1), "Shoot");
    // One warning for both calls with 'Fly' and one for 'Idle' on the wrong layer.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains("Animator on 'body': no state 'Fly'"));
}

struct WeightCase {
    float asked;
    float stored;
};

TEST_F(AnimatorTest, LayerWeightsAreClampedAndBadLayersIgnored) {
    Animator* a = MakeAnimator();
    EXPECT_EQ(a->GetLayerWeight(0), 1.0f);
    EXPECT_EQ(a->GetLayerWeight(1), 0.0f);
    // NaN compares false with both limits, so an ordinary clamp would let it through; 0 is
    // expected for it.
    for (const WeightCase& c : {WeightCase{1, 1}, WeightCase{-0.5f, 0}, WeightCase{0.3f, 0.3f},
                                WeightCase{2, 1}, WeightCase{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(c.asked);
        a->SetLayerWeight(1, c.asked);
        EXPECT_EQ(a->GetLayerWeight(1), c.stored);
    }
    testing::LogCapture log;
    a->SetLayerWeight(5, 1);
    a->SetLayerWeight(-1, 1);
    // Reading a layer that does not exist gives 0 and adds no warning: the two counted below
    // belong to the two writes.
    EXPECT_EQ(a->GetLayerWeight(5), 0.0f);
    EXPECT_EQ(a->layerCount(), 2);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2u);
}

TEST_F(AnimatorTest, UnknownParametersOfAControllerAreRefusedWithOneWarning) {
    Animator* a = MakeAnimator();
    testing::LogCapture log;
    for (int i = 0; i < 3; ++i) a->SetFloat("Sped", 1);
    a->SetBool("Speed", true);  // exists, but as a float
    EXPECT_EQ(a->GetFloat("Sped"), 0.0f);
    EXPECT_EQ(a->GetFloat("Speed"), 0.0f);
    // One for 'Sped', however often it is set, and one for writing a bool to the float 'Speed'.
    // The reads add none.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2u);
    // Refused calls are still counted, so a test can see what the game asked for.
    EXPECT_EQ(a->CountCalls(Animator::CallKind::SetFloat, "Sped"), 3);
}

TEST_F(AnimatorTest, WithoutAControllerCallsAreRecordedAndReadBack) {
    Animator* a = MakeAnimator(false);
    static const int kSpeed = Animator::StringToHash("Speed");
    // Moves the frame counter on, so the recorded frame can be told from a default of 0.
    Frames(2);
    a->SetFloat(kSpeed, 0.75f);
    a->SetTrigger("GoMove");
    a->SetBool("Hidden", true);
    a->SetInteger("Lives", 3);
    a->Play("Run", 1);
    a->SetLayerWeight(1, 0.5f);
    EXPECT_EQ(a->GetFloat("Speed"), 0.75f);
    EXPECT_TRUE(a->IsTriggerSet(Animator::StringToHash("GoMove")));
    EXPECT_TRUE(a->GetBool("Hidden"));
    EXPECT_EQ(a->GetInteger("Lives"), 3);
    EXPECT_EQ(a->GetCurrentStateName(1), "Run");
    EXPECT_EQ(a->GetLayerWeight(0), 1.0f);
    EXPECT_EQ(a->GetLayerWeight(1), 0.5f);
    Frames(3);
    EXPECT_TRUE(a->IsTriggerSet("GoMove"));  // nothing consumes it

    const auto calls = a->history();
    // The six calls from SetFloat to SetLayerWeight, in order; reads and passing frames leave no
    // record. ASSERT stops here on another size, before the indexing below.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].kind, Animator::CallKind::SetFloat);
    EXPECT_EQ(calls[0].name, "Speed");  // set by hash, recorded by name
    EXPECT_EQ(calls[0].value, 0.75f);
    EXPECT_EQ(calls[0].frame, 2u);
    EXPECT_EQ(calls[4].kind, Animator::CallKind::Play);
    EXPECT_EQ(calls[4].name, "Run");
    EXPECT_EQ(calls[4].layer, 1);
    EXPECT_EQ(calls[5].kind, Animator::CallKind::SetLayerWeight);
    EXPECT_EQ(calls[5].value, 0.5f);
}

TEST_F(AnimatorTest, HistoryKeepsTheLatestCallsAndCountsEveryOne) {
    Animator* a = MakeAnimator(false);
    a->SetHistoryCapacity(4);
    for (int i = 0; i < 6; ++i) a->SetFloat("Speed", static_cast<float>(i));
    ASSERT_EQ(a->historySize(), 4u);
    // Values 0 to 5 went in and four fit, so 2, 3, 4 and 5 remain with the oldest at index 0.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(a->historyAt(i).value, static_cast<float>(i + 2));
    // The total includes the two calls that no longer fit in the history.
    EXPECT_EQ(a->CountCalls(Animator::CallKind::SetFloat, "Speed"), 6);
    a->ClearHistory();
    a->SetFloat("Speed", 9);
    ASSERT_EQ(a->historySize(), 1u);
    EXPECT_EQ(a->historyAt(0).value, 9.0f);
}

// `spoil` is a plain function pointer, which the lambdas below convert to because they capture
// nothing. `message` need only be a part of the error text.
struct BadGraph {
    const char* what;
    void (*spoil)(Ctl::Description&);
    const char* message;
};

TEST(AnimatorControllerTest, FaultyDescriptionsAreRefusedWithTheirPlace) {
    // Transitions are counted from 0, with the any-state one first, so index 1 is Idle -> Attack
    // and 4 is Idle -> Move. 'Idle' fails as the upper layer's default because it belongs to the
    // base layer, and a weight of 1.5 is refused here although SetLayerWeight would clamp it.
    const BadGraph cases[] = {
        {"unknown target", [](Ctl::Description& d) { d.layers[0].transitions[1].to = "Jump"; },
         "transition 1 ('Idle' -> 'Jump'): unknown target state"},
        {"unknown parameter",
         [](Ctl::Description& d) { d.layers[0].transitions[1].conditions[0].parameter = "GoAtack"; },
         "unknown parameter 'GoAtack'"},
        {"wrong mode",
         [](Ctl::Description& d) { d.layers[0].transitions[4].conditions[0].mode = Ctl::ConditionMode::If; },
         "does not fit the type of parameter 'Speed'"},
        {"no condition", [](Ctl::Description& d) { d.layers[0].transitions[1].conditions.clear(); },
         "needs a condition or an exit time"},
        {"duplicate state", [](Ctl::Description& d) { d.layers[1].states[1].name = "Aim"; },
         "state 'Aim' is defined twice"},
        {"zero length", [](Ctl::Description& d) { d.layers[0].states[0].length = 0; },
         "needs a length above 0"},
        {"bad default", [](Ctl::Description& d) { d.layers[1].defaultState = "Idle"; },
         "default state 'Idle'"},
        {"no layers", [](Ctl::Description& d) { d.layers.clear(); }, "at least one layer"},
        {"bad weight", [](Ctl::Description& d) { d.layers[1].defaultWeight = 1.5f; }, "defaultWeight"},
        {"duplicate parameter", [](Ctl::Description& d) { d.parameters[1].name = "GoAttack"; },
         "parameter 'GoAttack' is defined twice"},
    };
    for (const BadGraph& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that one fault does not hide the next.
        Ctl::Description d = CharacterGraph();
        c.spoil(d);
        std::string error;
        EXPECT_FALSE(Ctl::Create(d, &error).has_value());
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find("animator 'character'"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace horde
