#pragma once

#include "app/CommandLine.h"

namespace horde {

// One run of the game as the command line asked for it: sets up the log, the preference store, the engine and
// the content, plays frames until a stop condition, writes the snapshot and flushes the store. Returns the
// exit status (0 normal end, 2 bad content, script or file argument, with one line on stderr).
int RunGame(RunOptions options);

}  // namespace horde
