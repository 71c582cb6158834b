#pragma once

#include <cassert>
#include <cstdint>

namespace horde {

// The clock state of the running engine (Engine::clock()); read through Time.
struct EngineClock {
    double time = 0;
    double fixedTime = 0;
    float deltaTime = 0;
    float smoothDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
    int targetFrameRate = -1;
    double fixedAccumulator = 0;
};

namespace detail {
// The clock of the current engine, or nullptr when none runs. Set by the engine; read inline, because game
// code asks for the time in every Update.
extern EngineClock* currentClock;
inline EngineClock& RunningClock() {
    assert(currentClock && "no engine is running; create an Engine (tests: EngineFixture) first");
    return *currentClock;
}
}  // namespace detail

// The engine clock. Game time only: nothing here reads the wall clock.
class Time {
public:
    // Seconds the current frame advanced the clock; inside FixedUpdate it is the fixed step.
    static float deltaTime() {
        const EngineClock& c = detail::RunningClock();
        return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
    }
    // deltaTime smoothed over recent frames.
    static float smoothDeltaTime() { return detail::RunningClock().smoothDeltaTime; }
    // Seconds of one physics step (1/50 s).
    static float fixedDeltaTime() { return detail::RunningClock().fixedDeltaTime; }
    // Seconds of game time at the start of this frame.
    static double time() {
        const EngineClock& c = detail::RunningClock();
        return c.inFixedStep ? c.fixedTime : c.time;
    }
    static double fixedTime() { return detail::RunningClock().fixedTime; }
    // Frames begun since the engine started; the first frame is 1.
    static uint64_t frameCount() { return detail::currentClock ? detail::currentClock->frameCount : 0; }
    static bool inFixedTimeStep() { return detail::RunningClock().inFixedStep; }
};

class Application {
public:
    // Frames per second the window loop aims at; -1 means as fast as the display allows. Headless runs ignore
    // it.
    static int targetFrameRate() { return detail::RunningClock().targetFrameRate; }
    static void SetTargetFrameRate(int fps) { detail::RunningClock().targetFrameRate = fps; }
};

}  // namespace horde
