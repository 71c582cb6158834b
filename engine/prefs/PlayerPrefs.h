#pragma once

#include <memory>
#include <string>

#include "engine/prefs/PrefsStore.h"

namespace horde {

// The process-wide preference store that game code reads and writes. Getters return the default when the key
// is absent or holds another kind. Changes are kept in memory until Save.
class PlayerPrefs {
public:
    // Installs the store (the app: SqlitePrefsStore::Open; tests: a MemoryPrefsStore) and drops the previous
    // one as it is, without flushing it. nullptr uninstalls. Like all process-wide state the store is dropped
    // when an engine is created and when it goes, so install it after creating the engine and Save before
    // the engine is destroyed.
    static void Use(std::unique_ptr<PrefsStore> store);
    // Uninstalls the store and hands it back (nullptr if none), unflushed: to carry one store over to the
    // next engine, as a new run of the game over the same file would.
    static std::unique_ptr<PrefsStore> Release();
    // Asserts that a store is installed; in release it falls back to an in-memory store that is never saved.
    static PrefsStore& Store();

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Flushes the store. False when the write failed; the changes stay pending for the next Save.
    static bool Save();
    // Saves that succeeded since the process started: a platform whose files reach lasting storage only when
    // it copies them there (the browser's IndexedDB) copies after each one.
    static int SavedCount();
};

}  // namespace horde
