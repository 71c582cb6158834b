/*
 * Pins down how queued finger and mouse requests become touch phases, frame by frame. A test feeds
 * requests to the touch screen, runs a frame, and reads the result through Input or as the text
 * built by Describe. Requests wait for the next frame, and a touch begins and ends in different
 * frames, so one burst of requests can take several frames to play out. The order of requests and
 * frames is therefore what each test is about.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/TouchScreen.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

// Phases are compared as words so that a failure prints a readable name. The return after the
// switch covers a value outside the listed enumerators.
const char* PhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Canceled:
            return "Canceled";
    }
    return "?";
}

// What the game reads in one frame: "finger:phase" per touch, in index order.
std::string Describe(const TouchScreen& screen) {
    std::string out;
    for (const Touch& t : screen.touches()) {
        if (!out.empty()) out += " ";
        out += std::to_string(t.fingerId) + ":" + PhaseName(t.phase);
    }
    // A frame without touches gives a dash, which stays visible in the expected lists and in
    // failure output.
    return out.empty() ? "-" : out;
}

class TouchScreenTest : public testing::EngineFixture {
protected:
    // Looked up on each call and not kept, since a test may restart the engine between two uses.
    TouchScreen& screen() { return engine->Service<TouchScreen>(); }
};

TEST_F(TouchScreenTest, PressMoveHoldReleaseGivesOnePhasePerFrame) {
    // Each step is one frame on the same finger and engine. A step starts from the position the
    // one before it left, so reordering the steps changes the expected deltas.
    struct Step {
        const char* name;
        void (*feed)(TouchScreen&);  // before the frame
        TouchPhase phase;
        Vec2 position;
        Vec2 delta;
    };
    const Step steps[] = {
        {"press",
         [](TouchScreen& s) {
             s.Press(0, {100, 200});
         },
         TouchPhase::Began,
         {100, 200},
         {0, 0}},
        {"slide",
         [](TouchScreen& s) {
             // The delta is measured from the previous frame's position: (130, 260) - (100, 200) =
             // (30, 60).
             s.MoveTo(0, {130, 260});
         },
         TouchPhase::Moved,
         {130, 260},
         {30, 60}},
        {"hold", [](TouchScreen&) {}, TouchPhase::Stationary, {130, 260}, {0, 0}},
        {"move onto the same point",
         [](TouchScreen& s) {
             // A move request alone does not make a touch Moved; the position has to change.
             s.MoveTo(0, {130, 260});
         },
         TouchPhase::Stationary,
         {130, 260},
         {0, 0}},
        {"slide back",
         [](TouchScreen& s) {
             s.MoveTo(0, {120, 260});
         },
         TouchPhase::Moved,
         {120, 260},
         {-10, 0}},
        {"release", [](TouchScreen& s) { s.Release(0); }, TouchPhase::Ended, {120, 260}, {0, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.feed(screen());
        Frames(1);
        // This has to stop the test on failure, because the lines below read touch 0.
        ASSERT_EQ(Input::touchCount(), 1);
        const Touch t = Input::GetTouch(0);
        EXPECT_STREQ(PhaseName(t.phase), PhaseName(step.phase));
        EXPECT_EQ(t.position, step.position);
        EXPECT_EQ(t.deltaPosition, step.delta);
    }
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0) << "an ended touch is gone the frame after";
}

TEST_F(TouchScreenTest, WhatArrivesWithinOneFrameStillGivesEveryPhaseItsFrame) {
    struct Case {
        const char* name;
        void (*feed)(TouchScreen&);
        // One entry for each frame run after the whole burst has been fed; nothing more is fed in
        // between.
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {"press and release",
         [](TouchScreen& s) {
             s.Press(0, {10, 10});
             // The release is held back for a frame, so a tap shorter than a frame can still be
             // seen as Began.
             s.Release(0);
         },
         {"0:Began", "0:Ended", "-"}},
        {"press, slide, release",
         [](TouchScreen& s) {
             s.Press(0, {10, 10});
             // The slide gets no Moved frame of its own; it is folded into the Ended frame.
             s.MoveTo(0, {50, 10});
             s.Release(0);
         },
         {"0:Began", "0:Ended", "-"}},
        {"press and cancel",
         [](TouchScreen& s) {
             s.Press(3, {10, 10});
             s.Cancel(3);
         },
         {"3:Began", "3:Canceled", "-"}},
        {"release, press again",
         [](TouchScreen& s) {
             s.Press(0, {10, 10});
             s.Release(0);
             // The second press waits until the first touch has shown Ended, so it begins in frame
             // three. It is not released, which makes frame four Stationary.
             s.Press(0, {20, 20});
         },
         {"0:Began", "0:Ended", "0:Began", "0:Stationary"}},
        {"pressed twice: the first touch ends before the second begins",
         [](TouchScreen& s) {
             s.Press(0, {10, 10});
             s.Press(0, {20, 20});
         },
         {"0:Began", "0:Ended", "0:Began", "0:Stationary"}},
        {"requests for a finger that is not down are dropped",
         [](TouchScreen& s) {
             s.MoveTo(4, {1, 1});
             s.Release(4);
             s.Cancel(4);
         },
         {"-", "-"}},
        {"fingers keep their own pace",
         [](TouchScreen& s) {
             s.Press(0, {1, 1});
             s.Press(1, {2, 2});
             // A release waiting on finger 1 does not delay finger 0, which goes on to Stationary
             // in frame two.
             s.Release(1);
         },
         {"0:Began 1:Began", "0:Stationary 1:Ended", "0:Stationary"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases leave finger 0 held, so the next one needs a fresh engine.
        RestartEngine();
        c.feed(screen());
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Frames(1);
            EXPECT_EQ(Describe(screen()), c.frames[i]) << "frame " << i + 1;
        }
    }
}

TEST_F(TouchScreenTest, SlideBeforeReleaseInOneFrameEndsWhereTheFingerWent) {
    screen().Press(0, Vec2(10, 10));
    screen().MoveTo(0, Vec2(50, 30));
    screen().Release(0);
    Frames(1);
    // The move is already queued, but the Began frame still reports the point of the press.
    EXPECT_EQ(screen().GetTouch(0).position, Vec2(10, 10));
    Frames(1);
    const Touch t = screen().GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_EQ(t.position, Vec2(50, 30));
    // The ended touch carries the whole slide as its delta: 50 - 10 = 40 and 30 - 10 = 20.
    EXPECT_EQ(t.deltaPosition, Vec2(40, 20));
}

// Feeds the screen from inside a frame, as a script or the window would between reads.
class PressInUpdate : public Component {
    HORDE_COMPONENT(PressInUpdate)
public:
    // No count can be -1, so an Update that did not run cannot pass for a reading of zero.
    int countSeenInSameFrame = -1;
    void Update() override {
        // Without this guard the second frame would press finger 0 again.
        if (done) return;
        done = true;
        Engine::Current().Service<TouchScreen>().Press(0, Vec2(5, 5));
        countSeenInSameFrame = Input::touchCount();
    }
    bool done = false;
};

TEST_F(TouchScreenTest, RequestsMadeDuringAFrameWaitForTheNextOne) {
    auto* feeder = Make("feeder")->AddComponent<PressInUpdate>();
    Frames(1);
    EXPECT_EQ(feeder->countSeenInSameFrame, 0);
    EXPECT_EQ(Input::touchCount(), 0) << "phases stay put for the rest of the frame";
    Frames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
}

TEST_F(TouchScreenTest, TouchesStayInPressOrderAndCloseUpWhenOneEnds) {
    screen().Press(7, Vec2(1, 1));
    Frames(1);
    screen().Press(2, Vec2(2, 2));
    Frames(1);
    // Index order follows the presses and not the ids: finger 7 came first and stays ahead of
    // finger 2.
    EXPECT_EQ(Describe(screen()), "7:Stationary 2:Began");
    screen().Release(7);
    Frames(1);
    EXPECT_EQ(Describe(screen()), "7:Ended 2:Stationary");
    Frames(1);
    EXPECT_EQ(Describe(screen()), "2:Stationary");
    // Finger 2 has moved from index 1 to index 0, so code that follows a touch across frames must
    // go by fingerId.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
}

TEST_F(TouchScreenTest, MouseDrivesFingerZeroOnlyWhileTheButtonIsHeld) {
    screen().MouseMove(Vec2(300, 400));
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), Vec2(300, 400));
    screen().MouseDown(Vec2(300, 400));
    screen().MouseDown(Vec2(300, 400));  // a repeated down from the window is not a second press
    Frames(1);
    EXPECT_EQ(Describe(screen()), "0:Began");
    screen().MouseMove(Vec2(310, 420));
    Frames(1);
    EXPECT_EQ(Describe(screen()), "0:Moved");
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(10, 20));
    // The release brings its own position, so the touch ends at x 330 and not at the last move's
    // 310.
    screen().MouseUp(Vec2(330, 420));
    Frames(1);
    EXPECT_EQ(Describe(screen()), "0:Ended");
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(330, 420));
    screen().MouseUp(Vec2(330, 420));
    screen().MouseMove(Vec2(0, 0));
    // Two frames are run so that a phase held back by one frame would show up too.
    Frames(2);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(TouchScreenTest, ScriptedFingerZeroMovesTheMousePosition) {
    // The link works both ways: the mouse drives finger 0, and finger 0 fed directly carries the
    // mouse position along.
    screen().Press(0, Vec2(11, 12));
    Frames(1);
    EXPECT_EQ(Input::mousePosition(), Vec2(11, 12));
    screen().MoveTo(0, Vec2(21, 22));
    Frames(1);
    EXPECT_EQ(Input::mousePosition(), Vec2(21, 22));
}

}  // namespace
}  // namespace horde
