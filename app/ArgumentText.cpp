/*
 * Makes typed text printable in one-line errors and turns typed numbers into doubles. The parsers
 * report bad input only as nullopt, so wording the message is left to the caller.
 */
#include "app/ArgumentText.h"

#include <cmath>

#include "engine/core/StdCompat.h"

namespace horde {

namespace {
// Longest piece of a bad value quoted back; the rest is cut so the error stays one readable line.
constexpr std::size_t kMaxQuoted = 60;
}  // namespace

std::string QuoteForError(std::string_view text) {
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < kMaxQuoted; ++i) {
        // Through a signed char, bytes from 0x80 up would be negative, pass the < 0x20 test and
        // turn UTF-8 letters into '?'.
        const auto c = static_cast<unsigned char>(text[i]);
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    if (text.size() > kMaxQuoted) out += "...";
    out += "'";
    return out;
}

std::string PathForError(std::string_view path) {
    constexpr std::size_t kMaxPath = 300;
    std::string out;
    for (std::size_t i = 0; i < path.size() && i < kMaxPath; ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    if (path.size() > kMaxPath) out += "...";
    return out;
}

std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = FromCharsDouble(text.data(), end, value);
    // Stopping before the end refuses "1.5x"; the finite check keeps infinities and NaN from
    // callers.
    if (text.empty() || ec != std::errc{} || ptr != end || !std::isfinite(value)) return std::nullopt;
    // -0.0 equals 0, so it leaves here as plain 0.0.
    return value == 0 ? 0.0 : value;
}

std::optional<double> ParseSeconds(std::string_view text) {
    auto value = ParseNumber(text);
    // NaN would slip past this comparison, but ParseNumber has already refused it.
    if (!value || *value < 0) return std::nullopt;
    return value;
}

}  // namespace horde
