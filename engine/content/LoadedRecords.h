#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"

namespace horde {

// The records of the content the running engine was given (ContentDatabase::ApplyBuildSettings), by type, for
// a component whose configuration record is one for the whole game and that a scene may leave unnamed.
class LoadedRecords : public EngineSystem {
public:
    // The record of type R when the content holds exactly one of that type; nullptr when it holds none, or
    // several (then none of them is "the" record).
    template <class R>
    static std::shared_ptr<const R> Only() {
        Engine* engine = Engine::TryCurrent();
        LoadedRecords* loaded = engine ? engine->FindService<LoadedRecords>() : nullptr;
        if (!loaded) return nullptr;
        auto it = loaded->_byType.find(std::type_index(typeid(R)));
        if (it == loaded->_byType.end() || it->second.size() != 1) return nullptr;
        return std::static_pointer_cast<const R>(it->second.front());
    }

    void Clear() { _byType.clear(); }
    void Add(std::type_index type, std::shared_ptr<const void> record) {
        _byType[type].push_back(std::move(record));
    }

private:
    std::unordered_map<std::type_index, std::vector<std::shared_ptr<const void>>> _byType;
};

}  // namespace horde
