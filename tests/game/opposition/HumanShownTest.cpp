// What a player sees of the shipped humans in each state of their graphs: the signs over their heads, the
// bar, the animation of each layer, and where their bodies go and which way they face. Infested of the
// shipped templates stand in their sensors, and shipped infested leap on them.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "game/opposition/Civilian.h"
#include "game/opposition/EnemyGun.h"
#include "game/common/ResourceHandler.h"
#include "game/views/HpBarView.h"
#include "tests/game/ShippedWorld.h"

namespace horde::testing {
namespace {

// Where the humans of the table stand; the horde comes from -z, as it does up the road of a level.
const Vec3 kHumanAt(0, 0, 4);

class HumanShownTest : public ShippedWorldFixture {
public:
    // Each test has to set this before it calls a helper: Bait, Leap, Until and the sign and bar
    // readers all use it without a null check.
    Enemy* human = nullptr;

    // An infested of the shipped Weak template standing on the grid `offset` from the human: it does nothing
    // but be seen (and shot at).
    Infested* Bait(Vec3 offset) { return TakeInfested(human->transform().position() + offset); }
    // Shipped Weak infested leaping on the human from `offset`, one after another, as their attack does.
    std::vector<Infested*> Leap(int count, Vec3 offset = Vec3(-2, 0, 0)) {
        // Every attacker starts from the same spot and tries to leap in the same call, with no
        // frame run in between. The callers then step the frames in which the fight plays out.
        std::vector<Infested*> attackers;
        for (int i = 0; i < count; ++i) {
            attackers.push_back(TakeInfested(human->transform().position() + offset));
            human->TryInfestMe(*attackers.back());
        }
        return attackers;
    }
    // Steps frame by frame until the graph reaches the state, for at most 240 frames by default,
    // which is 4 seconds at 60 frames a second. A timeout is a non-fatal failure, so the caller
    // runs on unless it asserts the result. The std::string makes the comparison one of text and
    // not of pointers.
    bool Until(const char* state, int maxFrames = 240) {
        const bool reached =
            FramesUntil([&] { return std::string(human->CurrentStateName()) == state; }, maxFrames);
        EXPECT_TRUE(reached) << "never reached " << state << ", stuck in " << human->CurrentStateName();
        return reached;
    }
    // Whether a sign over the head is on screen (humans without signs show none).
    bool Sign(const char* name) const {
        // The sign is found by its path below the human. The active check takes in the parents
        // too, so a sign that is on under a switched-off Emotes object counts as not shown.
        const Transform* sign = human->transform().Find(std::string("Emotes/") + name);
        return sign && sign->gameObject().activeInHierarchy();
    }
    HpBarView* Bar() const { return human->gameObject().GetComponentInChildren<HpBarView>(); }
    bool BarOnScreen() const {
        // Only the base's own active flag is read here, unlike in Sign, so the state of its
        // parents plays no part.
        const Transform* base = human->transform().Find("HpBar/Base");
        return base && base->gameObject().activeSelf();
    }
};

// The three are compared together, so a row that expects one sign also demands that the other two
// are off.
struct Signs {
    bool alert, question, fear;
};

// An unset optional or null name means the row says nothing about that point. The plain fields are
// checked for every row through their defaults: a row that names no motion demands that the body
// stays within sideMax of its start, and one that names no shooting weight demands 0. Designated
// initializers must follow the order of declaration, so a new field has to be named in that order
// in the rows.
struct HumanRow {
    const char* state;
    const char* templateName;
    Vec3 facingAtStart;
    std::function<void(HumanShownTest&)> enter;  // puts the human into the state
    // Turned into whole frames at 60 a second. It has to end while the human is still in
    // graphState, so a longer watch can run past a short state.
    double seconds = 0;                          // watched for, after `enter`
    const char* graphState = nullptr;            // its state at the end
    std::optional<Signs> signs = {};
    std::optional<bool> barShown = {};
    std::optional<float> barFillMin = {};
    std::optional<float> barFillMax = {};
    const char* baseLayer = nullptr;  // played on layer 0
    float shootingWeight = 0;         // of layer 1 at the end
    std::optional<bool> fearParticles = {};
    std::optional<int> shotsMin = {};
    std::optional<int> shotsMax = {};
    // With a zero vector the distance along it is always 0, which fits the default bounds, and the
    // whole movement counts as sideways and is held to sideMax.
    Vec3 along = Vec3(0);  // the body's way over the watch (world, unit length; zero: it stays)
    float moveMin = 0;     // how far along it, world units
    float moveMax = 0;
    float sideMax = 0.02f;
    std::optional<Vec3> facing = {};  // ground forward at the end
    std::optional<float> bodyScale = {};
};

// GoogleTest finds this through the namespace of HumanRow and uses it for failure messages, in
// place of a dump of the row's bytes.
void PrintTo(const HumanRow& row, std::ostream* out) {
    *out << row.state;
}

const Vec3 kEast(1, 0, 0);
const Vec3 kWest(-1, 0, 0);
const Vec3 kNorth(0, 0, 1);  // world forward, away from the horde
const Vec3 kSouth(0, 0, -1);

// The rows run from calm to death, first for the armed human and then for the civilian. The
// `enter` functions leave the human on the frame in which it reaches the wanted state, so that
// `seconds` counts from there.
std::vector<HumanRow> HumanRows() {
    return {
        {.state = "armed, nothing near: stands idle",
         .templateName = "Enemy_Police",
         .facingAtStart = kEast,
         .enter = [](HumanShownTest&) {},
         .seconds = 0.5,
         .graphState = "StayIdle",
         .signs = Signs{false, false, false},
         .barShown = false,
         .baseLayer = "Idle",
         .shotsMax = 0,
         .facing = kEast},
        {.state = "armed, the horde in sight: the alert sign before the first shot",
         .templateName = "Enemy_Police",
         .facingAtStart = kEast,
         .enter =
             [](HumanShownTest& t) {
                 // Six units towards the horde is near enough to be noticed but not to be fled
                 // from; the retreat row uses 2.5 for that.
                 t.Bait(Vec3(0, 0, -6));
                 t.Until("DelayBeforeAttack");
             },
         .seconds = 0.2,
         .graphState = "DelayBeforeAttack",
         .signs = Signs{true, false, false},
         .barShown = false,
         .baseLayer = "Idle",
         .shotsMax = 0,
         .facing = kEast},
        {.state = "armed, shooting: the upper body weighed in, turned to the target",
         .templateName = "Enemy_Police",
         .facingAtStart = kEast,
         .enter =
             [](HumanShownTest& t) {
                 t.Bait(Vec3(0, 0, -6));
                 // Shots are counted from the frame this state begins, so the one shot the row
                 // asks for has to fall within its 0.35 seconds, or 21 frames.
                 t.Until("AttackInfested");
             },
         .seconds = 0.35,
         .graphState = "AttackInfested",
         .signs = Signs{true, false, false},
         .baseLayer = "Idle",
         .shootingWeight = 1,
         .shotsMin = 1,
         .facing = kSouth},
        {.state = "armed, an infested close: the fear sign, running along world forward",
         .templateName = "Enemy_Police",
         .facingAtStart = kWest,
         .enter =
             [](HumanShownTest& t) {
                 // At 2.5 units the same officer runs instead of shooting. Half a second at 3.5
                 // units a second is 1.75 units, and the row takes 1.65 to 1.85. It starts out
                 // facing west, so ending up north proves a turn.
                 t.Bait(Vec3(0, 0, -2.5f));
                 t.Until("RetreatBeforeAttack");
             },
         .seconds = 0.5,
         .graphState = "RetreatBeforeAttack",
         .signs = Signs{false, false, true},
         .baseLayer = "Run",
         .shootingWeight = 0,
         .along = kNorth,
         .moveMin = 3.5f * 0.5f - 0.1f,
         .moveMax = 3.5f * 0.5f + 0.1f,
         .sideMax = 0.05f,
         .facing = kNorth},
        {.state = "armed, the horde gone: the question sign, the gun down",
         .templateName = "Enemy_Police",
         .facingAtStart = kEast,
         .enter =
             [](HumanShownTest& t) {
                 Infested* bait = t.Bait(Vec3(0, 0, -6));
                 t.Until("AttackInfested");
                 t.Seconds(0.3);
                 // Bait takes an offset from the human, but this is a place in the world: with the
                 // human at z = 4 the infested ends up 34 units away. It is moved and not killed,
                 // so the row shows a target lost from sight.
                 bait->SetByMerge(Vec3(0, 0, -30), false);
                 t.Until("DelayAfterAttack");
             },
         .seconds = 0.1,
         .graphState = "DelayAfterAttack",
         .signs = Signs{false, true, false},
         .baseLayer = "Idle",
         .shootingWeight = 0,
         .facing = kSouth},
        {.state = "armed, after the question: turned back to its first facing",
         .templateName = "Enemy_Police",
         .facingAtStart = kEast,
         .enter =
             [](HumanShownTest& t) {
                 // The same steps as in the row before, watched for 0.6 seconds instead of 0.1. By
                 // then the graph is back in StayIdle and the body has turned from south to east,
                 // while the question sign is still up.
                 Infested* bait = t.Bait(Vec3(0, 0, -6));
                 t.Until("AttackInfested");
                 t.Seconds(0.3);
                 bait->SetByMerge(Vec3(0, 0, -30), false);
                 t.Until("DelayAfterAttack");
             },
         .seconds = 0.6,
         .graphState = "StayIdle",
         .signs = Signs{false, true, false},
         .baseLayer = "Idle",
         .shootingWeight = 0,
         .facing = kEast},
        {.state = "armed, fallen under a leap: signs gone, Death, the bar sliding down, facing the attacker",
         .templateName = "Enemy_Police",
         .facingAtStart = kEast,
         .enter =
             [](HumanShownTest& t) {
                 // The alert comes first so that a sign is already showing when the human falls;
                 // otherwise the row could not tell signs that were cleared from signs that never
                 // came on.
                 t.Bait(Vec3(0, 0, -6));
                 t.Until("DelayBeforeAttack");
                 // The leap comes from the west, at right angles to the bait in the south, so
                 // facing west means facing the attacker. One leap takes a third of the bar, and
                 // 0.2 / 1.15 / 3 is about 0.058, so the fill should be near 0.942, give or take
                 // 0.015.
                 t.Leap(1, Vec3(-2, 0, 0));
                 t.Until("BeingAttacked");
             },
         .seconds = 0.2,  // of its 0.33 s on the ground
         .graphState = "BeingAttacked",
         .signs = Signs{false, false, false},
         .barShown = true,
         .barFillMin = 1.0f - 0.2f / 1.15f / 3.0f - 0.015f,
         .barFillMax = 1.0f - 0.2f / 1.15f / 3.0f + 0.015f,
         .baseLayer = "Death",
         .shootingWeight = 0,
         .facing = kWest},
        {.state = "armed, up again after surviving: StandUp",
         .templateName = "Enemy_Police",
         .facingAtStart = kEast,
         .enter =
             [](HumanShownTest& t) {
                 // The armed human survives a single leap and gets up again; the next row needs
                 // three to kill it.
                 t.Leap(1);
                 t.Until("EnemyStandUp");
             },
         .seconds = 0.2,
         .graphState = "EnemyStandUp",
         .signs = Signs{false, false, false},
         .baseLayer = "StandUp",
         .shootingWeight = 0},
        {.state = "armed, killed: the body vanishes where it fell",
         .templateName = "Enemy_Police",
         .facingAtStart = kEast,
         .enter =
             [](HumanShownTest& t) {
                 t.Leap(3);
                 t.Until("EnemyDie");
             },
         .seconds = 0.5,
         .graphState = "EnemyDie",
         .signs = Signs{false, false, false},
         .baseLayer = "Death",
         .shootingWeight = 0,
         .bodyScale = 0.0f},
        {.state = "civilian, nothing near: stands idle",
         .templateName = "Civilian_Red",
         .facingAtStart = kSouth,
         .enter = [](HumanShownTest&) {},
         .seconds = 0.5,
         .graphState = "StayIdle",
         .barShown = false,
         .baseLayer = "Idle",
         .fearParticles = false,
         .facing = kSouth},
        {.state = "civilian, the horde near: turns and runs away from it along world forward",
         .templateName = "Civilian_Red",
         .facingAtStart = kSouth,
         .enter =
             [](HumanShownTest& t) {
                 // The civilian starts out facing the infested, so the row needs a half turn as
                 // well as the run. Half a second at 1.5 units a second is 0.75 units, and 0.70 to
                 // 0.80 is accepted.
                 t.Bait(Vec3(0, 0, -4));
                 t.Until("RunAway");
             },
         .seconds = 0.5,
         .graphState = "RunAway",
         .barShown = false,
         .baseLayer = "Run",
         .fearParticles = true,
         .along = kNorth,
         .moveMin = 1.5f * 0.5f - 0.05f,
         .moveMax = 1.5f * 0.5f + 0.05f,
         .sideMax = 0.02f,
         .facing = kNorth},
        {.state = "civilian, fallen under a leap: Death, the bar sliding to empty",
         .templateName = "Civilian_Red",
         .facingAtStart = kEast,
         .enter =
             [](HumanShownTest& t) {
                 // This leap comes from the north while the human faces east, so the expected
                 // facing can only come from a turn to the attacker. Here the bar is not divided
                 // by three: 0.2 / 1.15 is about 0.174, which leaves a fill near 0.826.
                 t.Leap(1, Vec3(0, 0, 2));
                 t.Until("BeingAttacked");
             },
         .seconds = 0.2,
         .graphState = "BeingAttacked",
         .barShown = true,
         .barFillMin = 1.0f - 0.2f / 1.15f - 0.03f,
         .barFillMax = 1.0f - 0.2f / 1.15f + 0.03f,
         .baseLayer = "Death",
         .facing = kNorth},
        {.state = "civilian, killed: the body vanishes where it fell",
         .templateName = "Civilian_Red",
         .facingAtStart = kEast,
         .enter =
             [](HumanShownTest& t) {
                 // One leap is enough for a civilian, where the armed human took three.
                 t.Leap(1);
                 t.Until("EnemyDie");
             },
         .seconds = 0.5,
         .graphState = "EnemyDie",
         .baseLayer = "Death",
         .bodyScale = 0.0f},
    };
}

// Builds the test name from the row's sentence, since GoogleTest takes only letters, digits and
// underscores there: "civilian, nothing near: stands idle" becomes CivilianNothingNearStandsIdle.
// Names must also be unique, so two rows may not differ in punctuation or spacing alone.
std::string NameOf(const ::testing::TestParamInfo<HumanRow>& info) {
    std::string name;
    bool upper = true;
    for (const char* c = info.param.state; *c; ++c) {
        // The cast is needed because the character functions are undefined for negative values,
        // which a plain char can hold.
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else if (*c != '\'') {
            // Anything else ends a word and makes the next letter a capital. An apostrophe is
            // skipped without that, so "human's" would give Humans and not HumanS.
            upper = true;
        }
    }
    return name;
}

// The parameter is mixed in beside the fixture, so the plain tests below can use HumanShownTest
// without one.
class HumanStateShown : public HumanShownTest, public ::testing::WithParamInterface<HumanRow> {};

// One row per state: the human is put into it, watched for a while, and then what it shows is read.
TEST_P(HumanStateShown, SignsBarLayersAndMotion) {
    const HumanRow& row = GetParam();
    human = MakeHuman(row.templateName, kHumanAt, row.facingAtStart);
    ASSERT_NE(human, nullptr);
    Frames(1);
    row.enter(*this);
    // Position and shot count are taken after `enter`, so what happened on the way into the state
    // does not count towards the watch.
    const Vec3 start = human->transform().position();
    const int shotsBefore = human->gun() ? human->gun()->ShotsFired() : 0;
    // Adding a half rounds to the nearest frame: 0.35 * 60 could come out just under 21 and would
    // otherwise be cut to 20.
    Frames(static_cast<int>(row.seconds * 60 + 0.5));

    if (row.graphState) {
        EXPECT_STREQ(human->CurrentStateName(), row.graphState);
    }
    if (row.signs) {
        EXPECT_EQ(Sign("Alert"), row.signs->alert) << "alert sign";
        EXPECT_EQ(Sign("Question"), row.signs->question) << "question sign";
        EXPECT_EQ(Sign("Fear"), row.signs->fear) << "fear sign";
    }
    HpBarView* bar = Bar();
    // Asked of every row, including those that say nothing of the bar, because the fill checks
    // below use it.
    ASSERT_NE(bar, nullptr);
    // This asks whether the row gave a value, not whether the value is true, so an expected false
    // is compared as well. The same goes for fearParticles.
    if (row.barShown) {
        EXPECT_EQ(BarOnScreen(), *row.barShown) << "the bar on screen";
    }
    if (row.barFillMin) {
        EXPECT_GE(bar->Fill(), *row.barFillMin);
    }
    if (row.barFillMax) {
        EXPECT_LE(bar->Fill(), *row.barFillMax);
    }

    Animator& animator = *human->animator();
    if (row.baseLayer) {
        EXPECT_EQ(animator.GetCurrentStateName(0), row.baseLayer) << "layer 0";
    }
    // Compared almost exactly, so the layer must have finished blending in or out by the end of
    // the watch.
    EXPECT_FLOAT_EQ(animator.GetLayerWeight(1), row.shootingWeight) << "the shooting layer's weight";
    if (row.fearParticles) {
        auto* civilian = dynamic_cast<Civilian*>(human);
        ASSERT_NE(civilian, nullptr);
        const Transform* fear = human->transform().Find("FearParticles");
        ASSERT_NE(fear, nullptr);
        EXPECT_EQ(fear->gameObject().GetComponent<ParticleSystem>()->isPlaying(), *row.fearParticles);
    }
    // A human without a gun counts as having fired no shots, so the shot bounds work for it too.
    const int shots = (human->gun() ? human->gun()->ShotsFired() : 0) - shotsBefore;
    if (row.shotsMin) {
        EXPECT_GE(shots, *row.shotsMin) << "shots";
    }
    if (row.shotsMax) {
        EXPECT_LE(shots, *row.shotsMax) << "shots";
    }

    Vec3 moved = human->transform().position() - start;
    // Height is left out, so only movement over the ground is measured.
    moved.y = 0;
    // Splits the movement into a part along the expected way and the rest. For a move of (0.01, 0,
    // 1.75) with kNorth, along is 1.75 and side is (0.01, 0, 0), whose length is 0.01.
    const float along = glm::dot(moved, row.along);
    const Vec3 side = moved - row.along * along;
    EXPECT_GE(along, row.moveMin) << "moved " << moved.x << ", " << moved.z;
    EXPECT_LE(along, row.moveMax) << "moved " << moved.x << ", " << moved.z;
    EXPECT_LE(glm::length(side), row.sideMax) << "moved " << moved.x << ", " << moved.z;
    if (row.facing) {
        const Vec3 forward = GroundForward(human->transform());
        // For unit vectors 0.98 allows about 11 degrees of error, enough for a turn that is still
        // settling.
        EXPECT_GT(glm::dot(forward, *row.facing), 0.98f) << "faces " << forward.x << ", " << forward.z;
    }
    if (row.bodyScale) {
        EXPECT_FLOAT_EQ(human->TransformToScale()->localScale().x, *row.bodyScale) << "body scale";
    }
}

// Each row becomes a test of its own, so one failing state does not hide the others and can be run
// by its name.
INSTANTIATE_TEST_SUITE_P(EachState, HumanStateShown, ::testing::ValuesIn(HumanRows()), NameOf);

// The "+ $" label over a killed human rises 3.5 units over a second while its alpha fades with InCubic.
TEST_F(HumanShownTest, TheKillMoneyLabelRisesAndFadesOverOneSecond) {
    struct Case {
        const char* templateName;
        const char* text;
        int money;
    };
    for (const Case& c : {Case{"Enemy_Police", "+ $15", 15}, Case{"Civilian_Red", "+ $5", 5}}) {
        SCOPED_TRACE(c.templateName);
        // Both cases run in one test body, so each needs a fresh engine and world. The pointer
        // left from the previous case must not be used again before MakeHuman replaces it.
        RestartEngine();
        BuildWorld();
        human = MakeHuman(c.templateName, kHumanAt);
        Frames(1);
        Text* label = human->moneyView();
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->enabled()) << "hidden until the death";
        const float labelY = label->transform().position().y;
        const int moneyBefore = ResourceHandler::GetResourceCount(Enums::ResourceType::Money);
        // Three leaps kill either human. The civilian needs just one, so the exact sum below also
        // shows that the others do not pay again.
        Leap(3);
        ASSERT_TRUE(Until("EnemyDie"));
        EXPECT_EQ(ResourceHandler::GetResourceCount(Enums::ResourceType::Money), moneyBefore + c.money);
        EXPECT_TRUE(label->enabled());
        EXPECT_EQ(label->text(), c.text);

        // Sampled against the easings themselves: the rise with the tweens' default OutQuad, the fade
        // InCubic.
        float lastY = labelY;
        // Each pass runs another quarter second, so t is the whole time since the death was seen
        // and the steps must stay 0.25 apart.
        for (const double t : {0.25, 0.5, 0.75}) {
            SCOPED_TRACE(t);
            Seconds(0.25);
            const float y = label->transform().position().y;
            // OutQuad gives 3.5 * (1 - 0.75 * 0.75), about 1.53 units, after a quarter second and
            // 2.625 after half. Its top speed is 7 units a second, or about 0.12 a frame, so the
            // tolerance of 0.15 covers being one frame off.
            const float rise =
                3.5f * (1.0f - (1.0f - static_cast<float>(t)) * (1.0f - static_cast<float>(t)));
            EXPECT_NEAR(y - labelY, rise, 0.15f) << "risen";
            EXPECT_GT(y, lastY) << "still rising";
            lastY = y;
            // The fade starts slowly: alpha is about 0.98 at a quarter second, 0.875 at half and
            // 0.58 at three quarters.
            const float cubic = static_cast<float>(t * t * t);
            EXPECT_NEAR(label->alpha(), 1.0f - cubic, 0.05f) << "faded";
        }
        // Brings the total to 1.05 seconds, just past the end of both tweens, so the final values
        // can be held to a much tighter tolerance.
        Seconds(0.3);
        EXPECT_NEAR(label->transform().position().y - labelY, 3.5f, 1e-3f) << "3.5 units up after a second";
        EXPECT_NEAR(label->alpha(), 0.0f, 1e-3f) << "gone after a second";
    }
}

// An infested whose hit points fall to exactly 0 (not below) is dead: the humans' sensors drop it at once and
// do not list it again while it lies inside them, so no one keeps shooting at it or runs from it.
TEST_F(HumanShownTest, AnInfestedAtExactlyZeroHitPointsLeavesTheHumansSensor) {
    human = MakeHuman("Civilian_Red", kHumanAt);
    Infested* near = Bait(Vec3(0, 0, -3));
    Frames(3);
    InfestedLocator* locator = human->Locator();
    ASSERT_EQ(locator->DetectedInfesteds().size(), 1u);
    ASSERT_TRUE(locator->HasInfestedInRange());
    // Takes exactly what is left, so the hit points land on 0 itself.
    near->TakeDamage(near->CurrentHitPoints());
    // The test means nothing if the damage leaves any other number, so it stops here in that case.
    ASSERT_EQ(near->CurrentHitPoints(), 0);
    EXPECT_FALSE(near->IsAlive());
    // No frame has run since the damage, so the sensor cannot have waited for its next update.
    EXPECT_FALSE(locator->HasInfestedInRange()) << "dropped at once";
    // Three frames were enough for the first detection, so six give the sensor time to list the
    // body again if it were going to.
    Frames(6);
    EXPECT_TRUE(locator->DetectedInfesteds().empty()) << "and not listed again while it lies inside";
}

}  // namespace
}  // namespace horde::testing
