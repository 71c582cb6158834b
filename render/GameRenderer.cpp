#include "render/GameRenderer.h"

#include <algorithm>
#include <filesystem>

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
GameRenderer::~GameRenderer() = default;

std::unique_ptr<GameRenderer> GameRenderer::Create(const std::string& contentDir, std::string* error) {
    auto renderer = std::unique_ptr<GameRenderer>(new GameRenderer());
    // A face under content/fonts wins, so a designer can change it; else the system's DejaVu Sans Bold.
    std::string fontPath = HORDE_SYSTEM_FONT;
    std::error_code ec;
    const std::filesystem::path fonts = std::filesystem::path(contentDir) / "fonts";
    if (std::filesystem::is_directory(fonts, ec))
        for (const auto& entry : std::filesystem::directory_iterator(fonts, ec))
            if (entry.path().extension() == ".ttf") {
                fontPath = entry.path().string();
                break;
            }
    if (!renderer->_impl->font.Build(fontPath, error)) return nullptr;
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
