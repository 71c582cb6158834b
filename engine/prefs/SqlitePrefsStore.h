#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PrefsStore.h"

namespace horde {

// The preference file: an SQLite database with one table
//   prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), value NOT NULL)
// read whole at Open. Changes stay in memory until Flush, which writes the keys changed since the last load
// or flush in one transaction.
class SqlitePrefsStore final : public PrefsStore {
public:
    struct Options {
        // How long to wait for a lock another process holds on the file, at open and at every flush.
        int busyTimeoutMs = 3000;
        // Hold PATH.lock (an advisory lock, taken within the busy timeout) for the store's life, so that a
        // second process on the same file is refused instead of overwriting the first one's values when it
        // flushes. The lock file holds the holder's process id.
        bool exclusive = false;
    };
    enum class OpenFailure {
        None,
        InUse,        // exclusive, and another holder keeps PATH.lock
        Unavailable,  // the file cannot be read or made (no permission, a folder at path, locked past the
                      // timeout)
        NotAStore,    // a file that is neither empty nor an SQLite database: not ours to set aside
    };

    // A missing or empty file, or a database with nothing in it, is a fresh store; the first flush with
    // something to write creates it and its folders (with `exclusive`, Open makes the folders for the lock
    // file). A file that is not a readable store (an SQLite file that is damaged, has no prefs table, or a
    // table of another shape) is renamed to path.corrupt-N (N the first free number, from 1), a warning names
    // both files, and the store starts empty; a file that fails SQLite's integrity check but whose rows read
    // is renamed the same way, and the store starts from the rows that read (written into a new file at the
    // first flush). A file without the SQLite header is refused (NotAStore) and left untouched. With
    // `exclusive` the store file is locked too, so a game whose PATH.lock was removed still keeps a second
    // one out, and each flush takes a removed or replaced PATH.lock again (or fails, when another game holds
    // the new one). Rows that do not read as their kind (an int row holding text, a NULL, an unknown kind)
    // are left out one by one: every other row is kept, a warning names each bad row's key and why, a copy of
    // the file as it was goes to path.corrupt-N, and the bad rows are deleted from the file (when the file
    // cannot be written they stay in it as they are). nullptr, with an error in the log, when the file cannot
    // be read for a reason outside its contents or a bad file cannot be renamed: the file is left untouched
    // then, and the caller decides what to run on; `failure` says which.
    static std::unique_ptr<SqlitePrefsStore> Open(const std::string& path);
    static std::unique_ptr<SqlitePrefsStore> Open(const std::string& path, const Options& options,
                                                  OpenFailure* failure = nullptr,
                                                  std::string* reason = nullptr);
    // The values a store file holds, read without writing anything and past another process's locks, for a
    // run that cannot use the file but should still show the saved progress; nullptr when nothing reads.
    static std::unique_ptr<MemoryPrefsStore> ReadSavedValues(const std::string& path);
    // Does not flush: the app calls Flush (PlayerPrefs::Save) on a clean exit.
    ~SqlitePrefsStore() override;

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

    const std::string& Path() const;
    bool HasPendingChanges() const;

private:
    struct Impl;
    explicit SqlitePrefsStore(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> _impl;
};

}  // namespace horde
