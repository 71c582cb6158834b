/*
 * Loads and checks a complete second database beside the running one and swaps it in only when
 * both steps pass. On failure the running content stays, and a notice made from its own template
 * is shown until a reload succeeds or this object is destroyed.
 */
#include "app/ContentReload.h"

#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/ContentChecks.h"

namespace horde {

ContentReload::~ContentReload() {
    HideError();
}

std::optional<std::string> ContentReload::Reload(Engine& engine) {
    auto fresh = std::make_unique<ContentDatabase>();
    std::optional<ContentError> error = ContentLoader::LoadAll(_contentDir, *fresh);
    if (!error) error = CheckGameContent(*fresh, _contentDir);
    if (error) {
        const std::string line = error->Line();
        Log::Warning("F5: the content was not reloaded: {}", line);
        ShowError(line);
        return line;
    }
    HideError();
    Scene* running = SceneManager::GetActiveScene();
    const int buildIndex = running ? running->buildIndex() : 0;
    // The order matters: the running content is moved to _retired before it is overwritten, which
    // also frees what the previous reload had retired. _live refers to the caller's database, so
    // the new content and its build settings are in place there before the load is requested.
    _retired = std::make_unique<ContentDatabase>(std::move(_live));
    _live = std::move(*fresh);
    _live.ApplyBuildSettings();
    engine.world().RequestLoad(buildIndex);
    Log::Info("F5: content reloaded from {}", _contentDir);
    return std::nullopt;
}

void ContentReload::ShowError(const std::string& line) {
    HideError();
    const auto notice = _live.Template("ContentErrorNotice");
    if (!notice) return;
    _notice = notice->Instantiate();
    if (!_notice) return;
    // Keeps the notice up when the game changes scenes.
    DontDestroyOnLoad(_notice);
    if (Text* text = _notice->GetComponentInChildren<Text>()) text->SetText("CONTENT NOT RELOADED: " + line);
}

void ContentReload::HideError() {
    if (_notice) DestroyImmediate(_notice);
    _notice = nullptr;
}

}  // namespace horde
