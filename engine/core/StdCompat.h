#pragma once

// The C++20 library pieces that the browser toolchain's library (emscripten 3.1.6's libc++) lacks, given
// under the standard names where the game uses those directly, and behind our own name where a stand-in
// cannot match the standard one exactly. On the desktop every piece is the standard library's own.

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

#include <bit>
#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

// A table of containers that must exist before any other static object is made. Where the library's
// containers cannot be made at compile time (std::vector is constexpr only from libc++ 15), it is made by the
// first of the dynamic initializers instead.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 150000
#define HORDE_CONSTINIT_DECLARATION
#define HORDE_CONSTINIT_DEFINITION __attribute__((init_priority(101)))
#else
#define HORDE_CONSTINIT_DECLARATION constinit
#define HORDE_CONSTINIT_DEFINITION constinit
#endif

namespace horde {

// std::from_chars for a double in the general format, for a library without it: the whole of what the
// standard one accepts and nothing more (no leading space or '+', no hexadecimal), so that a number given on
// the command line parses alike everywhere.
inline std::from_chars_result FromCharsDoubleFallback(const char* first, const char* last, double& value) {
    const std::string_view text(first, static_cast<size_t>(last - first));
    size_t i = text.starts_with('-') ? 1 : 0;
    const auto isDigit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    size_t digits = 0;
    for (; isDigit(i); ++i) ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; isDigit(i); ++i) ++digits;
    }
    bool special = false;
    if (digits == 0) {
        // inf, infinity and nan, any case, as from_chars reads them
        const std::string_view rest = text.substr(text.starts_with('-') ? 1 : 0);
        const auto startsNoCase = [&](std::string_view word) {
            if (rest.size() < word.size()) return false;
            for (size_t k = 0; k < word.size(); ++k)
                if ((rest[k] | 0x20) != word[k]) return false;
            return true;
        };
        if (!startsNoCase("inf") && !startsNoCase("nan")) return {first, std::errc::invalid_argument};
        special = true;
    } else if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (isDigit(j)) {
            while (isDigit(j)) ++j;
            i = j;
        }
    }
    const std::string copy(special ? text : text.substr(0, i));
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {first + (end - copy.c_str()), std::errc::result_out_of_range};
    value = parsed;
    return {first + (end - copy.c_str()), std::errc{}};
}

inline std::from_chars_result FromCharsDouble(const char* first, const char* last, double& value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    return FromCharsDoubleFallback(first, last, value);
#else
    return std::from_chars(first, last, value);
#endif
}

}  // namespace horde
