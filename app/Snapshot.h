#pragma once

#include <string>

namespace horde {

// The state snapshot of the running game as one JSON document (fields of subsystems that do not exist yet are
// empty). Needs a running engine. `hapticsPlayed` is counted by the caller from the haptics layer's log
// lines.
std::string BuildSnapshot(int hapticsPlayed);

// Writes the snapshot to `path`; false (and one error line on stderr) if the file cannot be written.
bool WriteSnapshot(const std::string& path, int hapticsPlayed);

}  // namespace horde
