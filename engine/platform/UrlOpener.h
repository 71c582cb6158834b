#pragma once

#include <string_view>

namespace horde {

// Opens a web page in the system's browser. The address is checked first (a plain absolute http:// or
// https:// address with a host, made only of the characters an address carries unescaped), written to the log
// as "OpenURL: <address>", and then, when the system opener is switched on, handed to `xdg-open` as one
// argument of an argument vector: no shell ever sees it. Headless the opener is off and the call only logs.
class UrlOpener {
public:
    UrlOpener() = delete;

    // False, with a warning in the log, for an address that is not a plain web address or when the opener
    // could not be started; true when it was logged (and started, if switched on).
    static bool Open(std::string_view address);

    static bool IsWebAddress(std::string_view address);

    // Off by default (headless); the windowed game switches it on.
    static void SetSystemOpenerEnabled(bool enabled);
    static bool SystemOpenerEnabled();
    // Addresses Open accepted in the current engine's run.
    static int OpenedCount();
};

}  // namespace horde
