#pragma once

#include "app/CommandLine.h"

namespace horde {

// One run of the game as the command line asked for it: sets up the log, the preference store, the engine and
// the content, plays frames until a stop condition (SIGINT and SIGTERM included), writes the snapshot and
// flushes the store. Returns the exit status: 0 normal end; 1 the store could not be saved at exit; 2 a bad
// argument, content, script or output file, or a snapshot that could not be written; 3 the store is held by
// another running game; 128 + N stopped by signal N. Each failure comes with one line on stderr.
int RunGame(RunOptions options);

}  // namespace horde
