/*
 * Feeds touches to the fixture's touch screen, runs frames and checks which objects hear down, up,
 * click, enter and exit, in which order, and which buttons raise onClick. Listener components
 * write "object.event" strings to the shared gEvents, which tests empty with Take, while the
 * fixture's subscriptions count clicks on buttons a and b. Most tests run a frame after each touch
 * call, so that every phase is handled before the log is read. The last test removes the listeners
 * and counts heap allocations instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/IPointerEnterHandler.h"
#include "engine/ui/Text.h"
#include "tests/ui/UiFixture.h"

namespace horde {
namespace {

// Kept outside the listeners so that the record survives when a listener destroys its own object
// in the middle of an event.
std::vector<std::string> gEvents;

// A game component that listens to every pointer event, as the game's own buttons do.
class Listener : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
    HORDE_COMPONENT(Listener)
public:
    void OnPointerDown(const PointerEventData&) override {
        Log("down");
        // Destroying the object also destroys this component, so logging, which needs the name,
        // comes first and nothing may follow.
        if (destroyOnDown) DestroyImmediate(&gameObject());
    }
    void OnPointerUp(const PointerEventData&) override { Log("up"); }
    void OnPointerClick(const PointerEventData&) override {
        Log("click");
        if (destroyOnClick) DestroyImmediate(&gameObject());
    }
    void OnPointerEnter(const PointerEventData&) override { Log("enter"); }
    void OnPointerExit(const PointerEventData&) override { Log("exit"); }
    bool destroyOnClick = false;
    bool destroyOnDown = false;

private:
    void Log(const char* what) { gEvents.push_back(name() + "." + what); }
};

class PointerEventsTest : public testing::UiFixture {
protected:
    PointerEventsTest() {
        // The log is global and outlives a test, so events that an earlier test never took would
        // otherwise turn up in this one.
        gEvents.clear();
        canvas = MakeCanvas("canvas");
        // Button a covers x 100 to 300 and b covers x 400 to 600, both at y 100 to 200. So (150,
        // 150) hits a, (450, 150) hits b, and points such as (150, 600) or (900, 900) hit neither.
        a = MakeButton("a", *canvas, {100, 100, 200, 100});
        b = MakeButton("b", *canvas, {400, 100, 200, 100});
        // The listener sits on the same object as the Button, so both hear the same event and the
        // log can be compared with the click counts.
        a->gameObject().AddComponent<Listener>();
        b->gameObject().AddComponent<Listener>();
        a->onClick.Subscribe([this] { ++clicksA; });
        b->onClick.Subscribe([this] { ++clicksB; });
    }
    // Leaves the log empty, so each check covers only the events since the previous Take.
    std::vector<std::string> Take() { return std::exchange(gEvents, {}); }
    // The listener on the canvas object hears enter and exit for everything on it.
    void ListenOnCanvasToo() { canvas->gameObject().AddComponent<Listener>(); }

    Canvas* canvas = nullptr;
    Button* a = nullptr;
    Button* b = nullptr;
    int clicksA = 0, clicksB = 0;
};

using Events = std::vector<std::string>;

TEST_F(PointerEventsTest, TapOnAButtonClicksIt) {
    touches().Press(0, {150, 150});
    Frames(1);
    EXPECT_EQ(Take(), (Events{"a.enter", "a.down"}));
    EXPECT_TRUE(a->isPressed());
    touches().Release(0);
    Frames(1);
    // Lifting the finger also ends the hover, so exit follows even though the finger never moved;
    // the click comes between up and exit.
    EXPECT_EQ(Take(), (Events{"a.up", "a.click", "a.exit"}));
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
    EXPECT_FALSE(a->isPressed());
}

TEST_F(PointerEventsTest, ReleaseOverAnotherButtonClicksNeither) {
    touches().Press(0, {150, 150});
    Frames(1);
    touches().MoveTo(0, {450, 150});
    Frames(1);
    EXPECT_EQ(Take(), (Events{"a.enter", "a.down", "a.exit", "b.enter"}));
    EXPECT_FALSE(a->isPressed()) << "the finger slid off";
    touches().Release(0);
    Frames(1);
    EXPECT_EQ(Take(), (Events{"a.up", "b.exit"})) << "up goes to the pressed button, no click anywhere";
    EXPECT_EQ(clicksA + clicksB, 0);
}

TEST_F(PointerEventsTest, SlidingOffAndBackBeforeReleasingStillClicks) {
    touches().Press(0, {150, 150});
    Frames(1);
    touches().MoveTo(0, {150, 600});
    Frames(1);
    // The point differs from where the press began but lies on the same button, which is enough
    // for a click.
    touches().MoveTo(0, {160, 160});
    Frames(1);
    touches().Release(0);
    Frames(1);
    EXPECT_EQ(Take(), (Events{"a.enter", "a.down", "a.exit", "a.enter", "a.up", "a.click", "a.exit"}));
    EXPECT_EQ(clicksA, 1);
}

TEST_F(PointerEventsTest, EnterAndExitReachAncestorsOnlyWhenTheFingerLeavesThem) {
    ListenOnCanvasToo();
    touches().Press(0, {150, 150});
    Frames(1);
    // Enter goes to the hit button first and then to its ancestor. Down stops at the nearest
    // object that handles it, so the canvas listener does not log one.
    EXPECT_EQ(Take(), (Events{"a.enter", "canvas.enter", "a.down"}));
    touches().MoveTo(0, {450, 150});
    Frames(1);
    // The canvas stays hovered while the finger moves between its children.
    EXPECT_EQ(Take(), (Events{"a.exit", "b.enter"}));
    touches().MoveTo(0, {900, 1500});
    Frames(1);
    EXPECT_EQ(Take(), (Events{"b.exit", "canvas.exit"})) << "over nothing: no element of the canvas is hit";
    touches().MoveTo(0, {450, 150});
    Frames(1);
    EXPECT_EQ(Take(), (Events{"b.enter", "canvas.enter"}));
    touches().Release(0);
    Frames(1);
    // The press still belongs to a, so a hears up, while the hover has moved on to b and the
    // canvas. Press and release are on different buttons, so there is no click.
    EXPECT_EQ(Take(), (Events{"a.up", "b.exit", "canvas.exit"}));
}

TEST_F(PointerEventsTest, ClicksBubbleFromALabelToTheButtonAbove) {
    // The label's rectangle is relative to the button's corner, so it covers x 120 to 220 and y
    // 120 to 160 on screen and is what (130, 130) hits. It has no handlers of its own, so the
    // events go to a.
    GameObject* label = MakeRect("label", a->transform(), {20, 20, 100, 40});
    label->AddComponent<Text>()->SetText("BUY");
    touches().Press(0, {130, 130});
    Frames(1);
    touches().Release(0);
    Frames(1);
    EXPECT_EQ(Take(), (Events{"a.enter", "a.down", "a.up", "a.click", "a.exit"}));
    EXPECT_EQ(clicksA, 1);
}

TEST_F(PointerEventsTest, ANearerHandlerTakesTheEventsAwayFromTheButton) {
    // Same place as the label in the test above, but this child is itself a Button and handles the
    // press, so nothing is passed on to a.
    Button* inner = MakeButton("inner", a->transform(), {20, 20, 100, 40});
    int innerClicks = 0;
    inner->onClick.Subscribe([&] { ++innerClicks; });
    touches().Press(0, {130, 130});
    Frames(1);
    touches().Release(0);
    Frames(1);
    EXPECT_EQ(innerClicks, 1);
    EXPECT_EQ(clicksA, 0);
}

TEST_F(PointerEventsTest, NoClicksThroughAGroupThatIsNotInteractable) {
    auto* group = a->gameObject().AddComponent<CanvasGroup>();
    group->SetInteractable(false);
    touches().Press(0, {150, 150});
    Frames(1);
    touches().Release(0);
    Frames(1);
    EXPECT_EQ(Take(), (Events{"a.enter", "a.down", "a.up", "a.exit"}))
        << "presses still arrive, clicks do not";
    EXPECT_EQ(clicksA, 0);
    EXPECT_FALSE(a->IsInteractable());

    // The group is opened again so that only the button's own flag is off. That flag silences
    // onClick but not the Listener, which is a separate component on the object.
    group->SetInteractable(true);
    a->SetInteractable(false);
    touches().Press(0, {150, 150});
    Frames(1);
    touches().Release(0);
    Frames(1);
    EXPECT_EQ(clicksA, 0) << "a button that is not interactable raises no onClick";
    // The five are enter, down, up, click and exit, one more than with the closed group above.
    EXPECT_EQ(Take().size(), 5u) << "but other click handlers on it still hear the click";
}

TEST_F(PointerEventsTest, GroupThatLetsRaysThroughSendsTheTouchToWhatIsBelow) {
    Button* under = MakeButton("under", *canvas, {0, 0, 1080, 1920});
    // Made last, so it draws over a and b.
    int underClicks = 0;
    under->onClick.Subscribe([&] { ++underClicks; });
    auto* window = under->gameObject().AddComponent<CanvasGroup>();
    // Press and release are both given before a frame runs; two frames leave room to handle both
    // phases, and the short tap must still count as a click.
    touches().Press(0, {150, 150});
    touches().Release(0);
    Frames(2);
    EXPECT_EQ(underClicks, 1);
    EXPECT_EQ(clicksA, 0);

    // The window stays visible and on top, but rays now pass it, so the same tap reaches a and
    // underClicks stays at 1.
    window->SetBlocksRaycasts(false);
    touches().Press(0, {150, 150});
    touches().Release(0);
    Frames(2);
    EXPECT_EQ(underClicks, 1);
    EXPECT_EQ(clicksA, 1);
}

TEST_F(PointerEventsTest, CanceledTouchGetsUpAndExitButNoClick) {
    touches().Press(0, {150, 150});
    Frames(1);
    touches().Cancel(0);
    Frames(1);
    EXPECT_EQ(Take(), (Events{"a.enter", "a.down", "a.up", "a.exit"}));
    EXPECT_EQ(clicksA, 0);
}

TEST_F(PointerEventsTest, TouchBegunOffTheButtonsNeverClicksThem) {
    // The press finds no button, so no object owns it. Sliding onto a afterwards only hovers, and
    // the release has nothing to send up or click to.
    touches().Press(0, {900, 900});
    Frames(1);
    touches().MoveTo(0, {150, 150});
    Frames(1);
    touches().Release(0);
    Frames(1);
    EXPECT_EQ(Take(), (Events{"a.enter", "a.exit"}));
    EXPECT_EQ(clicksA, 0);
}

TEST_F(PointerEventsTest, OnlyTheFirstFingerIsFollowed) {
    touches().Press(0, {150, 150});
    Frames(1);
    // The second finger taps b while the first is still held on a; b hears nothing, not even
    // enter, and the first finger's press stays valid.
    touches().Press(1, {450, 150});
    Frames(1);
    touches().Release(1);
    Frames(1);
    EXPECT_EQ(Take(), (Events{"a.enter", "a.down"}));
    touches().Release(0);
    Frames(1);
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
}

TEST_F(PointerEventsTest, AHandlerMayDestroyItsButtonWhileBeingClicked) {
    a->GetComponent<Listener>()->destroyOnClick = true;
    touches().Press(0, {150, 150});
    Frames(1);
    touches().Release(0);
    Frames(1);
    // A normal tap ends with a.exit; here the object is gone before exit could be sent.
    EXPECT_EQ(Take(), (Events{"a.enter", "a.down", "a.up", "a.click"}));
    // The system goes on with the next touch as usual.
    touches().Press(0, {450, 150});
    touches().Release(0);
    Frames(2);
    EXPECT_EQ(clicksB, 1);
}

TEST_F(PointerEventsTest, AHandlerMayDestroyItsButtonWhenPressed) {
    // The object dies during down, so the later release must cope with a pressed target that no
    // longer exists.
    a->GetComponent<Listener>()->destroyOnDown = true;
    touches().Press(0, {150, 150});
    Frames(1);
    touches().Release(0);
    Frames(1);
    EXPECT_EQ(Take(), (Events{"a.enter", "a.down"}));
    EXPECT_EQ(clicksA, 0);
}

TEST_F(PointerEventsTest, AButtonHiddenWhileHeldGetsNoClick) {
    touches().Press(0, {150, 150});
    Frames(1);
    // No frame runs between hiding and releasing, so the button is already inactive when the
    // release is handled.
    a->gameObject().SetActive(false);
    touches().Release(0);
    Frames(1);
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(Take(), (Events{"a.enter", "a.down"})) << "an inactive object hears nothing";
}

TEST_F(PointerEventsTest, HeldTouchSlidingOverButtonsAllocatesNothingOnceWarm) {
    // The recording listeners allocate; the buttons alone must not.
    DestroyImmediate(a->GetComponent<Listener>());
    DestroyImmediate(b->GetComponent<Listener>());
    TouchScreen& screen = touches();
    EventSystem& events = engine->Service<EventSystem>();
    // Calls only the two input steps instead of a whole frame, so that nothing else in a frame is
    // counted. The touch screen goes first so that the event system sees the new position. Odd i
    // puts the finger on a, even i on b, so each call changes the hovered button.
    auto slide = [&](int i) {
        screen.MoveTo(0, {i % 2 ? 150.0f : 450.0f, 150});
        screen.OnInput();
        events.OnInput();
    };
    screen.Press(0, {150, 150});
    Frames(1);
    // Four slides visit both buttons twice, so that storage which grows on first use is in place
    // before counting starts.
    for (int i = 0; i < 4; ++i) slide(i);
    const uint64_t before = bench::Allocations();
    for (int i = 0; i < 30; ++i) slide(i);
    EXPECT_EQ(bench::Allocations() - before, 0u);
    ASSERT_NE(events.currentPointer(), nullptr);
    // The last slide has i = 29, which is odd, so the finger ends on a.
    EXPECT_EQ(events.currentPointer()->pointerEnter->name(), "a");
}

}  // namespace
}  // namespace horde
