#include "render/Window.h"

#include <SDL.h>
#include "render/Gl.h"

#include <algorithm>
#include <cstdlib>

#include "engine/camera/Screen.h"
#include "engine/input/TouchScreen.h"

namespace horde {

namespace {

// Only one SDL video subsystem per process; windows share it.
int gWindows = 0;

}  // namespace

std::unique_ptr<Window> Window::TryOpen(const Options& options, std::string* whyNot) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
        if (whyNot) *whyNot = why;
        return nullptr;
    };
    // Without a display server SDL would still start, drawing nowhere (its offscreen driver): that is no
    // window for a player. A driver named in SDL_VIDEODRIVER is taken as asked.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
#ifndef __EMSCRIPTEN__
    if (!driver && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return fail("no display (DISPLAY is not set)");
#endif
    // Mouse events must not be made up from touches and the reverse: both arrive, and the game takes one.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (gWindows == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        const std::string why = std::string("no display (") + SDL_GetError() + ")";
        SDL_Quit();
        return fail(why);
    }
    ++gWindows;
    auto window = std::unique_ptr<Window>(new Window());
    const std::string current = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!driver && (current == "offscreen" || current == "dummy"))
        return fail("no display (only SDL's " + current + " video driver started)");

#ifdef __EMSCRIPTEN__
    // WebGL2, which SDL asks for as OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the picture is drawn off screen, then copied
    SDL_Window* sdl =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdl) return fail(std::string("cannot open a window: ") + SDL_GetError());
    window->_window = sdl;
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    if (!context) return fail(std::string("no OpenGL 3.3 core context: ") + SDL_GetError());
    window->_context = context;
#ifdef __EMSCRIPTEN__
    // The browser's animation frames pace the loop; there is no swap interval to set.
    window->_vsync = true;
#else
    if (gl::Version() < 33) return fail("the OpenGL driver offers less than version 3.3");
    window->_vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
#endif
    window->_lastCounter = SDL_GetPerformanceCounter();
    return window;
}

Window::~Window() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    if (_window) SDL_DestroyWindow(static_cast<SDL_Window*>(_window));
    // All of SDL, not only video: its D-Bus connection would otherwise outlive the program.
    if (--gWindows == 0) SDL_Quit();
}

IVec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(_window), &w, &h);
    return IVec2(std::max(w, 1), std::max(h, 1));
}

Viewport Window::viewport() const {
    const IVec2 size = drawableSize();
    return FitDesignAspect(size.x, size.y, Screen::kDesignWidth, Screen::kDesignHeight);
}

// Events come in window units, the viewport is in drawing pixels, and the two differ on
// high-density displays: a 540 x 960 window may have 1080 x 1920 pixels. Sizes are read anew for
// each event, so a resize needs no handling.
Vec2 Window::ToDesign(float windowX, float windowY) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(_window), &ww, &wh);
    const IVec2 drawable = drawableSize();
    return WindowToDesign(Vec2(windowX, windowY), Vec2(ww, wh), Vec2(drawable), viewport(),
                          Vec2(Screen::kDesignWidth, Screen::kDesignHeight));
}

bool Window::PumpEvents(TouchScreen& touches, bool feedInput) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(&event, touches, feedInput);
    // The queue is emptied even when a quit event lies in the middle of it. _quit is not reset, so
    // later calls return false too.
    return !_quit;
}

void Window::HandleEvent(const void* raw, TouchScreen& touches, bool feedInput) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
        _quit = true;
        return;
    }
    // Esc and F1, like quitting, come before the listener and feedInput, so they work while a
    // panel keeps events or a script owns the touch screen. Skipping repeats makes a held F1 count
    // once.
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
        if (e.key.keysym.sym == SDLK_ESCAPE) {
            _quit = true;
            return;
        }
        if (e.key.keysym.sym == SDLK_F1) {
            ++_devPanelToggles;
            return;
        }
    }
    if (_listener && _listener(raw)) return;
    if (!feedInput) return;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // A press is ignored while a finger plays, and a finger while the mouse is down, so
            // the two never play at once.
            if (e.button.button == SDL_BUTTON_LEFT && _fingerDown < 0) {
                _mouseDown = true;
                touches.MouseDown(ToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            touches.MouseMove(ToDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            // Only a press taken above sets _mouseDown, so a release whose press was ignored, or
            // ended by a focus loss, does nothing.
            if (e.button.button == SDL_BUTTON_LEFT && _mouseDown) {
                _mouseDown = false;
                touches.MouseUp(ToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The game is played with one finger: the first one down plays, others are ignored until it
            // lifts. Touch positions are 0..1 of the window.
            int ww = 0, wh = 0;
            SDL_GetWindowSize(static_cast<SDL_Window*>(_window), &ww, &wh);
            // Scaled to window units because ToDesign expects them: x 0.5 in a window 540 wide
            // becomes 270.
            const Vec2 p =
                ToDesign(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
            const long long id = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN && _fingerDown < 0 && !_mouseDown) {
                _fingerDown = id;
                touches.Press(0, p);
            } else if (id == _fingerDown && e.type == SDL_FINGERMOTION) {
                touches.MoveTo(0, p);
            } else if (id == _fingerDown && e.type == SDL_FINGERUP) {
                // The finger may lift at a new place, so the touch is moved there before it is
                // released.
                touches.MoveTo(0, p);
                touches.Release(0);
                _fingerDown = -1;
            }
            break;
        }
        case SDL_WINDOWEVENT:
            // Losing focus mid-drag would leave a finger down for ever.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // This event carries no position, so the mouse is released where it last was. With
                // both fields cleared, a real release that arrives later is ignored.
                if (_mouseDown) touches.MouseUp(touches.mousePosition());
                if (_fingerDown >= 0) touches.Cancel(0);
                _mouseDown = false;
                _fingerDown = -1;
            }
            break;
        default:
            break;
    }
}

double Window::TakeFrameSeconds(double maxSeconds) {
    const unsigned long long now = SDL_GetPerformanceCounter();
    const double seconds =
        static_cast<double>(now - _lastCounter) / static_cast<double>(SDL_GetPerformanceFrequency());
    _lastCounter = now;
    // Time above the limit is dropped, not carried over, since _lastCounter has already moved on:
    // a 5 s stall with maxSeconds 0.1 gives 0.1. maxSeconds must not be negative, as std::clamp
    // needs its bounds in order.
    return std::clamp(seconds, 0.0, maxSeconds);
}

int Window::TakeDevPanelToggles() {
    const int n = _devPanelToggles;
    _devPanelToggles = 0;
    return n;
}

void Window::Present() {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(_window));
}

}  // namespace horde
