#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/prefs/PrefsStore.h"

namespace horde {

// A store that lives only in memory: tests install it, and the file-backed store keeps its in-memory view in
// one. Flush writes nothing; it only counts, so tests can see when the game asked for a save.
class MemoryPrefsStore final : public PrefsStore {
public:
    MemoryPrefsStore() = default;

    std::optional<int> GetInt(const std::string& key) const override;
    std::optional<float> GetFloat(const std::string& key) const override;
    std::optional<std::string> GetString(const std::string& key) const override;
    bool HasKey(const std::string& key) const override;

    void SetInt(const std::string& key, int value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;

    bool Flush() override;
    int FlushCount() const { return _flushCount; }

    // The value under key, or nullptr; valid until the next change to the store.
    const PrefValue* Find(const std::string& key) const;
    size_t Size() const { return _values.size(); }
    const std::map<std::string, PrefValue, std::less<>>& Values() const { return _values; }

private:
    std::map<std::string, PrefValue, std::less<>> _values;
    int _flushCount = 0;
};

}  // namespace horde
