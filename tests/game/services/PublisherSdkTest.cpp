/*
 * Checks the analytics layer from the text of a single value up to whole lines in the output file.
 * The first tests compare JsonLine output with exact expected text and hand it to an independent
 * parser. The fixture tests run frames, make calls through PublisherSdk and PublisherEventRelay,
 * then read the file back as parsed objects. The output path is shared static state, which the
 * fixture sets before a test body runs and clears afterwards.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <utility>

#include "engine/core/Time.h"
#include "game/services/JsonLine.h"
#include "game/services/PublisherEventRelay.h"
#include "game/services/PublisherSdk.h"
#include "tests/game/services/ServicesFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

TEST(JsonLine, StringsAreEscapedSoEveryLineParsesBackToTheSameText) {
    // The NUL case passes the length 8 because building a string from a plain literal would stop
    // at the NUL and test just "nul".
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"line\nbreak\ttab\r", "\"line\\nbreak\\ttab\\r\""},
        {std::string("nul\0byte", 8), "\"nul\\u0000byte\""},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
    };
    for (const auto& [text, quoted] : cases) {
        SCOPED_TRACE(quoted);
        EXPECT_EQ(JsonLine::Quote(text), quoted);
        EXPECT_EQ(nlohmann::json::parse(JsonLine::Quote(text)).get<std::string>(), text);
    }
}

TEST(JsonLine, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\xff"
         "b",
         "\"a\\ufffdb\""},
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},             // overlong '/'
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate
        {"\xe2\x82", "\"\\ufffd\\ufffd\""},             // cut short
    };
    for (const auto& [text, quoted] : cases) {
        SCOPED_TRACE(quoted);
        EXPECT_EQ(JsonLine::Quote(text), quoted);
        EXPECT_TRUE(nlohmann::json::accept(JsonLine::Quote(text)));
    }
}

TEST(JsonLine, MembersKeepTheirOrderAndNumbersTheirValue) {
    JsonLine line;
    // 0.5 is exact in binary, so its text has no rounding digits. NaN has no JSON form and is
    // written as null, which keeps the line parseable.
    line.Add("b", 1)
        .Add("a", true)
        .Add("x", 0.5f)
        .Add("n", std::numeric_limits<float>::quiet_NaN())
        .Add("s", "t");
    EXPECT_EQ(line.Text(), R"({"b":1,"a":true,"x":0.5,"n":null,"s":"t"})");
}

using PublisherSdkTest = ServicesFixture;

TEST_F(PublisherSdkTest, EachCallIsOneJsonObjectALineStampedWithItsFrame) {
    // The frame stamps follow from these counts: three frames before the first call give 3, one
    // more gives 4 for the calls after it.
    Frames(3);
    PublisherSdk::LevelStart("1", true, "", "");
    Frames(1);
    PublisherSdk::LevelFinished("1", PublisherSdk::LevelResult::ManualRestart, "", "", "default");
    PublisherSdk::TutorialStep("BuyFirstZombie", 0);
    PublisherEventRelay::LevelCompleted(2);
    PublisherEventRelay::InterstitialStarted("Next \"Level\"");

    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(
        calls[0],
        nlohmann::json::parse(
            R"({"frame":3,"call":"level_start","level_id":"1","measure_fps":true,"skin":"","game_type":""})"));
    EXPECT_EQ(calls[1], nlohmann::json::parse(R"({"frame":4,"call":"level_finished","level_id":"1",
        "result":"manual_restart","reason":"","enemy":"","game_type":"default"})"));
    EXPECT_EQ(calls[2], nlohmann::json::parse(
                            R"({"frame":4,"call":"tutorial_step","step":"BuyFirstZombie","number":0})"));
    EXPECT_EQ(calls[3],
              nlohmann::json::parse(R"({"frame":4,"call":"event","name":"level_completed","level_id":2})"));
    EXPECT_EQ(calls[4]["placement"], "Next \"Level\"");
}

TEST_F(PublisherSdkTest, WithoutAPathNothingIsWrittenAndABadPathIsOneErrorLine) {
    // The fixture has already opened a file, so this shows that an empty path ends writing that
    // was under way.
    PublisherSdk::SetOutputPath("");
    PublisherSdk::LevelStart("1", true, "", "");
    EXPECT_FALSE(PublisherSdk::IsWriting());
    LogCapture log;
    EXPECT_FALSE(PublisherSdk::SetOutputPath("/nonexistent-dir/for/sure/analytics.jsonl"));
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
    EXPECT_FALSE(PublisherSdk::IsWriting());
    PublisherSdk::LevelStart("1", true, "", "");  // harmless
}

}  // namespace
}  // namespace horde::testing
