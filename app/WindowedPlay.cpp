#include "app/WindowedPlay.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "app/DevTools.h"
#include "app/OutputFiles.h"
#include "engine/audio/Audio.h"
#include "engine/audio/SoundBank.h"
#include "engine/camera/Screen.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/EngineAudioContent.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/TouchScreen.h"
#include "engine/platform/Haptics.h"
#include "game/common/Statistics.h"
#include "game/flow/PrefabsContainer.h"
#include "game/ui/DevPanelSettings.h"
#include "render/AudioDevice.h"
#include "render/DevPanel.h"
#include "render/GameRenderer.h"
#include "render/RenderPhase.h"
#include "render/Screenshot.h"
#include "render/Window.h"

namespace horde {

namespace {
class ShakingHaptics : public HapticsPlayer {
public:
    explicit ShakingHaptics(GameRenderer& renderer) : _renderer(renderer) {}
    void Play(std::string_view preset) override {
        const bool heavy = preset == "HeavyImpact" || preset == "Failure";
        _renderer.Shake(heavy ? 1.0f : 0.35f);
    }

private:
    GameRenderer& _renderer;
};
}  // namespace

struct WindowedPlay::Impl {
    std::unique_ptr<Window> window;
    std::unique_ptr<GameRenderer> renderer;
    std::unique_ptr<DevPanel> panel;
    std::unique_ptr<AudioDevice> audio;
    std::shared_ptr<SoundBank> sounds;
    bool shakes = false;  // the haptics layer plays through this window's shake
    double lastFrameSeconds = 0;
    double gameFrameSeconds = 0;  // the game time of the frame in progress, which its sound covers
    std::chrono::steady_clock::time_point frameStart;
};

WindowedPlay::WindowedPlay() : _impl(std::make_unique<Impl>()) {}

WindowedPlay::~WindowedPlay() {
    if (_impl->shakes) Haptics::SetPlayer(nullptr);
    // The device first: a recording takes the last frames' sound before the window goes.
    if (_impl->sounds && Audio::Bank() == _impl->sounds.get()) Audio::Attach(nullptr);
    _impl->audio.reset();
    // The panel and the renderer need the window's context to let go of their objects.
    _impl->panel.reset();
    _impl->renderer.reset();
    _impl->window.reset();
}

std::unique_ptr<WindowedPlay> WindowedPlay::TryOpen(std::string* whyNot) {
    auto play = std::unique_ptr<WindowedPlay>(new WindowedPlay());
    play->_impl->window = Window::TryOpen(Window::Options{.title = "Horde"}, whyNot);
    if (!play->_impl->window) return nullptr;
    return play;
}

bool WindowedPlay::Start(Engine& engine, const ContentDatabase& content, const std::string& contentDir,
                         std::string* error) {
    Impl& d = *_impl;
    d.renderer = GameRenderer::Create(contentDir, error);
    if (!d.renderer) return false;
    GameRenderer* renderer = d.renderer.get();
    Window* window = d.window.get();
    engine.Service<RenderPhase>().SetDraw([renderer, window] {
        const Viewport vp = window->viewport();
        renderer->Render(vp.width, vp.height);
    });
    // A played haptic shakes the view a little, as the phone would buzz: the window is the haptics device.
    Haptics::SetPlayer(std::make_unique<ShakingHaptics>(*renderer));
    d.shakes = true;

    // Without a sound device the game still plays, silent, as it does headless. In a page the device opens
    // at once but stays quiet until the first touch wakes the browser's audio.
    std::string noSound;
    d.audio = AudioDevice::TryOpen(SoundBank::kSampleRate, &noSound);
    if (d.audio) {
        d.sounds = GenerateSoundBank(content);
        Audio::Attach(d.sounds);
    } else {
        Log::Info("{}; the game plays silent", noSound);
    }

    const auto settings = content.Record<DevPanelSettings>("DevPanel");
    if (settings && settings->DevPanel) {
        DevPanel::Actions actions;
        actions.currentLevel = [] { return Statistics::CurrentLevelIndex(); };
        actions.pickLevel = [](int index) { DevTools::PickLevel(index); };
        actions.setWindowsHidden = [](bool hidden) { DevTools::SetWindowsHidden(hidden); };
        actions.openMediationDebugger = [] { Log::Info("ShowMediationDebugger"); };
        // The level list of the shipped managers has the same length for both; names are shown numbers.
        if (const auto levels = content.Record<PrefabsContainer>("PrefabsContainer"))
            for (size_t i = 0; i < levels->Levels().size(); ++i)
                actions.levelNames.push_back("Level " + std::to_string(i + 1) + " (" +
                                             (levels->Levels()[i] ? levels->Levels()[i]->name() : "?") + ")");
        d.panel = std::make_unique<DevPanel>(*d.window, std::move(actions));
    }
    d.frameStart = std::chrono::steady_clock::now();
    return true;
}

bool WindowedPlay::BeginFrame(TouchScreen& touches, bool driven) {
    Impl& d = *_impl;
    d.frameStart = std::chrono::steady_clock::now();
    if (!d.window->PumpEvents(touches, !driven)) return false;
    // Toggles are counted and replayed one by one, so several in one frame are not merged.
    if (d.panel)
        for (int i = d.window->TakeDevPanelToggles(); i > 0; --i) d.panel->Toggle();
    return true;
}

bool WindowedPlay::TakeReloadRequest() {
    return _impl->window->TakeReloadRequests() > 0;
}

double WindowedPlay::FrameSeconds(bool driven) {
    const double wall = _impl->window->TakeFrameSeconds(1.0);
    _impl->lastFrameSeconds = wall;
    _impl->gameFrameSeconds =
        driven ? Engine::kHeadlessDeltaTime : std::clamp(wall, 1.0 / 1000.0, 1.0 / 20.0);
    return _impl->gameFrameSeconds;
}

void WindowedPlay::EndFrame(bool driven) {
    Impl& d = *_impl;
    const IVec2 size = d.window->drawableSize();
    d.renderer->Present(size.x, size.y, d.window->viewport());
    if (d.panel) d.panel->Draw(d.lastFrameSeconds);
    d.window->Present();
    if (d.audio && d.sounds) d.audio->Pump(d.sounds->mixer(), d.gameFrameSeconds);
    // Without a display that paces us, wait out the rest of the frame the game asked for; a driven run goes
    // as fast as it can.
    if (!driven && !d.window->syncsToDisplay()) {
        const int fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - d.frameStart;
        const double wait = 1.0 / fps - elapsed.count();
        if (wait > 0.001) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

bool WindowedPlay::WriteScreenshot(const std::string& path, std::string& error) {
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    if (!_impl->renderer || !_impl->renderer->ReadPixels(pixels, width, height)) {
        error = "no frame was drawn";
        return false;
    }
    std::string png;
    if (!EncodePng(pixels, width, height, png)) {
        error = "the picture cannot be encoded";
        return false;
    }
    return WriteFileReplacing(path, png, error);
}

}  // namespace horde
