#include "engine/prefs/MemoryPrefsStore.h"

#include <cmath>

#include "engine/core/Log.h"

namespace horde {

namespace {
template <class T>
std::optional<T> GetAs(const PrefValue* value) {
    if (value == nullptr) return std::nullopt;
    if (const T* v = std::get_if<T>(value)) return *v;
    return std::nullopt;
}
}  // namespace

const PrefValue* MemoryPrefsStore::Find(const std::string& key) const {
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &it->second;
}

std::optional<int> MemoryPrefsStore::GetInt(const std::string& key) const {
    return GetAs<int>(Find(key));
}
std::optional<float> MemoryPrefsStore::GetFloat(const std::string& key) const {
    return GetAs<float>(Find(key));
}
std::optional<std::string> MemoryPrefsStore::GetString(const std::string& key) const {
    return GetAs<std::string>(Find(key));
}
bool MemoryPrefsStore::HasKey(const std::string& key) const {
    return Find(key) != nullptr;
}

void MemoryPrefsStore::SetInt(const std::string& key, int value) {
    _values.insert_or_assign(key, value);
}

void MemoryPrefsStore::SetFloat(const std::string& key, float value) {
    // SQLite turns a NaN into NULL, which the file's NOT NULL column rejects: one NaN would fail every later
    // flush. It is refused here too so that both stores behave alike.
    if (std::isnan(value)) {
        Log::Error("Prefs: refused to store NaN under '{}'; the key keeps its previous value", key);
        return;
    }
    _values.insert_or_assign(key, value);
}

void MemoryPrefsStore::SetString(const std::string& key, const std::string& value) {
    _values.insert_or_assign(key, value);
}

void MemoryPrefsStore::DeleteKey(const std::string& key) {
    _values.erase(key);
}
void MemoryPrefsStore::DeleteAll() {
    _values.clear();
}

bool MemoryPrefsStore::Flush() {
    ++_flushCount;
    return true;
}

}  // namespace horde
