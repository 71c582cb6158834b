#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace horde {

// The publisher layer behind the analytics façade. There is no vendor SDK in this game: every call is
// written, when an output file is set, as one JSON object a line, stamped with the frame it was made in:
//     {"frame":12,"call":"level_start","level_id":"1","measure_fps":true,"skin":"","game_type":""}
// The output path is a setting of the program run (`--analytics PATH`), not game state: it is not part of an
// engine's session and outlives it. Tests that set it clear it again with SetOutputPath("").
class PublisherSdk {
public:
    PublisherSdk() = delete;

    enum class LevelResult { Win = 0, Lose = 1, ManualRestart = 2 };
    using Value = std::variant<bool, int, float, std::string>;
    using Properties = std::map<std::string, Value>;

    // Opens (and truncates) the output file; an empty path stops writing. False, with one error line in the
    // log, when the file cannot be opened; nothing is written then.
    static bool SetOutputPath(const std::string& path);
    static bool IsWriting();
    // Why a call could not be written to the output file (a full disk), once one could not; empty before.
    static std::optional<std::string> OutputError();

    static void LevelStart(const std::string& levelId, bool measureFps, const std::string& skin,
                           const std::string& gameType);
    static void LevelFinished(const std::string& levelId, LevelResult result, const std::string& reason,
                              const std::string& enemy, const std::string& gameType);
    static void TutorialStep(const std::string& step, int number);
    // A named event of the publisher's event relay, with its properties as further members of the line.
    static void Event(const std::string& name, const Properties& properties = {});

    static const char* ResultName(LevelResult result);
};

}  // namespace horde
