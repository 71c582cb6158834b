#pragma once

namespace horde {

// The rate-us counters in the preference store: plain keys, written without a flush.
class RateUsHandler {
public:
    RateUsHandler() = delete;

    static constexpr const char* NEVER_SHOW_POPUP = "NeverShowPopup";
    static constexpr const char* NUMBER_OF_SESSIONS = "NumberOfSessions";

    // Only a stored 1 reads true.
    static bool NeverShowPopup();
    static void SetNeverShowPopup(bool value);
    static int NumberOfSessions();
    static void SetNumberOfSessions(int value);
};

}  // namespace horde
