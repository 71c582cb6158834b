#pragma once

#include <cstdint>

namespace horde {

// The engine clock. Game time only: nothing here reads the wall clock.
class Time {
public:
    // Seconds the current frame advanced the clock; inside FixedUpdate it is the fixed step.
    static float deltaTime();
    // deltaTime smoothed over recent frames.
    static float smoothDeltaTime();
    // Seconds of one physics step (1/50 s).
    static float fixedDeltaTime();
    // Seconds of game time at the start of this frame.
    static double time();
    static double fixedTime();
    // Frames begun since the engine started; the first frame is 1.
    static uint64_t frameCount();
    static bool inFixedTimeStep();
};

class Application {
public:
    // Frames per second the window loop aims at; -1 means as fast as the display allows. Headless runs ignore
    // it.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
};

}  // namespace horde
