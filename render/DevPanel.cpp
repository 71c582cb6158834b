/*
 * Runs Dear ImGui on top of the game's picture. The constructor sets up the context, its SDL and
 * OpenGL 3 backends and an event listener on the window; the destructor undoes them. Draw builds a
 * fresh ImGui frame from the panel's fields, applies clicks to those fields or to the caller's
 * callbacks, and renders it. The listener reads the same open flag to decide which events the game
 * may see.
 */
#include "render/DevPanel.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include "render/Gl.h"

#include <algorithm>

#include "render/Window.h"

namespace horde {

DevPanel::DevPanel(Window& window, Actions actions) : _window(window), _actions(std::move(actions)) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the player's files
    ImGui::StyleColorsDark();
    ImGui::GetStyle().ScaleAllSizes(1.5f);
    io.FontGlobalScale = 1.5f;
    ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window.nativeWindow()), window.glContext());
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // While open, the panel takes the events over it, so a click on a button does not also steer the horde.
    _window.SetEventListener([this](const void* event) {
        // ImGui is fed even while the panel is closed, so its picture of the mouse and keys is
        // current when it opens.
        ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(event));
        if (!_open) return false;
        const auto* e = static_cast<const SDL_Event*>(event);
        const bool pointer = e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP ||
                             e->type == SDL_MOUSEMOTION || e->type == SDL_MOUSEWHEEL;
        return pointer && ImGui::GetIO().WantCaptureMouse;
    });
}

DevPanel::~DevPanel() {
    // The listener captures this panel and calls into ImGui, so it goes first; the backends need
    // the context, so they shut down before it is destroyed.
    _window.SetEventListener(nullptr);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

void DevPanel::Draw(double frameSeconds) {
    // A running average that moves a tenth of the way to each new frame time: from 16.7 ms, one
    // 26.7 ms frame gives 17.7 ms. It also runs while nothing is shown, so the counter does not
    // start from a stale figure.
    if (frameSeconds > 0) _smoothedFrame += (frameSeconds - _smoothedFrame) * 0.1;
    if (!_open && !_showFps) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (_showFps) {
        ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
        ImGui::SetNextWindowBgAlpha(0.45f);
        ImGui::Begin("##fps", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                         ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                         ImGuiWindowFlags_NoNav);
        ImGui::Text("%.0f FPS  %.1f ms", _smoothedFrame > 0 ? 1.0 / _smoothedFrame : 0.0,
                    _smoothedFrame * 1000.0);
        ImGui::End();
    }
    if (_open) {
        ImGui::SetNextWindowPos(ImVec2(20, 60), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(420, 0), ImGuiCond_FirstUseEver);
        bool open = _open;
        ImGui::Begin("Developer panel (F1)", &open);
        const int current = _actions.currentLevel ? _actions.currentLevel() : 0;
        // -1 means nothing picked yet, so the first opening starts at the saved level; after that
        // the choice stays even if the saved index changes.
        if (_selected < 0) _selected = current;
        const int count = static_cast<int>(_actions.levelNames.size());
        if (count > 0) {
            // std::clamp needs its bounds in order, hence the count check; a saved index of 12
            // among 10 levels shows entry 9.
            _selected = std::clamp(_selected, 0, count - 1);
            if (ImGui::BeginCombo("Level", _actions.levelNames[static_cast<size_t>(_selected)].c_str())) {
                for (int i = 0; i < count; ++i) {
                    const bool chosen = i == _selected;
                    if (ImGui::Selectable(_actions.levelNames[static_cast<size_t>(i)].c_str(), chosen))
                        _selected = i;
                    if (chosen) ImGui::SetItemDefaultFocus();
                }
                ImGui::EndCombo();
            }
            // The button stands left of && so that it is drawn even when no callback is set.
            if (ImGui::Button("Load level") && _actions.pickLevel) _actions.pickLevel(_selected);
            ImGui::SameLine();
            ImGui::TextDisabled("saved index %d", current);
        }
        ImGui::Checkbox("Frame-rate counter", &_showFps);
        if (ImGui::Button(_windowsHidden ? "Show all windows" : "Hide all windows")) {
            _windowsHidden = !_windowsHidden;
            if (_actions.setWindowsHidden) _actions.setWindowsHidden(_windowsHidden);
        }
        if (ImGui::Button("Mediation debugger") && _actions.openMediationDebugger)
            _actions.openMediationDebugger();
        ImGui::End();
        _open = open;
    }
    ImGui::Render();
    const IVec2 size = _window.drawableSize();
    glViewport(0, 0, size.x, size.y);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace horde
