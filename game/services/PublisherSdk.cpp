/*
 * Records each analytics call as one JSON object on its own line of an output file. The public
 * calls share one path: they return at once unless a file is open and working, start a line with
 * the frame and call name, add their own members and hand it to Write. One process-wide Output
 * holds the file and its failure state, so SetOutputPath has to succeed first; calls made before
 * that are dropped.
 */
#include "game/services/PublisherSdk.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/services/JsonLine.h"

namespace horde {

namespace {

// A null `file` means recording is off; a set `file` with `failed` true means it stopped after a
// write error.
struct Output {
    std::string path;
    std::unique_ptr<std::ofstream> file;
    bool failed = false;  // a write failed: reported once, then the file is left alone
    std::string error;
};

// Created on first use and kept until the program ends, which is why the output outlives an engine
// session.
Output& TheOutput() {
    static Output output;
    return output;
}

JsonLine Begin(const char* call) {
    JsonLine line;
    line.Add("frame", static_cast<uint64_t>(Time::frameCount())).Add("call", call);
    return line;
}

void Write(const JsonLine& line) {
    Output& out = TheOutput();
    if (!out.file || out.failed) return;
    // One line per call, flushed at once: a run that ends abruptly still leaves every earlier call readable.
    *out.file << line.Text() << '\n';
    out.file->flush();
    if (!*out.file) {
        // This stays set until the next SetOutputPath, so IsWriting turns false and later calls
        // return before building a line.
        out.failed = true;
        out.error = errno != 0 ? std::strerror(errno) : "write error";
        Log::Error("analytics: cannot write to '{}'; further calls are not recorded", out.path);
    }
}

}  // namespace

bool PublisherSdk::SetOutputPath(const std::string& path) {
    Output& out = TheOutput();
    // The old file is closed before the new one opens, so the same path can be given again to
    // start it afresh.
    out.file.reset();
    out.failed = false;
    out.error.clear();
    out.path = path;
    if (path.empty()) return true;
    // Binary mode keeps each line end a single '\n' on every platform.
    auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!*file) {
        Log::Error("analytics: cannot open '{}' for writing", path);
        // `file` is still null here, so a failed open leaves recording off and does not go back to
        // the previous file.
        out.path.clear();
        return false;
    }
    out.file = std::move(file);
    return true;
}

std::optional<std::string> PublisherSdk::OutputError() {
    if (!TheOutput().failed) return std::nullopt;
    return TheOutput().error;
}

bool PublisherSdk::IsWriting() {
    return TheOutput().file != nullptr && !TheOutput().failed;
}

const char* PublisherSdk::ResultName(LevelResult result) {
    switch (result) {
        case LevelResult::Win:
            return "win";
        case LevelResult::Lose:
            return "lose";
        case LevelResult::ManualRestart:
            return "manual_restart";
    }
    // Reached only by a value cast from outside the enum.
    return "unknown";
}

void PublisherSdk::LevelStart(const std::string& levelId, bool measureFps, const std::string& skin,
                              const std::string& gameType) {
    if (!IsWriting()) return;
    JsonLine line = Begin("level_start");
    line.Add("level_id", levelId).Add("measure_fps", measureFps).Add("skin", skin).Add("game_type", gameType);
    Write(line);
}

void PublisherSdk::LevelFinished(const std::string& levelId, LevelResult result, const std::string& reason,
                                 const std::string& enemy, const std::string& gameType) {
    if (!IsWriting()) return;
    JsonLine line = Begin("level_finished");
    line.Add("level_id", levelId)
        .Add("result", ResultName(result))
        .Add("reason", reason)
        .Add("enemy", enemy)
        .Add("game_type", gameType);
    Write(line);
}

void PublisherSdk::TutorialStep(const std::string& step, int number) {
    if (!IsWriting()) return;
    JsonLine line = Begin("tutorial_step");
    line.Add("step", step).Add("number", number);
    Write(line);
}

void PublisherSdk::Event(const std::string& name, const Properties& properties) {
    if (!IsWriting()) return;
    JsonLine line = Begin("event");
    line.Add("name", name);
    // The map iterates in key order, so the same properties give the same member order in every
    // line.
    for (const auto& property : properties) {
        const std::string& key = property.first;  // clang 14 cannot capture a structured binding
        // The visitor calls Add with the type the variant holds, so a bool or a number is not
        // turned into text first.
        std::visit([&line, &key](const auto& v) { line.Add(key, v); }, property.second);
    }
    Write(line);
}

}  // namespace horde
