/*
 * Drives a real window on a virtual X display with synthetic SDL events and checks what reaches
 * the engine. An event pushed to the SDL queue is picked up by PumpEvents, which feeds the touch
 * screen, and becomes readable through Input after engine.Step(), so the tests keep the order
 * push, pump, step, read. The display is shared by the whole suite, while engine and window are
 * new for each test. Other tests cover quit requests, the frame time cap and the developer panel,
 * which is judged by reading pixels back.
 */
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/TouchScreen.h"
#include "render/DevPanel.h"
#include "render/Window.h"
#include "tests/render/XvfbDisplay.h"

namespace horde {
namespace {

class WindowInputTest : public ::testing::Test {
protected:
    // The display's constructor sets DISPLAY, so it has to exist before SetUp opens the first
    // window.
    static void SetUpTestSuite() { _display = new testing::XvfbDisplay(); }
    static void TearDownTestSuite() {
        delete _display;
        _display = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(_display->ok()) << "the window tests need Xvfb: " << _display->error;
        std::string why;
        window = Window::TryOpen(Window::Options{}, &why);
        ASSERT_TRUE(window) << why;
    }
    // SDL_PushEvent takes a non-const pointer but copies the event into its queue, so a caller's
    // local event may go out of scope before the pump.
    void Push(const SDL_Event& event) { SDL_PushEvent(const_cast<SDL_Event*>(&event)); }
    void PushMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            // Motion and button data are separate members of the SDL_Event union, so each branch
            // fills in the window id and position of its own member.
            e.motion.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->nativeWindow()));
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->nativeWindow()));
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }

    static testing::XvfbDisplay* _display;
    Engine engine;
    std::unique_ptr<Window> window;
};
testing::XvfbDisplay* WindowInputTest::_display = nullptr;

TEST_F(WindowInputTest, MouseDragArrivesAsOneFingerInDesignPixelsWithTheOriginBottomLeft) {
    TouchScreen& touches = engine.Service<TouchScreen>();
    // SDL counts y from the top: 960 - 720 = 240 from the bottom. Design pixels are twice the
    // window's here, so (135, 240) is expected as (270, 480).
    PushMouse(SDL_MOUSEBUTTONDOWN, 135, 720);  // a quarter across, a quarter up from the bottom of 540 x 960
    ASSERT_TRUE(window->PumpEvents(touches));
    engine.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_NEAR(Input::GetTouch(0).position.x, 270, 0.5f);
    EXPECT_NEAR(Input::GetTouch(0).position.y, 480, 0.5f);

    // The window's centre: 270 * 2 = 540 across and (960 - 480) * 2 = 960 up.
    PushMouse(SDL_MOUSEMOTION, 270, 480);
    window->PumpEvents(touches);
    engine.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_NEAR(Input::GetTouch(0).position.x, 540, 0.5f);
    EXPECT_NEAR(Input::GetTouch(0).position.y, 960, 0.5f);

    PushMouse(SDL_MOUSEBUTTONUP, 270, 480);
    window->PumpEvents(touches);
    engine.Step();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(WindowInputTest, DrivenRunLeavesThePointerOutOfTheTouchScreen) {
    TouchScreen& touches = engine.Service<TouchScreen>();
    PushMouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    // The press is still pumped, but with feedInput false it must not become a touch, even after
    // the step.
    window->PumpEvents(touches, /*feedInput=*/false);
    engine.Step();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(WindowInputTest, EscapeAndClosingTheWindowAskToQuit) {
    TouchScreen& touches = engine.Service<TouchScreen>();
    // Shows that pumping returns true before Escape is pushed, so the false below comes from the
    // key.
    ASSERT_TRUE(window->PumpEvents(touches));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    Push(key);
    EXPECT_FALSE(window->PumpEvents(touches));
    EXPECT_TRUE(window->quitRequested());

    // The first window has already been asked to quit. It is closed and replaced so that the last
    // check depends on SDL_QUIT alone.
    window.reset();
    std::string why;
    window = Window::TryOpen(Window::Options{}, &why);
    ASSERT_TRUE(window) << why;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_FALSE(window->PumpEvents(touches));
}

TEST_F(WindowInputTest, FrameTimeIsClampedSoAStallCannotJump) {
    // 60 ms is longer than the 0.05 s cap passed below, so an unclamped frame time would exceed
    // it.
    SDL_Delay(60);
    EXPECT_LE(window->TakeFrameSeconds(0.05), 0.05);
    EXPECT_GE(window->TakeFrameSeconds(0.05), 0.0);
}

// The developer panel draws over the window only while open; F1 toggles it.
TEST_F(WindowInputTest, DeveloperPanelDrawsWhenToggledOpen) {
    int debuggerCalls = 0;
    DevPanel panel(*window, DevPanel::Actions{.levelNames = {"Level 1", "Level 2"},
                                              .currentLevel = [] { return 0; },
                                              .pickLevel = [](int) {},
                                              .setWindowsHidden = [](bool) {},
                                              .openMediationDebugger = [&] { ++debuggerCalls; }});
    // Counts pixels whose red, green and blue add up to more than 60, ignoring alpha: (20, 20, 20)
    // is not lit, (21, 20, 20) is.
    auto litPixels = [&] {
        const IVec2 size = window->drawableSize();
        std::vector<uint8_t> pixels(static_cast<size_t>(size.x) * size.y * 4);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int lit = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 60;
        return lit;
    };
    auto frame = [&] {
        // Clearing the default framebuffer to black first means any lit pixel was drawn by the
        // panel in this frame.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        panel.Draw(1.0 / 60);
    };
    frame();
    EXPECT_EQ(litPixels(), 0) << "a closed panel draws nothing";

    SDL_Event f1{};
    f1.type = SDL_KEYDOWN;
    f1.key.keysym.sym = SDLK_F1;
    Push(f1);
    TouchScreen& touches = engine.Service<TouchScreen>();
    window->PumpEvents(touches);
    // The window only reports how often F1 was pressed; the panel opens through the Toggle call
    // that follows.
    EXPECT_EQ(window->TakeDevPanelToggles(), 1);
    panel.Toggle();
    frame();
    frame();
    EXPECT_GT(litPixels(), 2000) << "the open panel shows";
    EXPECT_EQ(debuggerCalls, 0);
}

}  // namespace
}  // namespace horde
