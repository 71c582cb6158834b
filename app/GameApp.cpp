/*
 * Drives one App from Init to Shutdown; a nonzero status from Init ends the run before any frame,
 * without Shutdown.
 */
#include "app/GameApp.h"

#include "app/App.h"

namespace horde {

int RunGame(RunOptions options) {
    App app(std::move(options));
    if (const int status = app.Init()) return status;
    while (app.Frame()) {
    }
    return app.Shutdown();
}

}  // namespace horde
