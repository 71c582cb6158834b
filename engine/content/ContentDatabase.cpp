/*
 * Answers lookups over the results of a content load and hands those results to the running
 * engine. A lookup that finds nothing says so in its return value (nullptr, an empty string,
 * nullopt or false) and leaves the maps as they are. ApplyBuildSettings is the step that reaches
 * outside: it passes on the build scenes and refills the engine's record service, and in a build
 * with physics it writes the whole collision matrix.
 */
#include "engine/content/ContentDatabase.h"

#include "engine/content/LoadedRecords.h"
#include "engine/core/Engine.h"

#ifdef HORDE_CONTENT_WITH_PHYSICS
#include "engine/physics/Physics.h"
#endif

namespace horde {

ContentDatabase::ContentDatabase() {
    _layerNames[0] = "Default";
    _collisionMasks.fill(~0u);
}

std::shared_ptr<Prefab> ContentDatabase::Template(std::string_view name) const {
    auto it = _templates.find(name);
    return it == _templates.end() ? nullptr : it->second;
}

std::vector<std::string> ContentDatabase::TemplateNames() const {
    std::vector<std::string> names;
    for (const auto& [name, prefab] : _templates) names.push_back(name);
    return names;
}

std::string ContentDatabase::RecordFile(std::string_view name) const {
    auto it = _records.find(name);
    return it == _records.end() ? std::string() : it->second.file;
}

std::optional<int> ContentDatabase::LayerIndex(std::string_view name) const {
    // Unnamed layers are stored as "", so an empty name would otherwise match the first of them.
    if (name.empty()) return std::nullopt;
    for (int i = 0; i < kLayerCount; ++i)
        if (_layerNames[static_cast<size_t>(i)] == name) return i;
    return std::nullopt;
}

bool ContentDatabase::LayersCollide(int a, int b) const {
    // The range check also keeps the shift below 32, the width of a mask.
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (_collisionMasks[static_cast<size_t>(a)] >> b) & 1u;
}

void ContentDatabase::ApplyBuildSettings() const {
    SceneManager::SetBuildScenes(_buildScenes);
    auto& loaded = Engine::Current().Service<LoadedRecords>();
    loaded.Clear();
    for (const auto& [name, stored] : _records) loaded.Add(stored.type, stored.record);
#ifdef HORDE_CONTENT_WITH_PHYSICS
    // Every pair, so settings applied before (another content folder) do not linger.
    for (int a = 0; a < kLayerCount; ++a)
        for (int b = a; b < kLayerCount; ++b) Physics::SetLayerCollision(a, b, LayersCollide(a, b));
#endif
}

}  // namespace horde
