#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/input/TouchScreen.h"
#include "game/horde/TouchInput.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

// The level's touch reader on the engine's touch screen, with every event it raises written down in order.
class TouchInputTest : public EngineFixture {
protected:
    TouchInputTest() : screen(engine->Service<TouchScreen>()) {
        input = Make("TouchInput")->AddComponent<TouchInput>();
        input->OnTouchBegan.Subscribe([this](Vec2 p) { events.push_back(Line("began", p)); });
        input->OnTouchStay.Subscribe([this](Vec2 v) { events.push_back(Line("stay", v)); });
        input->OnTouchStayScreenPos.Subscribe([this](Vec2 p) { events.push_back(Line("pos", p)); });
        input->OnTouchEnded.Subscribe([this] { events.push_back("ended"); });
    }
    static std::string Line(const char* what, Vec2 v) {
        return std::string(what) + " " + std::to_string(static_cast<int>(std::lround(v.x))) + "," +
               std::to_string(static_cast<int>(std::lround(v.y)));
    }

    TouchScreen& screen;
    TouchInput* input = nullptr;
    std::vector<std::string> events;
};

TEST_F(TouchInputTest, TheSteeringOffsetGrowsWithTheFingerAndIsCappedAtTheReach) {
    screen.Press(0, Vec2(500, 500));
    Frames(1);
    screen.MoveTo(0, Vec2(530, 500));  // 30 px: inside the reach of 70
    Frames(1);
    screen.MoveTo(0, Vec2(500, 700));  // 200 px up: capped to 70 in the same direction
    Frames(1);
    Frames(1);  // held still: the same offset again
    screen.Release(0);
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"began 500,500", "stay 30,0", "pos 530,500", "stay 0,70",
                                                "pos 500,700", "stay 0,70", "pos 500,700", "ended"}));
    EXPECT_FALSE(input->TouchBegan());
}

TEST_F(TouchInputTest, SwitchingOffEndsTheTouchAtOnceAndSilencesTheScreen) {
    input->TurnOffInput();
    EXPECT_EQ(events, std::vector<std::string>{"ended"}) << "raised even with no finger down";
    screen.Press(0, Vec2(100, 100));
    Frames(3);
    EXPECT_EQ(events.size(), 1u) << "nothing is read while input is off";

    // A finger that was already down is measured from the last start point (the origin: none began yet).
    input->TurnOnInput();
    screen.MoveTo(0, Vec2(30, 40));
    Frames(1);
    EXPECT_EQ(events.back(), "pos 30,40");
    EXPECT_EQ(events[events.size() - 2], "stay 30,40");
}

TEST_F(TouchInputTest, ACancelledTouchRaisesNoEndAndASecondFingerChangesNothing) {
    screen.Press(0, Vec2(200, 200));
    Frames(1);
    screen.Press(1, Vec2(900, 900));
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"began 200,200", "stay 0,0", "pos 200,200"}));
    screen.Cancel(0);
    Frames(1);
    EXPECT_EQ(events.size(), 3u) << "a cancelled touch raises nothing, no end either";
    // The other finger is the first touch from then on and is measured from the old start point.
    Frames(1);
    EXPECT_EQ(events.back(), "pos 900,900");
    EXPECT_EQ(std::count(events.begin(), events.end(), "ended"), 0);
}

TEST_F(TouchInputTest, TheReachIsConvertedByTheCanvasScale) {
    EXPECT_EQ(input->MaxTouchShift(), 70.0f) << "no canvas set: canvas units are pixels";
    GameObject* canvas = Make("Canvas");
    canvas->transform().SetLocalScale(Vec3(2, 2, 1));
    engine->world().BeginBatch();
    TouchInput* scaled = Make("Scaled")->AddComponent<TouchInput>();
    scaled->SetParentCanvas(&canvas->transform());
    engine->world().EndBatch();
    EXPECT_EQ(scaled->MaxTouchShift(), 140.0f);
    EXPECT_EQ(TouchInput::Instance(), scaled) << "the instance is the last one created";
}

}  // namespace
}  // namespace horde::testing
