#pragma once

#include <optional>
#include <string>
#include <variant>

namespace horde {

// A stored value has exactly one kind; setting a key with another kind replaces the value and its kind.
using PrefValue = std::variant<int, float, std::string>;

// A key-value store of saved progress. Reads always see the writes and deletes made since the last flush;
// only a flush makes them durable. Single-threaded, like the rest of the game loop.
class PrefsStore {
public:
    virtual ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Empty when the key is absent or holds another kind: an int key is not read as a float, nor the reverse.
    virtual std::optional<int> GetInt(const std::string& key) const = 0;
    virtual std::optional<float> GetFloat(const std::string& key) const = 0;
    virtual std::optional<std::string> GetString(const std::string& key) const = 0;
    virtual bool HasKey(const std::string& key) const = 0;

    virtual void SetInt(const std::string& key, int value) = 0;
    // NaN cannot be stored: it is refused with an error in the log and the key keeps what it held.
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;

    // Makes every change since the last successful flush durable, all or nothing. On failure it logs an
    // error, returns false and keeps the changes pending, so the next flush tries them again.
    virtual bool Flush() = 0;

protected:
    PrefsStore() = default;
};

}  // namespace horde
