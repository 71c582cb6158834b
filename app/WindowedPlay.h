#pragma once

#include <memory>
#include <optional>
#include <string>

namespace horde {

class ContentDatabase;
class Engine;
class TouchScreen;

// Playing in a window: the window with its input, the renderer hooked into the engine's render step, the
// developer panel (when the build setting DevPanel is on) and the screenshot at exit. The platform's loop
// calls BeginFrame and EndFrame around each engine step; nothing here loops.
class WindowedPlay {
public:
    // nullptr (and why in `whyNot`) when no window can be opened: no display, no OpenGL 3.3.
    static std::unique_ptr<WindowedPlay> TryOpen(std::string* whyNot);
    ~WindowedPlay();

    // Hooks the renderer into `engine` and reads the developer panel switch; false (and why) when the
    // renderer cannot start.
    bool Start(Engine& engine, const ContentDatabase& content, const std::string& contentDir,
               std::string* error);

    // Events of the frame: the player's pointer goes to `touches` unless `driven` (a script or the bot owns
    // the touch screen). False once the player closed the window or pressed Esc.
    bool BeginFrame(TouchScreen& touches, bool driven);
    // True once after the player pressed F5 (reload the content from disk).
    bool TakeReloadRequest();
    // Seconds of game time for this frame: the display's frame time, at most 1/20 s so that a stall never
    // moves bodies through walls; a driven run keeps the headless 1/60 s so it repeats exactly.
    double FrameSeconds(bool driven);
    // Shows the frame (the engine drew it during its render step), draws the panel, paces the loop.
    void EndFrame(bool driven);

    // The last frame as a PNG, written as snapshots are (never a cut file); false with `error` saying why.
    bool WriteScreenshot(const std::string& path, std::string& error);

    struct Impl;

private:
    WindowedPlay();
    std::unique_ptr<Impl> _impl;
};

}  // namespace horde
