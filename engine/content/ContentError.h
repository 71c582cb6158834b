#pragma once

#include <string>

namespace horde {

// Why a content load failed: the file, where in it (a JSON pointer such as "/children/3/components/0/_unit",
// or "line 3, column 7" for bad JSON; empty for the whole file), and what was expected there.
struct ContentError {
    std::string file;
    std::string pointer;
    std::string what;

    // "<file>: <pointer>: <what>", the one line the app prints.
    std::string Line() const {
        return pointer.empty() ? file + ": " + what : file + ": " + pointer + ": " + what;
    }
};

}  // namespace horde
