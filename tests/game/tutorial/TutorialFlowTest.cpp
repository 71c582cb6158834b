/*
 * Plays the tutorial against a real merge board and checks, after each player action, what the
 * player may do, how much money there is and which pointers are on screen. The fixture writes the
 * saved values, creates the pointers and sensors, and hands them to the tutorial just before the
 * first frame. Tests then buy, drag and start through the board, or raise the sensors' events
 * directly, and run frames so that animations settle before the checks. Progress lives in two
 * places, the preference store and the running session, and the restart tests keep or drop the two
 * separately.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchScreen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/common/ResourceHandler.h"
#include "game/merge/MergeCell.h"
#include "game/opposition/BushesToHide.h"
#include "game/opposition/InfestedLocator.h"
#include "game/tutorial/Arrow.h"
#include "game/tutorial/Hand.h"
#include "game/tutorial/InfestedHand.h"
#include "game/tutorial/SteerHand.h"
#include "game/tutorial/Tutorial.h"
#include "game/tutorial/WorldArrow.h"
#include "tests/game/merge/MergeBoardFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

using Enums::ResourceType;

// The merge phase of the first level with the tutorial wired to its board. The tutorial is created before the
// board, so only its execution order can make its first update come after the board's.
class TutorialFlowTest : public MergeBoardFixture {
protected:
    // The saved values are written before the board is built, so that the build starts from them.
    // Leaving `done` false or the squad empty clears nothing: whatever the store already holds
    // stays in force, which RebuildLevel depends on to keep the saved step. A second build in one
    // test needs handImages cleared first, because the hands are appended to it.
    void BuildWithTutorial(int money, bool done = false, const std::vector<int>& savedSquad = {}) {
        PlayerPrefs::SetInt("DataValue Money", money);
        if (done) SetTutorialDone(true);
        if (!savedSquad.empty()) SaveSquad(savedSquad);
        GameObject* object = Make("Tutorial");
        tutorial = object->AddComponent<Tutorial>();
        buyHand = MakeHand<Hand>("BuyHand");
        startHand = MakeHand<Hand>("StartHand");
        infestedHand = MakeHand<InfestedHand>("InfestedHand");
        GameObject* arrowObject = Make("MergeArrow");
        mergeArrow = arrowObject->AddComponent<Arrow>();
        mergeArrowImage = Make("Picture", &arrowObject->transform())->AddComponent<Image>();
        mergeArrow->SetImage(mergeArrowImage);
        // The loop variable is a reference to the pointer, so the assignment fills the fixture's
        // array and not a copy.
        for (WorldArrow*& arrow : attackArrows) arrow = Make("AttackArrow")->AddComponent<WorldArrow>();
        fieldArrow = Make("FieldArrow")->AddComponent<WorldArrow>();
        locator = Make("Sensor")->AddComponent<InfestedLocator>();
        bushes = Make("Bushes")->AddComponent<BushesToHide>();
        GameObject* canvas = Make("TutorialCanvas");
        canvas->AddComponent<Canvas>();
        steerHand = Make("SteerHand", &canvas->transform())->AddComponent<SteerHand>();
        steerHand->SetImages(Make("Finger", &steerHand->transform())->AddComponent<Image>(), nullptr);
        // The parts are listed in a callback because the board does not exist yet at this point.
        // The lambda captures `this` and reads `board` only when it runs, after Build has made it.
        beforeFirstFrame = [this] {
            tutorial->SetParts({buyHand,
                                startHand,
                                infestedHand,
                                mergeArrow,
                                board,
                                {attackArrows[0], attackArrows[1], attackArrows[2]},
                                fieldArrow,
                                {locator, nullptr, nullptr},
                                bushes,
                                steerHand});
        };
        Build(2, 3, 1, 10, 0.25f);
        Frames(30);  // pointers finish their scale-ups
    }

    // The picture is appended in call order, so the order of the three calls in BuildWithTutorial
    // fixes the indices HandShown takes.
    template <class T>
    T* MakeHand(const char* name) {
        GameObject* object = Make(name);
        T* hand = object->AddComponent<T>();
        Image* picture = Make("Hand", &object->transform())->AddComponent<Image>();
        Image* tap = Make("Tap", &picture->transform())->AddComponent<Image>();
        hand->SetImages(picture, tap);
        handImages.push_back(picture);
        return hand;
    }
    // Pointers hide by scaling to zero. Tapping and pulsing only dip the scale to 0.75, so a limit
    // of 0.5 cannot mistake a dip for a hidden pointer. Pass the transform that is really scaled:
    // the picture for hands and the merge arrow, the component itself for world arrows.
    static bool Shown(const Component* pointerPart) { return pointerPart->transform().localScale().x > 0.5f; }
    bool HandShown(size_t index) const { return Shown(handImages[index]); }  // 0 buy, 1 start, 2 infested

    int Money() const { return ResourceHandler::GetResourceCount(ResourceType::Money); }
    // A cell counts as usable when it has a collider and that collider is enabled. The indices
    // come out in ascending order, so tests can compare them with a plain list.
    std::vector<int> UsableCells() const {
        std::vector<int> usable;
        for (size_t i = 0; i < board->MergeCells().size(); ++i) {
            Collider* collider = Cell(static_cast<int>(i))->MyCollider();
            if (collider && collider->enabled()) usable.push_back(static_cast<int>(i));
        }
        return usable;
    }
    // The purchase goes straight to the board and not through the button, so tests check
    // separately whether the button is interactable. Thirty frames are half a second, twice what a
    // pointer's scale-up takes.
    void Buy() {
        board->BuyNewInfested();
        Frames(30);
    }
    // The lessons of the board as the player follows them, then the start, and a second for the run's view.
    void PlayTheBoardAndStart() {
        Buy();
        DragCell(2, 0);
        Frames(30);
        Buy();
        board->StartLevel();
        // The steer hand waits 0.5 s and fades in over 0.3 s, about 48 frames, so 60 are enough to
        // see it fully shown.
        Frames(60);
    }
    // A finger on the touch screen, held still for `stillFrames`, then moved by `move` over ten frames and
    // held there another ten; released.
    void Touch(Vec2 at, int stillFrames, Vec2 move) {
        TouchScreen& screen = engine->Service<TouchScreen>();
        screen.Press(0, at);
        Frames(stillFrames + 1);
        // Positions are computed from the starting point, so rounding does not add up and the
        // tenth step lands on `at + move`. A move of (0, 60) advances 6 per frame. A zero move
        // still sends ten MoveTo calls, all to the same place.
        for (int k = 1; k <= 10; ++k) {
            screen.MoveTo(0, at + move * (static_cast<float>(k) / 10.0f));
            Frames(1);
        }
        Frames(10);
        screen.Release(0);
        Frames(2);
    }
    // What a restart does to the level: every object goes and the level is built again, in the same session.
    void RebuildLevel() {
        // The roots are gathered first, because destroying one while walking the scene's own list
        // could invalidate the loop. Unlike RestartEngine, this keeps the engine and the store, so
        // both the saved step and what the session remembers survive.
        std::vector<GameObject*> roots;
        for (const auto& scene : engine->world().scenes())
            for (const auto& root : scene->rootObjects()) roots.push_back(root.get());
        for (GameObject* root : roots) DestroyImmediate(root);
        handImages.clear();
        BuildWithTutorial(0);
    }

    // The world owns these objects. The pointers go stale when the engine restarts or the level is
    // destroyed, and are good again only after the next BuildWithTutorial.
    Tutorial* tutorial = nullptr;
    Hand* buyHand = nullptr;
    Hand* startHand = nullptr;
    InfestedHand* infestedHand = nullptr;
    Arrow* mergeArrow = nullptr;
    Image* mergeArrowImage = nullptr;
    std::vector<Image*> handImages;
    WorldArrow* attackArrows[3] = {};
    WorldArrow* fieldArrow = nullptr;
    InfestedLocator* locator = nullptr;
    BushesToHide* bushes = nullptr;
    SteerHand* steerHand = nullptr;
};

// The money follows the lessons: 0 is raised to 100, the first purchase takes it to 0, the merge
// raises it to 150 and the second purchase leaves 50.
TEST_F(TutorialFlowTest, EachStepAllowsOnlyWhatItTeachesAndGrantsTheMoneyItNeeds) {
    LogCapture log;
    BuildWithTutorial(0);

    SCOPED_TRACE("after the set-up");
    EXPECT_EQ(Money(), 100);
    EXPECT_TRUE(buy->Interactable());
    EXPECT_FALSE(start->Interactable()) << "the board's first update must run before the tutorial's";
    EXPECT_EQ(UsableCells(), std::vector<int>{});
    EXPECT_TRUE(HandShown(0));

    Buy();
    SCOPED_TRACE("after the first purchase");
    EXPECT_EQ(Money(), 0);
    ASSERT_NE(In(2), nullptr) << "the tutorial's purchase lands in cell 2";
    // Only the bought piece can be picked up. Cell 0 opens once that has happened, as the pick-up
    // test below shows.
    EXPECT_EQ(UsableCells(), std::vector<int>{2});
    EXPECT_FALSE(HandShown(0));
    EXPECT_TRUE(HandShown(2));
    EXPECT_FALSE(start->Interactable());

    DragCell(2, 0);
    Frames(30);
    SCOPED_TRACE("after the merge");
    ASSERT_NE(In(0), nullptr);
    EXPECT_EQ(In(0)->Type(), InfestedType::Average);
    EXPECT_EQ(Money(), 150);
    EXPECT_TRUE(buy->Interactable());
    EXPECT_EQ(UsableCells(), std::vector<int>{});
    EXPECT_TRUE(HandShown(0));
    EXPECT_FALSE(HandShown(2));
    EXPECT_FALSE(start->Interactable());

    Buy();
    SCOPED_TRACE("after the second purchase");
    EXPECT_EQ(Money(), 50);
    ASSERT_NE(In(2), nullptr);
    EXPECT_EQ(UsableCells(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(start->Interactable());
    EXPECT_FALSE(HandShown(0));
    EXPECT_TRUE(HandShown(1));
    EXPECT_EQ(mergeArrowImage->transform().localScale().x, 0.0f);

    // The step is saved at the start of the level, before the arrow lessons of the run, so those
    // are not repeated in a later session.
    EXPECT_FALSE(Tutorial::IsDoneSaved());
    board->StartLevel();
    Frames(30);
    SCOPED_TRACE("after the start");
    EXPECT_TRUE(Tutorial::IsDoneSaved());
    EXPECT_EQ(Saved("BuyButtonPressedCount"), 2);
    EXPECT_FALSE(HandShown(1));
    for (WorldArrow* arrow : attackArrows) EXPECT_TRUE(Shown(arrow));

    // The second sighting must change nothing: the attack arrows stay hidden and the field arrow
    // stays shown.
    locator->OnLocateInfested.Raise();
    locator->OnLocateInfested.Raise();
    Frames(30);
    for (WorldArrow* arrow : attackArrows) EXPECT_FALSE(Shown(arrow));
    EXPECT_TRUE(Shown(fieldArrow));
    bushes->OnInfestedEnter.Raise();
    Frames(30);
    EXPECT_FALSE(Shown(fieldArrow));

    // The prefix is 20 characters long, so substr(20) leaves the bare step name. Comparing the
    // whole list also catches a step reported twice or out of order.
    std::vector<std::string> funnel;
    for (const std::string& line : log.lines())
        if (line.starts_with("Analytics - Funnel: ")) funnel.push_back(line.substr(20));
    EXPECT_EQ(funnel, (std::vector<std::string>{"BuyFirstZombie", "MergeZombies", "StartFirstLevel",
                                                "AttackCivilians"}));
}

// A grant raises the money to a target and does not add a fixed sum: 30 becomes 100, a gain of 70,
// while 500 stays 500 and is 400 after the purchase. The case of exactly 100 covers the boundary.
TEST_F(TutorialFlowTest, TheGrantsTopTheMoneyUpAndNeverTakeAnyAway) {
    struct Case {
        int money;
        int afterSetUp;
    };
    for (const Case& c : {Case{0, 100}, Case{30, 100}, Case{100, 100}, Case{500, 500}}) {
        SCOPED_TRACE(c.money);
        RestartEngine();
        // A fresh store keeps the previous case's purchase and squad out of this one.
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        handImages.clear();
        BuildWithTutorial(c.money);
        EXPECT_EQ(Money(), c.afterSetUp);
        Buy();
        EXPECT_EQ(Money(), c.afterSetUp - 100) << "purchases cost 100 during the tutorial";
    }
}

// The pick-up alone moves the tutorial on and opens cell 0 beside cell 2. The next grant waits for
// the merge itself.
TEST_F(TutorialFlowTest, APickUpWithoutAMergeAdvancesOnlyToTheDragStep) {
    BuildWithTutorial(0);
    Buy();
    DragCell(2, 2);  // picked up and put back on its own cell
    Frames(30);
    EXPECT_EQ(tutorial->StepReached(), 2);
    EXPECT_EQ(UsableCells(), (std::vector<int>{0, 2}));
    EXPECT_EQ(Money(), 0) << "no grant without the merge";
    EXPECT_TRUE(Shown(mergeArrowImage));
}

// The step that hides the field arrow runs once. Here it is used up while the arrow is still
// hidden, so the later sighting shows the arrow and the second entry finds no subscriber.
TEST_F(TutorialFlowTest, TheBushesBeforeTheFirstSightingLeaveTheFieldArrowShownAfterIt) {
    BuildWithTutorial(0);
    Buy();
    DragCell(2, 0);
    Buy();
    board->StartLevel();
    bushes->OnInfestedEnter.Raise();
    Frames(30);
    EXPECT_FALSE(Shown(fieldArrow));
    locator->OnLocateInfested.Raise();
    bushes->OnInfestedEnter.Raise();  // step 7 ran already and unsubscribed
    Frames(30);
    EXPECT_TRUE(Shown(fieldArrow));
}

TEST_F(TutorialFlowTest, ARestoredSquadThatCannotMergeSkipsToTheStartInsteadOfWaitingForEver) {
    struct Case {
        const char* name;
        std::vector<int> squad;
    };
    // The position in the list is the cell and the value is the type, 0 as bought and 1 as merged.
    // The first two squads hold no equal pair, and the third fills cell 2, where the tutorial's
    // purchase has to land.
    for (const Case& c : {Case{"merged before quitting", {1}}, Case{"bought twice and quit", {1, 0}},
                          Case{"cell 2 taken", {0, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        handImages.clear();
        BuildWithTutorial(0, false, c.squad);
        EXPECT_TRUE(start->Interactable());
        EXPECT_EQ(UsableCells(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_TRUE(HandShown(1));
        EXPECT_FALSE(HandShown(0));
        // No frame runs before the check, so the step must be saved within StartLevel itself.
        board->StartLevel();
        EXPECT_TRUE(Tutorial::IsDoneSaved());
    }
}

TEST_F(TutorialFlowTest, TheSteerHandComesWithTheRunAndGoesAtTheFirstSteering) {
    BuildWithTutorial(0);
    Buy();
    DragCell(2, 0);
    Frames(30);
    Buy();
    EXPECT_FALSE(steerHand->IsVisible()) << "not over the board";
    board->StartLevel();
    Frames(60);
    EXPECT_TRUE(steerHand->IsVisible());

    Touch(Vec2(300, 300), 20, Vec2(0));
    Frames(30);
    EXPECT_TRUE(steerHand->IsVisible()) << "a press that does not move steers nothing";
    Touch(Vec2(300, 300), 5, Vec2(0, 60));
    Frames(30);
    EXPECT_FALSE(steerHand->IsVisible());
    EXPECT_FALSE(steerHand->IsShown());
    Touch(Vec2(300, 300), 5, Vec2(60, 0));
    // Five seconds are far longer than the hand's delay and fade-in, so a late return would be
    // seen.
    Frames(60 * 5);
    EXPECT_FALSE(steerHand->IsVisible()) << "once steered, it stays away";
}

// A restart builds the level again in the same session: the hand comes back only for a player who has not
// steered yet. A new session goes by the saved step alone, and the tutorial was done at the first start.
TEST_F(TutorialFlowTest, ARestartBringsTheSteerHandBackOnlyBeforeTheFirstSteering) {
    struct Case {
        const char* name;
        bool steered;
        bool shownAfterRestart;
    };
    for (const Case& c :
         {Case{"restarted before steering", false, true}, Case{"restarted after", true, false}}) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        handImages.clear();
        BuildWithTutorial(0);
        PlayTheBoardAndStart();
        ASSERT_TRUE(steerHand->IsVisible());
        if (c.steered) Touch(Vec2(300, 300), 2, Vec2(-60, 0));

        RebuildLevel();
        ASSERT_TRUE(Tutorial::IsDoneSaved());
        EXPECT_FALSE(steerHand->IsVisible()) << "not over the board of the restarted level";
        board->StartLevel();
        Frames(60);
        EXPECT_EQ(steerHand->IsVisible(), c.shownAfterRestart);

        // The store keeps the saved step, and nothing else of this.
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        handImages.clear();
        // Both cases begin this session with the same store, so the hand stays away even for the
        // player who never steered, though the rebuild above brought it back.
        BuildWithTutorial(0, true);
        board->StartLevel();
        Frames(60);
        EXPECT_FALSE(steerHand->IsVisible()) << "a new session";
    }
}

// The money stays at 30, below the 100 a running tutorial would top it up to, and StepReached
// gives -1 because no step was entered.
TEST_F(TutorialFlowTest, ADoneTutorialTouchesNothing) {
    BuildWithTutorial(30, true);
    EXPECT_EQ(Money(), 30);
    EXPECT_TRUE(start->Interactable());
    EXPECT_EQ(UsableCells(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (size_t i = 0; i < handImages.size(); ++i) EXPECT_FALSE(HandShown(i));
    EXPECT_EQ(tutorial->StepReached(), -1);
}

}  // namespace
}  // namespace horde::testing
