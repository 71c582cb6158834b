#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/prefs/SqlitePrefsStore.h"

namespace horde::testing {

// Gives each test an empty folder of its own under the system temp folder, removed afterwards.
class PrefsFileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        _dir = std::filesystem::temp_directory_path() /
               ("horde_prefs_" + std::to_string(static_cast<long>(getpid())) + "_" + name);
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }

    std::string PathOf(const std::string& name) const { return (_dir / name).string(); }

    // With a short busy timeout: tests that hold a lock on purpose must not wait the seconds a player would.
    static std::unique_ptr<SqlitePrefsStore> Open(const std::string& path) {
        std::unique_ptr<SqlitePrefsStore> store = SqlitePrefsStore::Open(path, {.busyTimeoutMs = 50});
        EXPECT_NE(store, nullptr) << path;
        return store;
    }

public:
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

protected:
private:
    std::filesystem::path _dir;
};

}  // namespace horde::testing
