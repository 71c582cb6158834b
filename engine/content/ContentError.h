#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace horde {

// Why a content load failed: the file, where in it (a JSON pointer such as "/children/3/components/0/_unit",
// or "line 3, column 7" for bad JSON; empty for the whole file), and what was expected there.
struct ContentError {
    std::string file;
    std::string pointer;
    std::string what;

    // "<file>: <pointer>: <what>", the one line the app prints. Control characters (a newline or an escape in
    // a file name, a key or a value) are shown as '?' and over-long parts are cut, so nothing in a content
    // folder can break the line or drive the terminal.
    std::string Line() const;
    bool operator==(const ContentError&) const = default;
};

// Text made safe for one line of a terminal: control bytes (C0, DEL, C1) and bytes that are not UTF-8 become
// '?', and text longer than `maxBytes` is cut at a character boundary with "..." added.
std::string SafeForLine(std::string_view text, std::size_t maxBytes);

}  // namespace horde
