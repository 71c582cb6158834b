#pragma once

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace horde {

enum class LogLevel { Info, Warning, Error };

// The engine log: one line per entry, "[<frame>] [<level>] <message>", to stderr and optionally a file.
// The frame is the running engine's frame count (0 when no engine runs).
class Log {
public:
    static void Write(LogLevel level, std::string_view message);
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
    }

    // Also writes every line to this file (truncated first). Returns false if it cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    // Why a line could not be written to the file opened by OpenFile (a full disk), from the first failure
    // on; empty while every line got there.
    static std::optional<std::string> FileError();
    // Lines below this level do not reach stderr (the file and listeners still get them).
    static void SetStderrLevel(LogLevel level);
    static const char* LevelName(LogLevel level);

    using Listener = std::function<void(LogLevel, std::string_view message)>;
    // Listeners see the bare message; tests use them through LogCapture.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
};

}  // namespace horde
