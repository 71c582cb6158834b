#pragma once

#include <memory>

#include "app/CommandLine.h"

namespace horde {

// One run of the game as the command line asked for it, driven one frame at a time by the platform: the
// desktop and headless loops call Frame() until it returns false, a browser calls it from its animation-frame
// callback. Init sets up the log, the preference store, the engine and the content; Shutdown writes the
// snapshot and flushes the store.
class App {
public:
    explicit App(RunOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // 0 when frames can be played; otherwise the exit status (see RunGame), its line already on stderr, and
    // Shutdown must not be called.
    int Init();
    // Plays one frame; false once the run is over (a limit, the script or the bot done, the window closed, a
    // stop signal, an error), after which Frame must not be called again.
    bool Frame();
    // Ends a run that Init started: screenshot, snapshot, store. Returns the exit status of the run.
    int Shutdown();

private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace horde
