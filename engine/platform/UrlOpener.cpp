#include "engine/platform/UrlOpener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
// In the browser the page opens in a new tab, which gets no handle back to the game's page. The address was
// checked to be a plain web address before it gets here, and goes as a string, never as code.
EM_JS(void, horde_open_in_browser, (const char* address),
      { window.open(UTF8ToString(address), "_blank", "noopener"); });
#else
extern char** environ;
#endif

namespace horde {

namespace {

// Whether addresses go to the system's browser: the process's setting, made before an engine runs.
bool& SystemOpener() {
    static bool systemOpener = false;
    return systemOpener;
}
// Addresses opened in the current engine's run.
struct OpenedCount {
    int opened = 0;
};
int& Opened() {
    return Session::Current().Get<OpenedCount>().opened;
}

// RFC 3986's unreserved and reserved characters and the '%' of an escape.
bool IsAddressCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

// The address as a log line may show it: one line, printable.
std::string Shown(std::string_view address) {
    std::string shown;
    for (char c : address) shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    return shown;
}

}  // namespace

bool UrlOpener::IsWebAddress(std::string_view address) {
    std::string_view rest;
    for (std::string_view scheme : {std::string_view("https://"), std::string_view("http://")})
        if (address.starts_with(scheme)) rest = address.substr(scheme.size());
    // No scheme leaves `rest` empty, like a scheme without a host.
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;
    for (char c : rest)
        if (!IsAddressCharacter(c)) return false;
    return true;
}

bool UrlOpener::Open(std::string_view address) {
    if (!IsWebAddress(address)) {
        Log::Warning("OpenURL: refused \"{}\": not an http:// or https:// address", Shown(address));
        return false;
    }
    ++Opened();
    Log::Info("OpenURL: {}", address);
    if (!SystemOpener()) return true;

#ifdef __EMSCRIPTEN__
    const std::string argument(address);
    horde_open_in_browser(argument.c_str());
    return true;
#else
    std::string program = "xdg-open";
    std::string argument(address);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("OpenURL: could not start {}", program);
        return false;
    }
    // xdg-open hands the page to the browser and returns at once; reap it so it leaves no zombie.
    int status = 0;
    waitpid(pid, &status, 0);
    return true;
#endif
}

void UrlOpener::SetSystemOpenerEnabled(bool enabled) {
    SystemOpener() = enabled;
}

bool UrlOpener::SystemOpenerEnabled() {
    return SystemOpener();
}

int UrlOpener::OpenedCount() {
    return Opened();
}

}  // namespace horde
