/*
 * Registers a log listener for the object's lifetime and keeps each message's text and level in
 * two vectors that grow together, so tests can query what was logged.
 */
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace horde::testing {

// Collects the log messages written while it lives.
class LogCapture {
public:
    LogCapture() {
        // The listener holds this object's address, which is why copying is deleted and the
        // destructor removes the listener by its id.
        _id = Log::AddListener([this](LogLevel level, std::string_view m) {
            _lines.emplace_back(m);
            _levels.push_back(level);
        });
    }
    ~LogCapture() { Log::RemoveListener(_id); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return _lines; }
    bool Contains(std::string_view line) const {
        // Matches a whole message, not a part of it; ContainsPrefix is the looser check.
        return std::find(_lines.begin(), _lines.end(), line) != _lines.end();
    }
    size_t Count(std::string_view line) const {
        return static_cast<size_t>(std::count(_lines.begin(), _lines.end(), line));
    }
    bool ContainsPrefix(std::string_view prefix) const {
        return std::any_of(_lines.begin(), _lines.end(),
                           [&](const std::string& l) { return l.starts_with(prefix); });
    }
    size_t CountLevel(LogLevel level) const {
        return static_cast<size_t>(std::count(_levels.begin(), _levels.end(), level));
    }
    // Empties both vectors together but leaves the listener registered, so later messages are
    // still collected.
    void Clear() {
        _lines.clear();
        _levels.clear();
    }

private:
    int _id = 0;
    std::vector<std::string> _lines;
    std::vector<LogLevel> _levels;
};

}  // namespace horde::testing
