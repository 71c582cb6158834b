/*
 * Builds a JSON object as text by appending to _body, whose opening brace is closed only in the
 * copy that Text returns. Each value-writing Add calls Key for the comma, quoted key and colon,
 * then appends the value and returns the object for chaining. Quote escapes keys and string values
 * alike, and asks Utf8SequenceLength how many bytes to copy whole.
 */
#include "game/services/JsonLine.h"

#include <cmath>

#include "engine/core/Log.h"

namespace horde {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when the bytes there are not one.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t minimum = 0;
    uint32_t code = 0;
    // 80 to BF are continuation bytes and cannot lead, and C0 and C1 could only begin overlong
    // forms, so the range starts at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // Checked before the loop reads ahead: a sequence cut off by the end of the text counts as
    // invalid.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits. E2 82 AC gives 0x2, then 0x82, then 0x20AC, which
        // is above the three-byte minimum of 0x800.
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not valid UTF-8.
    if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string JsonLine::Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        // Control characters without a short escape get four hex digits, so byte
                        // 1F becomes 001f after the u. JSON allows 7F unescaped, but it is escaped
                        // here too.
                        out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\\ufffd";
            // Skips just one byte, so that valid text after a bad byte survives: FF 41 gives the
            // replacement escape and then A.
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    out += '"';
    return out;
}

void JsonLine::Key(std::string_view key) {
    if (!_first) _body += ',';
    _first = false;
    _body += Quote(key);
    _body += ':';
}

JsonLine& JsonLine::Add(std::string_view key, std::string_view value) {
    Key(key);
    _body += Quote(value);
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, bool value) {
    Key(key);
    _body += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, int value) {
    Key(key);
    _body += fmt::format("{}", value);
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, uint64_t value) {
    Key(key);
    _body += fmt::format("{}", value);
    return *this;
}

JsonLine& JsonLine::Add(std::string_view key, float value) {
    Key(key);
    _body += std::isfinite(value) ? fmt::format("{}", value) : std::string("null");
    return *this;
}

}  // namespace horde
