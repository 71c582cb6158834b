/*
 * Turns each log call into one line for a spdlog logger, then hands the bare message to the
 * registered listeners. All calls share one state object holding the sinks, the logger and the
 * listeners. Opening or closing the file swaps the file sink and then builds a new logger around
 * the current sinks.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "engine/core/Time.h"

namespace horde {

namespace {
struct LogState {
    std::shared_ptr<spdlog::sinks::stderr_sink_mt> stderrSink =
        std::make_shared<spdlog::sinks::stderr_sink_mt>();
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> fileSink;
    std::unique_ptr<spdlog::logger> logger;
    std::optional<std::string> fileError;
    std::map<int, Log::Listener> listeners;
    std::vector<int> listenerScratch;  // reused, so logging allocates nothing once warm
    bool dispatching = false;
    int nextListener = 0;

    LogState() {
        stderrSink->set_pattern("%v");
        Rebuild();
    }
    // Run after each change of fileSink: the logger copies the sink list when built, so the old
    // one would go on using the former file.
    void Rebuild() {
        std::vector<spdlog::sink_ptr> sinks{stderrSink};
        if (fileSink) sinks.push_back(fileSink);
        logger = std::make_unique<spdlog::logger>("horde", sinks.begin(), sinks.end());
        logger->set_pattern("%v");
        logger->set_level(spdlog::level::trace);
        logger->flush_on(spdlog::level::trace);
        // A sink that cannot write throws inside the logger, which hands it here instead of to stderr.
        logger->set_error_handler([this](const std::string& message) {
            // Read before anything else here can change errno; the logger's own message serves
            // when errno is 0.
            const int code = errno;
            if (!fileError) fileError = code != 0 ? std::string(std::strerror(code)) : message;
        });
    }
};

LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    // The message goes in as an argument, so braces in it are not parsed as a format.
    s.logger->log(ToSpd(level), "[{}] [{}] {}", Time::frameCount(), LevelName(level), message);
    if (s.listeners.empty()) return;
    // Listeners may remove themselves or log again: walk a copy of the ids (a fresh one when nested).
    std::vector<int> nested;
    std::vector<int>& ids = s.dispatching ? nested : s.listenerScratch;
    ids.clear();
    for (const auto& [id, _] : s.listeners) ids.push_back(id);
    const bool outer = !s.dispatching;
    s.dispatching = true;
    for (int id : ids) {
        // Looked up again each time: with ids 1, 2, 3, if 1 removes 2, then 2 is skipped and 3
        // still runs. One added meanwhile waits for the next entry.
        auto it = s.listeners.find(id);
        if (it != s.listeners.end()) it->second(level, message);
    }
    if (outer) s.dispatching = false;
}

bool Log::OpenFile(const std::string& path) {
    LogState& s = State();
    try {
        // Made before the state is touched, so a failed open leaves the previous file and its
        // error in place.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
        sink->set_pattern("%v");
        s.fileSink = sink;
        s.fileError.reset();
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
    s.Rebuild();
    return true;
}

std::optional<std::string> Log::FileError() {
    return State().fileError;
}

void Log::CloseFile() {
    LogState& s = State();
    s.fileSink.reset();
    // Replacing the logger drops its hold on the sink too; fileError stays readable.
    s.Rebuild();
}

void Log::SetStderrLevel(LogLevel level) {
    // Set on the sink, which outlives rebuilds, so the level holds across file changes.
    State().stderrSink->set_level(ToSpd(level));
}

int Log::AddListener(Listener listener) {
    LogState& s = State();
    // Ids start at 1 and rise, so the map's order is the order of registration.
    int id = ++s.nextListener;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

void Log::RemoveListener(int id) {
    State().listeners.erase(id);
}

}  // namespace horde
