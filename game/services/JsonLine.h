#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace horde {

// Builds one JSON object on one line, member by member, in the order they are added: the format of the
// publisher layer's output file. Strings are escaped (quotes, backslashes, control characters), and bytes
// that are not valid UTF-8 become U+FFFD so that every line stays valid JSON whatever a caller passes in.
// Floats that JSON cannot carry (NaN, infinities) are written as null.
class JsonLine {
public:
    JsonLine& Add(std::string_view key, std::string_view value);
    JsonLine& Add(std::string_view key, const char* value) { return Add(key, std::string_view(value)); }
    JsonLine& Add(std::string_view key, const std::string& value) {
        return Add(key, std::string_view(value));
    }
    JsonLine& Add(std::string_view key, bool value);
    JsonLine& Add(std::string_view key, int value);
    JsonLine& Add(std::string_view key, uint64_t value);
    JsonLine& Add(std::string_view key, float value);

    // The object so far, without a trailing newline.
    std::string Text() const { return _body + "}"; }

    // `text` as a JSON string literal, quotes included.
    static std::string Quote(std::string_view text);

private:
    void Key(std::string_view key);

    std::string _body = "{";
    bool _first = true;
};

}  // namespace horde
