#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// What the whole-game tests share: running the real program and a folder of each test's own.
namespace horde::e2e {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the game binary with `args` after its name, through an argument vector (no shell). Its standard output
// and error go to the files `out` and `err`, or are dropped where a path is empty. Returns the exit status,
// -1 when it did not start or did not exit.
inline int SpawnGame(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    std::vector<std::string> all{HORDE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path outPath = out.empty() ? fs::path("/dev/null") : out;
    const fs::path errPath = err.empty() ? fs::path("/dev/null") : err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, HORDE_BINARY, &actions, nullptr, argv.data(), environ) == 0) {
        int raw = 0;
        waitpid(pid, &raw, 0);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

// A test with a folder of its own under the temporary directory, named for the process and the test, empty
// at the start and removed at the end.
class FolderTest : public ::testing::Test {
protected:
    explicit FolderTest(const std::string& prefix) {
        dir = fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~FolderTest() override { fs::remove_all(dir); }

    fs::path dir;
};

}  // namespace horde::e2e
