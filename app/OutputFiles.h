#pragma once

#include <optional>
#include <string>

namespace horde {

// Checks an output path (--log, --analytics, --snapshot, --screenshot) before anything runs, by one rule for
// all: it must not be the preference store or one of its side files (the same file after resolving links),
// nor a folder; missing folders on the way are made. The one error line ("horde: --log: ...") when it cannot
// be used.
std::optional<std::string> CheckOutputPath(const std::string& flag, const std::string& path,
                                           const std::string& prefsPath);

// Writes `text` to `path` so that a failed write never leaves a cut or empty file behind: into a new file in
// the same folder, flushed and checked, then renamed over `path`. The rename replaces a link planted at
// `path` instead of writing through it. A path that is a device or FIFO (/dev/stdout, /dev/full) is written
// in place, every write checked. False with `error` saying why.
bool WriteFileReplacing(const std::string& path, const std::string& text, std::string& error);

}  // namespace horde
