#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "tests/content/ContentTestTypes.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {

// A fresh engine and an empty content folder per test, with the test types in a registry of its own.
class ContentFixture : public EngineFixture {
protected:
    ContentFixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "horde_content_XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr) << "cannot make a temporary folder";
        dir = pattern;
        contenttest::RegisterTestContent(registry);
        Write("build.json", "{}");
    }
    ~ContentFixture() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void Write(const std::string& relative, const std::string& text) {
        std::filesystem::path path = std::filesystem::path(dir) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void Remove(const std::string& relative) {
        std::filesystem::remove(std::filesystem::path(dir) / relative);
    }

    std::optional<ContentError> Load() { return ContentLoader::LoadAll(dir, db, registry); }
    // Loads and fails the test with the error line if there is one.
    bool LoadOk() {
        std::optional<ContentError> error = Load();
        EXPECT_FALSE(error.has_value()) << error->Line();
        return !error;
    }
    // The line an error in `relative` reads as.
    std::string In(const std::string& relative, const std::string& rest) const {
        return (std::filesystem::path(dir) / relative).lexically_normal().generic_string() + ": " + rest;
    }

    std::string dir;
    ContentRegistry registry;
    ContentDatabase db;
};

}  // namespace horde::testing
