#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/PrefsStore.h"

namespace horde {

// The preference file: an SQLite database with one table
//   prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), value NOT NULL)
// read whole at Open. Changes stay in memory until Flush, which writes them in one transaction.
class SqlitePrefsStore final : public PrefsStore {
public:
    // A missing or empty file is a fresh store; the first flush with something to write creates it and its
    // folders. A file that is not a readable store (not a database, damaged, no prefs table, a table of
    // another shape, a row that does not read as its kind) is renamed to path.corrupt-N (N the first free
    // number, from 1), a warning names both files, and the store starts empty. nullptr, with an error in the
    // log, when the file cannot be read for a reason outside its contents (no permission, a folder at path,
    // locked by another process) or a bad file cannot be renamed: the file is left untouched then, and the
    // caller decides what to run on.
    static std::unique_ptr<SqlitePrefsStore> Open(const std::string& path);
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
