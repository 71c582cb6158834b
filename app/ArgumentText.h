#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace horde {

// Reading numbers typed by people (flags, script lines) and quoting their text back in one-line errors.

// Quotes text for an error line: control bytes become '?' and long text is cut, so nothing typed can break
// the line or drive the terminal.
std::string QuoteForError(std::string_view text);

// A path given by a person, for an error line: control bytes become '?'; only a path past 300 bytes is cut.
// Unquoted, as error lines name files ("<path>:3: ...").
std::string PathForError(std::string_view path);

// A finite decimal number, the whole text and nothing else ("-0" reads as zero).
std::optional<double> ParseNumber(std::string_view text);

// A finite number >= 0 (a duration in seconds).
std::optional<double> ParseSeconds(std::string_view text);

// A whole number >= 0 that fits Int, the whole text and nothing else.
template <class Int>
std::optional<Int> ParseWhole(std::string_view text) {
    Int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    if constexpr (std::is_signed_v<Int>) {
        if (value < 0) return std::nullopt;
    }
    return value;
}

}  // namespace horde
