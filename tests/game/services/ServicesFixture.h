#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/services/PublisherSdk.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {

// A fresh engine, a fresh in-memory preference store, and the publisher layer writing to a file of this test.
// The lines are read back with an independent JSON parser.
class ServicesFixture : public EngineFixture {
protected:
    ServicesFixture() {
        auto fresh = std::make_unique<MemoryPrefsStore>();
        store = fresh.get();
        PlayerPrefs::Use(std::move(fresh));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = ::testing::TempDir() + "horde_analytics_" + info->test_suite_name() + "_" + info->name() +
               ".jsonl";
        EXPECT_TRUE(PublisherSdk::SetOutputPath(path));
    }
    ~ServicesFixture() override {
        PublisherSdk::SetOutputPath("");
        std::remove(path.c_str());
    }

    std::vector<nlohmann::json> Calls() const {
        std::vector<nlohmann::json> calls;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) calls.push_back(nlohmann::json::parse(line));
        return calls;
    }
    // The calls of one kind ("level_start", "event", ...).
    std::vector<nlohmann::json> Calls(const std::string& call) const {
        std::vector<nlohmann::json> out;
        for (const nlohmann::json& c : Calls())
            if (c.at("call") == call) out.push_back(c);
        return out;
    }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const nlohmann::json& c : Calls("event")) names.push_back(c.at("name").get<std::string>());
        return names;
    }

    MemoryPrefsStore* store;
    std::string path;
};

}  // namespace horde::testing
