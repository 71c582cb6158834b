#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"

namespace horde {

// Everything a successful content load produced: templates and records by name, the build scenes, the layer
// names and the layer collision matrix. Plain data: no object exists until a template is instantiated or a
// scene is loaded.
class ContentDatabase {
public:
    static constexpr int kLayerCount = 32;

    // Empty: no templates, records or scenes; layer 0 is "Default" and every pair of layers collides.
    ContentDatabase();

    // A template under content/templates/ or content/levels/ by file name without extension; nullptr if none.
    std::shared_ptr<Prefab> Template(std::string_view name) const;
    std::vector<std::string> TemplateNames() const;

    // A record under content/settings/ by file name without extension; nullptr if none or of another type.
    template <class R>
    std::shared_ptr<const R> Record(std::string_view name) const {
        auto it = _records.find(name);
        if (it == _records.end() || it->second.type != std::type_index(typeid(R))) return nullptr;
        return std::static_pointer_cast<const R>(it->second.record);
    }
    // Every record of type R, by name.
    template <class R>
    std::vector<std::pair<std::string, std::shared_ptr<const R>>> Records() const {
        std::vector<std::pair<std::string, std::shared_ptr<const R>>> out;
        for (const auto& [name, stored] : _records)
            if (stored.type == std::type_index(typeid(R)))
                out.emplace_back(name, std::static_pointer_cast<const R>(stored.record));
        return out;
    }

    // The file a record was read from, as error lines name it ("content/settings/X.json"); empty if none.
    std::string RecordFile(std::string_view name) const;

    // The scenes of build.json by build index; `populate` creates a scene's objects.
    const std::vector<BuildScene>& buildScenes() const { return _buildScenes; }

    // Layer names by number ("" for unnamed layers).
    const std::array<std::string, kLayerCount>& layerNames() const { return _layerNames; }
    std::optional<int> LayerIndex(std::string_view name) const;
    bool LayersCollide(int a, int b) const;
    // The pairs of layers that do not collide, as build.json lists them (a <= b).
    const std::vector<std::pair<int, int>>& ignoredLayerPairs() const { return _ignoredLayerPairs; }

    // Gives the running engine the build scenes, the records (LoadedRecords) and, when the engine has
    // physics, the collision matrix.
    void ApplyBuildSettings() const;

private:
    friend class ContentLoad;
    struct StoredRecord {
        std::type_index type;
        std::shared_ptr<const void> record;
        std::string file;
    };

    std::map<std::string, std::shared_ptr<Prefab>, std::less<>> _templates;
    std::map<std::string, StoredRecord, std::less<>> _records;
    std::vector<BuildScene> _buildScenes;
    std::array<std::string, kLayerCount> _layerNames{};
    std::array<uint32_t, kLayerCount> _collisionMasks{};  // bit b of mask a: layers a and b collide
    std::vector<std::pair<int, int>> _ignoredLayerPairs;
};

}  // namespace horde
