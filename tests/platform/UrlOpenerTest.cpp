/*
 * Checks which addresses the URL opener accepts, what it logs and counts when no system opener is
 * enabled, and how it starts the real one. For the last, a small script named xdg-open is put
 * first on PATH and writes down the arguments it gets. PATH and the enabled switch are shared by
 * the whole process, so the fixture puts both back after each test.
 */
#include "engine/platform/UrlOpener.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

namespace fs = std::filesystem;

TEST(UrlOpenerAddressTest, OnlyPlainWebAddressesPass) {
    struct Case {
        const char* address;
        bool accepted;
    };
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.com", true},
        {"https://play.google.com/store/apps/details?id=com.example.horde", true},
        {"", false},
        {"example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.com/a b", false},
        {"https://example.com/\nsecond line", false},
        {"-https://example.com", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(UrlOpener::IsWebAddress(c.address), c.accepted);
    }
}

class UrlOpenerTest : public EngineFixture {
protected:
    void TearDown() override {
        // The guards leave PATH and the disk alone for tests that never filled these two fields.
        UrlOpener::SetSystemOpenerEnabled(false);
        if (!oldPath.empty()) setenv("PATH", oldPath.c_str(), 1);
        if (!dir.empty()) fs::remove_all(dir);
        EngineFixture::TearDown();
    }
    std::string oldPath;
    fs::path dir;
};

TEST_F(UrlOpenerTest, HeadlessOnlyLogsAndARefusedAddressIsNotCounted) {
    LogCapture log;
    EXPECT_TRUE(UrlOpener::Open("https://example.com/terms"));
    EXPECT_FALSE(UrlOpener::Open("ftp://example.com/terms"));
    EXPECT_TRUE(log.Contains("OpenURL: https://example.com/terms"));
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    EXPECT_EQ(UrlOpener::OpenedCount(), 1);
}

// The address reaches the opener as one argument, as it is: a shell would have run the command in it.
TEST_F(UrlOpenerTest, TheSystemOpenerGetsTheAddressAsOneArgumentWithoutAShell) {
    dir = fs::temp_directory_path() / ("horde-opener-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path received = dir / "received.txt";
    {
        // The inner block closes the stream before the script is run: its text must be flushed,
        // and Linux refuses to execute a file that is still open for writing.
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << received.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    oldPath = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    // PATH is searched from left to right, so the script hides a real xdg-open, while the old
    // entries still let it find its tools.
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    UrlOpener::SetSystemOpenerEnabled(true);

    // A space would get the address refused, so $IFS stands in for it: a shell would expand it to
    // white space and create the file "pwned".
    const std::string address = "https://example.com/?q=$(touch$IFS" + (dir / "pwned").string() + ")";
    ASSERT_TRUE(UrlOpener::Open(address));
    std::ifstream in(received);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1|" + address);
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

}  // namespace
}  // namespace horde::testing
