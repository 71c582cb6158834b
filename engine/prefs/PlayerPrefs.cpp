/*
 * Forwards static preference calls to one process-wide store held in a function-local static.
 * Reads, writes and saves reach it through Store(), which puts a memory store in an empty slot, so
 * Use must come before the first access. The save counter lives apart from the store and outlasts
 * it.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefsStore.h"

namespace horde {

namespace {
std::unique_ptr<PrefsStore>& Installed() {
    static std::unique_ptr<PrefsStore> store;
    return store;
}
void Uninstall() {
    Installed().reset();
}
// Uninstall leaves this alone, so the count runs on across stores and engines.
int savedCount = 0;
}  // namespace

HORDE_PROCESS_STATE_RESET(Uninstall);

void PlayerPrefs::Use(std::unique_ptr<PrefsStore> store) {
    Installed() = std::move(store);
}

// Moving out empties the slot, so the next access takes the fallback in Store().
std::unique_ptr<PrefsStore> PlayerPrefs::Release() {
    return std::move(Installed());
}

PrefsStore& PlayerPrefs::Store() {
    std::unique_ptr<PrefsStore>& store = Installed();
    if (!store) {
        assert(false &&
               "PlayerPrefs used before a store was installed: call PlayerPrefs::Use(...) at start-up "
               "(tests: PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>()))");
        Log::Error("PlayerPrefs: no store installed; using an in-memory store that is never saved");
        // The fallback stays installed, so the error is logged once and later calls share its
        // values until Use replaces it and drops them.
        store = std::make_unique<MemoryPrefsStore>();
    }
    return *store;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    return Store().GetInt(key).value_or(defaultValue);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return Store().GetFloat(key).value_or(defaultValue);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    std::optional<std::string> value = Store().GetString(key);
    return value ? std::move(*value) : defaultValue;
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
    Store().SetInt(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Store().SetFloat(key, value);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Store().SetString(key, value);
}
bool PlayerPrefs::HasKey(const std::string& key) {
    return Store().HasKey(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
    Store().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    Store().DeleteAll();
}
bool PlayerPrefs::Save() {
    // A flush with nothing pending also succeeds, so it is counted too.
    if (!Store().Flush()) return false;
    ++savedCount;
    return true;
}

int PlayerPrefs::SavedCount() {
    return savedCount;
}

}  // namespace horde
