#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "render/Letterbox.h"

namespace horde {

class TouchScreen;

// The game's window with its OpenGL context: portrait, resizable, showing the design screen letterboxed.
// Mouse and touch input go to the engine's TouchScreen in design pixels (origin bottom left); Esc or closing
// the window asks the game to quit. It never loops: the platform calls PumpEvents and Present once a frame.
class Window {
public:
    struct Options {
        int width = 540;  // window units
        int height = 960;
        std::string title{};  // the app names its window
        // Wait for the display between frames when the driver offers it.
        bool vsync = true;
    };

    // Opens the window; nullptr (and the reason in `whyNot`) when there is no display or no OpenGL 3.3.
    static std::unique_ptr<Window> TryOpen(const Options& options, std::string* whyNot);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles the events that arrived since the last call: pointer input to `touches` (unless `feedInput` is
    // false, when a script or the bot owns the touch screen), keys, resizes, quit. Returns false once the
    // player asked to quit.
    bool PumpEvents(TouchScreen& touches, bool feedInput = true);
    bool quitRequested() const { return _quit; }

    // Seconds of wall time since the last call (0 on the first), at most `maxSeconds`.
    double TakeFrameSeconds(double maxSeconds);

    // F1 presses since the last call.
    int TakeDevPanelToggles();

    // Drawing pixels of the whole window, and the part of it that shows the design screen.
    IVec2 drawableSize() const;
    Viewport viewport() const;

    // Shows what was drawn this frame.
    void Present();
    // Whether Present waits for the display (vertical sync took).
    bool syncsToDisplay() const { return _vsync; }

    // For the developer panel: every event is offered to the listener first; it returns true to keep the
    // event from the game (a click on the panel). Native handles are SDL_Window* and SDL_GLContext.
    using EventListener = std::function<bool(const void* sdlEvent)>;
    void SetEventListener(EventListener listener) { _listener = std::move(listener); }
    void* nativeWindow() const { return _window; }
    void* glContext() const { return _context; }

private:
    Window() = default;
    void HandleEvent(const void* event, TouchScreen& touches, bool feedInput);
    Vec2 ToDesign(float windowX, float windowY) const;

    void* _window = nullptr;
    void* _context = nullptr;
    bool _quit = false;
    bool _vsync = false;
    bool _mouseDown = false;
    long long _fingerDown = -1;  // the touch-screen finger that plays, if a real touch screen is used
    int _devPanelToggles = 0;
    unsigned long long _lastCounter = 0;
    EventListener _listener;
};

}  // namespace horde
