#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/services/PublisherSdk.h"

namespace horde::testing {

// The publisher layer writing to a file of the running test while this lives; the lines are read back with
// an independent JSON parser.
class PublisherCapture {
public:
    PublisherCapture() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        _path = ::testing::TempDir() + "horde_analytics_" + info->test_suite_name() + "_" + info->name() +
                ".jsonl";
        EXPECT_TRUE(PublisherSdk::SetOutputPath(_path));
    }
    ~PublisherCapture() {
        PublisherSdk::SetOutputPath("");
        std::remove(_path.c_str());
    }
    PublisherCapture(const PublisherCapture&) = delete;
    PublisherCapture& operator=(const PublisherCapture&) = delete;

    const std::string& path() const { return _path; }
    std::vector<nlohmann::json> Calls() const {
        std::vector<nlohmann::json> calls;
        std::ifstream in(_path);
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

private:
    std::string _path;
};

}  // namespace horde::testing
