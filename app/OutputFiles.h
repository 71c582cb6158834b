#pragma once

#include <optional>
#include <string>
#include <vector>

namespace horde {

// What a run reads, which no output may name.
struct RunInputs {
    std::string prefsPath;
    std::string contentDir;
    std::optional<std::string> scriptPath;
};

// One output as error lines name it ("--log", "--snapshot", or a script's "snapshot NAME") and its path.
struct OutputPath {
    std::string flag;
    std::string path;
};

// Checks the output paths (--log, --analytics, --snapshot, --screenshot) before anything runs, by one rule
// for all: none may be the preference store or one of its side files, the script, a file in the content
// folder (the same file after resolving links, or a hard link to it) or another output's path, nor a folder;
// missing folders on the way are made. The one error line ("horde: --log: ...") for the first that cannot be
// used.
std::optional<std::string> CheckOutputPaths(const std::vector<OutputPath>& outputs, const RunInputs& inputs);

// One output of `outputs` by that rule.
std::optional<std::string> CheckOutputPath(const OutputPath& output, const RunInputs& inputs,
                                           const std::vector<OutputPath>& outputs);
// Only whether a path written during the run (a script's snapshot) names an input or one of `outputs`; a
// folder there shows when the write fails.
std::optional<std::string> CheckOutputConflicts(const OutputPath& output, const RunInputs& inputs,
                                                const std::vector<OutputPath>& outputs);

// Writes `text` to `path` so that a failed write never leaves a cut or empty file behind: into a new file in
// the same folder, flushed and checked, then renamed over `path`. The rename replaces a link planted at
// `path` instead of writing through it. A path that is a device or FIFO (/dev/stdout, /dev/full) is written
// in place, every write checked. False with `error` saying why.
bool WriteFileReplacing(const std::string& path, const std::string& text, std::string& error);

}  // namespace horde
