#include "render/GameRenderer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "render/DrawList.h"
#include "render/FontAtlas.h"
#include "render/FrameExtract.h"
#include "render/GlBackend.h"
#include "render/MeshLibrary.h"

namespace horde {

struct GameRenderer::Impl {
    FontAtlas font;
    FrameExtract extract{font};
    GlBackend backend;
    DrawList list;
};

GameRenderer::GameRenderer() : _impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because the unique_ptr has to be able to delete it.
GameRenderer::~GameRenderer() = default;

std::unique_ptr<GameRenderer> GameRenderer::Create(const std::string& contentDir, std::string* error) {
    auto renderer = std::unique_ptr<GameRenderer>(new GameRenderer());
    // A face under content/fonts wins, so a designer can change it; else the system's DejaVu Sans Bold. One
    // that cannot be used must not cost the window: warn and draw with the default. A failed build leaves the
    // atlas as it was.
    FontAtlas& font = renderer->_impl->font;
    std::string why;
    const std::string fontPath = ContentFontPath(contentDir, &why);
    const bool designed = !fontPath.empty() && font.Build(fontPath, &why);
    if (!designed) {
        if (!why.empty()) Log::Warning("{}; the text uses the default face instead", why);
        if (!font.Build(HORDE_SYSTEM_FONT, error)) return nullptr;
    }
    if (!renderer->_impl->backend.Init(MeshLibrary(), renderer->_impl->font, error)) return nullptr;
    return renderer;
}

void GameRenderer::Render(int width, int height) {
    _impl->extract.Extract(_impl->list);
    _impl->backend.Draw(_impl->list, std::max(width, 1), std::max(height, 1), _stats);
}

void GameRenderer::Present(int windowWidth, int windowHeight, const Viewport& viewport) {
    _impl->backend.Present(windowWidth, windowHeight, viewport);
}

bool GameRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    return _impl->backend.ReadPixels(rgba, width, height);
}

void GameRenderer::SetInterfaceHidden(bool hidden) {
    _impl->extract.SetInterfaceHidden(hidden);
}

void GameRenderer::Shake(float strength) {
    _impl->extract.Shake(strength);
}

}  // namespace horde
