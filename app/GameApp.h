#pragma once

#include "app/CommandLine.h"

namespace horde {

// One run of the game as the command line asked for it, on the desktop or headless: an App played frame after
// frame until a stop condition (SIGINT and SIGTERM included), then shut down. Returns the exit status: 0
// normal end; 1 the store could not be saved at exit; 2 a bad argument, content, script or output file, or a
// snapshot that could not be written; 3 the store is held by another running game; 128 + N stopped by signal
// N. Each failure comes with one line on stderr.
int RunGame(RunOptions options);

}  // namespace horde
