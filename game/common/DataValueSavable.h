#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "engine/core/Event.h"
#include "engine/prefs/PlayerPrefs.h"

namespace horde {

// A typed value kept in the preference store under "DataValue " + SaveKey. Owned by exactly one component (or
// static store) for its whole life. The first read loads it; assignments stay in memory until the owner calls
// Save, and Save never flushes the store to disk (the next Statistics write does).
//
// An assignment does not mark the value loaded: a value assigned before it was ever read is replaced by the
// stored one at the first read.
template <class T>
class DataValueSavable {
public:
    explicit DataValueSavable(std::string saveKey) : SaveKey(std::move(saveKey)) {}
    virtual ~DataValueSavable() = default;
    DataValueSavable(const DataValueSavable&) = delete;
    DataValueSavable& operator=(const DataValueSavable&) = delete;

    // Raised with the new value by every SetValue, also when the value did not change; never by Load.
    Event<T> OnChangeValue;

    T Value() {
        if (!_isLoaded) Load();
        return _value;
    }
    void SetValue(T value) {
        _value = value;
        OnChangeValue.Raise(_value);
    }

    virtual void Load() { _isLoaded = true; }
    virtual void Save() {}
    virtual bool HasSaving() { return false; }

protected:
    std::string StoreKey() const { return "DataValue " + SaveKey; }

    T _value{};
    bool _isLoaded = false;

public:
    const std::string SaveKey;
};

// Stored as the integer 1 or 0; any other stored integer reads as false.
class BoolDataValueSavable : public DataValueSavable<bool> {
public:
    explicit BoolDataValueSavable(std::string saveKey) : DataValueSavable<bool>(std::move(saveKey)) {}

    void Load() override {
        DataValueSavable<bool>::Load();
        _value = PlayerPrefs::GetInt(StoreKey(), 0) == 1;
    }
    void Save() override {
        DataValueSavable<bool>::Save();
        PlayerPrefs::SetInt(StoreKey(), _value ? 1 : 0);
    }
    // HasSaving is deliberately the base's: a saved flag still reports false.
};

class IntDataValueSavable : public DataValueSavable<int> {
public:
    explicit IntDataValueSavable(std::string saveKey) : DataValueSavable<int>(std::move(saveKey)) {}

    void Load() override {
        DataValueSavable<int>::Load();
        _value = PlayerPrefs::GetInt(StoreKey(), 0);
    }
    void Save() override {
        DataValueSavable<int>::Save();
        PlayerPrefs::SetInt(StoreKey(), _value);
    }
    bool HasSaving() override { return PlayerPrefs::HasKey(StoreKey()); }
};

class FloatDataValueSavable : public DataValueSavable<float> {
public:
    explicit FloatDataValueSavable(std::string saveKey) : DataValueSavable<float>(std::move(saveKey)) {}

    void Load() override {
        DataValueSavable<float>::Load();
        _value = PlayerPrefs::GetFloat(StoreKey(), 0.0f);
    }
    void Save() override {
        DataValueSavable<float>::Save();
        PlayerPrefs::SetFloat(StoreKey(), _value);
    }
    bool HasSaving() override { return PlayerPrefs::HasKey(StoreKey()); }
};

class StringDataValueSavable : public DataValueSavable<std::string> {
public:
    explicit StringDataValueSavable(std::string saveKey)
        : DataValueSavable<std::string>(std::move(saveKey)) {}

    void Load() override {
        DataValueSavable<std::string>::Load();
        _value = PlayerPrefs::GetString(StoreKey(), "");
    }
    void Save() override {
        DataValueSavable<std::string>::Save();
        PlayerPrefs::SetString(StoreKey(), _value);
    }
    bool HasSaving() override { return PlayerPrefs::HasKey(StoreKey()); }
};

}  // namespace horde
