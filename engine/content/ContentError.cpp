#include "engine/content/ContentError.h"

namespace horde {

namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when the bytes there are not one.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

std::string SafeForLine(std::string_view text, std::size_t maxBytes) {
    std::string out;
    out.reserve(text.size() < maxBytes ? text.size() : maxBytes + 3);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = Utf8Length(text, i);
        // C1 controls (U+0080..U+009F) are read as escapes by some terminals, like ESC itself.
        const bool control = c < 0x20 || c == 0x7f ||
                             (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
        const std::size_t shown = (length == 0 || control) ? 1 : length;
        if (out.size() + shown > maxBytes) {
            out += "...";
            return out;
        }
        if (length == 0 || control)
            out += '?';
        else
            out.append(text.substr(i, length));
        i += length == 0 ? 1 : length;
    }
    return out;
}

std::string ContentError::Line() const {
    // Generous bounds: real paths and pointers fit whole; only hostile ones are cut.
    constexpr std::size_t kMaxFile = 300;
    constexpr std::size_t kMaxPointer = 200;
    constexpr std::size_t kMaxWhat = 600;
    std::string line = SafeForLine(file, kMaxFile) + ": ";
    if (!pointer.empty()) line += SafeForLine(pointer, kMaxPointer) + ": ";
    return line + SafeForLine(what, kMaxWhat);
}

}  // namespace horde
