#include "game/horde/InfestedPool.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"

namespace horde {

void InfestedPool::Awake() {
    _poolDictionary = std::make_unique<ComponentPoolDictionary<InfestedType, Infested>>(
        static_cast<int>(_allInfestedSettings.size()));
    for (const std::shared_ptr<const InfestedSettings>& settings : _allInfestedSettings) {
        if (!settings) continue;
        _poolDictionary->Add(
            settings->Type, [this, settings] { return FactoryMethod(settings); }, settings->CountInPool);
    }
}

Infested* InfestedPool::FactoryMethod(const std::shared_ptr<const InfestedSettings>& settings) {
    if (!settings->Prefab) {
        Log::Error("InfestedPool '{}': the settings record of type {} names no infested template", name(),
                   static_cast<int>(settings->Type));
        return nullptr;
    }
    GameObject* copy = settings->Prefab->Instantiate(&transform());
    Infested* infested = copy ? copy->GetComponent<Infested>() : nullptr;
    if (!infested) {
        Log::Error("InfestedPool '{}': template '{}' carries no Infested", name(), settings->Prefab->name());
        if (copy) Destroy(copy);
        return nullptr;
    }
    infested->InitSettings(*settings);
    return infested;
}

Infested* InfestedPool::Take(InfestedType type) {
    return _poolDictionary ? _poolDictionary->Take(type) : nullptr;
}

}  // namespace horde
