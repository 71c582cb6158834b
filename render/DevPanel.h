#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace horde {

class Window;

// The developer panel (Dear ImGui), shown over the game while open: a level picker, a frame-rate counter
// switch, a hide-all-windows button and the ads mediation debugger command. What the buttons do is given by
// the caller, so the panel knows no game rule.
class DevPanel {
public:
    struct Actions {
        std::vector<std::string> levelNames;          // in level-list order
        std::function<int()> currentLevel;            // index into levelNames
        std::function<void(int)> pickLevel;           // sets the saved level index and reloads
        std::function<void(bool)> setWindowsHidden;   // hides (true) or shows every interface window
        std::function<void()> openMediationDebugger;  // the ads debugger command
    };

    // Needs the window's OpenGL context to be current.
    DevPanel(Window& window, Actions actions);
    ~DevPanel();
    DevPanel(const DevPanel&) = delete;
    DevPanel& operator=(const DevPanel&) = delete;

    void Toggle() { _open = !_open; }
    bool open() const { return _open; }
    bool showsFrameRate() const { return _showFps; }

    // Draws the panel (and the frame-rate counter when on) over what is in the window's framebuffer.
    // `frameSeconds` is the last frame's wall time.
    void Draw(double frameSeconds);

private:
    Window& _window;
    Actions _actions;
    bool _open = false;
    bool _showFps = false;
    bool _windowsHidden = false;
    int _selected = -1;
    double _smoothedFrame = 1.0 / 60.0;
};

}  // namespace horde
