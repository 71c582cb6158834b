#pragma once

#include <string>

namespace horde::testing {

// Kills a process with SIGKILL inside every step of a save, one step per round: a child process saves as the
// game does (open the store and hold it, three flushes of a level number and the money that goes with it,
// then the close that checkpoints the log) through an SQLite file layer that counts each call it passes to
// the disk (opens, reads, writes, syncs, truncates, deletes, locks, shared-memory calls) and kills the
// process just before, or just after, call number K. After each kill the store must open as it is (nothing
// moved aside), hold a level no older than the last flush that returned and no newer than the last one
// begun, and hold the money written in the same flush as that level. K runs over every step of a save onto
// an existing store and onto a fresh one, round after round. Returns an error text, empty when every round
// held; `report` gets one line with the figures.
std::string RunSaveKills(const std::string& folder, int rounds, std::string& report);

}  // namespace horde::testing
