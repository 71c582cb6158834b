// The game in a browser page: the page's animation frames drive the App, the preference store lives in
// IndexedDB (a folder of the virtual file system that is copied there after every save), and hiding the page
// pauses the game and saves as quitting does.

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/App.h"
#include "app/BoardTargets.h"
#include "app/CommandLine.h"
#include "app/ScenarioScript.h"
#include "app/Snapshot.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/PlayerPrefs.h"

namespace {

std::unique_ptr<horde::App> g_app;
std::optional<horde::RunOptions> g_options;
int g_lastSaved = 0;
bool g_paused = false;
bool g_drawnOnce = false;

// Copies the store's folder to IndexedDB; the page learns of a failure and says so.
void PersistStore() {
    g_lastSaved = horde::PlayerPrefs::SavedCount();
    EM_ASM({ Module.hordePersist(); });
}

void ReportEnd(int status) {
    EM_ASM({ Module.hordeEnded($0); }, status);
}

void OnFrame() {
    if (!g_app) return;
    if (!g_app->Frame()) {
        emscripten_cancel_main_loop();
        const int status = g_app->Shutdown();
        g_app.reset();
        PersistStore();
        ReportEnd(status);
        return;
    }
    if (!g_drawnOnce) {
        g_drawnOnce = true;
        // For the start-up figure: milliseconds from the page's request to the first frame shown.
        EM_ASM({ Module.hordeFirstFrame = performance.now(); });
    }
    if (horde::PlayerPrefs::SavedCount() != g_lastSaved) PersistStore();
}

}  // namespace

extern "C" {

// Called by the page once the store's folder has been read back from IndexedDB.
EMSCRIPTEN_KEEPALIVE void horde_start() {
    if (g_app || !g_options) return;
    g_app = std::make_unique<horde::App>(std::move(*g_options));
    g_options.reset();
    if (const int status = g_app->Init()) {
        g_app.reset();
        ReportEnd(status);
        return;
    }
    g_lastSaved = horde::PlayerPrefs::SavedCount();
    // 0: at the display's rate, from the page's animation frames; the call returns at once.
    emscripten_set_main_loop(OnFrame, 0, false);
}

// The page was hidden (another tab, the phone locked, the page going away) or shown again. Hidden, the game
// stops between frames and its progress is saved as at a quit; shown, it goes on where it stopped.
EMSCRIPTEN_KEEPALIVE void horde_set_hidden(int hidden) {
    if (!g_app) return;
    if (hidden && !g_paused) {
        g_paused = true;
        emscripten_pause_main_loop();
        if (!horde::PlayerPrefs::Save())
            std::cerr << "horde: the preference store could not be written; progress since the last save is "
                         "at risk\n";
        PersistStore();
    } else if (!hidden && g_paused) {
        g_paused = false;
        emscripten_resume_main_loop();
    }
}

// For the page's test, which plays by touch: where a button ("button:buy") or a merge cell ("cell:2") is now,
// as "x y" in design pixels (1080 x 1920, origin bottom left); empty when it is not on the screen or the name
// is not one a scenario script knows.
EMSCRIPTEN_KEEPALIVE const char* horde_locate(const char* text) {
    static std::string answer;
    answer.clear();
    if (!g_app || !text) return answer.c_str();
    const std::string_view name(text);
    horde::ScriptTarget target;
    if (name.starts_with("button:")) {
        target.button = std::string(name.substr(7));
        const auto& known = horde::ScriptButtonNames();
        if (std::find(known.begin(), known.end(), target.button) == known.end()) return answer.c_str();
    } else if (name.starts_with("cell:") && name.size() > 5 && name.size() < 8 &&
               name.find_first_not_of("0123456789", 5) == std::string_view::npos) {
        target.kind = horde::ScriptTarget::Kind::Cell;
        target.cell = std::stoi(std::string(name.substr(5)));
    } else {
        return answer.c_str();
    }
    if (const auto point = horde::ResolveTarget(target))
        answer = std::to_string((*point)[0]) + " " + std::to_string((*point)[1]);
    return answer.c_str();
}

// The state snapshot of the running game, as --snapshot writes it.
EMSCRIPTEN_KEEPALIVE const char* horde_snapshot() {
    static std::string answer;
    answer = g_app ? horde::BuildSnapshot(horde::Haptics::PlayedCount()) : std::string();
    return answer.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    auto parsed = horde::ParseCommandLine(argc, argv);
    if (auto* error = std::get_if<horde::CommandLineError>(&parsed)) {
        (error->exitStatus == 0 ? std::cout : std::cerr) << error->message << "\n";
        ReportEnd(error->exitStatus);
        return error->exitStatus;
    }
    g_options = std::move(std::get<horde::RunOptions>(parsed));
    // The store's folder is read back from IndexedDB first; the page calls horde_start when it is there.
    EM_ASM({ Module.hordeLoadStore(); });
    return 0;
}
