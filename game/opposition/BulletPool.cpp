/*
 * Stocks bullets by kind from the settings records and hands them out on request. The records must
 * be set before Awake, which gives each kind a pool whose factory is FactoryMethod. Take and
 * FreeCount go to those pools, while MadeCount reads a separate tally that FactoryMethod raises.
 */
#include "game/opposition/BulletPool.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"

namespace horde {

void BulletPool::Describe(Fields<BulletPool>& f) {
    f.Field("_allBulletSettings", &BulletPool::_allBulletSettings);
}

void BulletPool::Awake() {
    _poolDictionary =
        ComponentPoolDictionary<BulletType, Bullet>(static_cast<int>(_allBulletSettings.size()));
    for (const auto& record : _allBulletSettings) {
        if (!record) continue;
        // Zeroed before Add, because filling the pool runs the factory, which counts its bullets
        // here; zeroing afterwards would lose the first stock.
        _made[record->Type] = 0;
        _poolDictionary.Add(
            record->Type, [this, record] { return FactoryMethod(record); }, record->AmountInPool);
    }
}

Bullet* BulletPool::FactoryMethod(const std::shared_ptr<const BulletSettings>& settings) {
    if (!settings->Prefab) {
        Log::Error("BulletPool '{}': the record of a bullet kind names no template", name());
        return nullptr;
    }
    GameObject* object = settings->Prefab->Instantiate(&transform());
    auto* bullet = object ? object->GetComponent<Bullet>() : nullptr;
    if (!bullet) {
        Log::Error("BulletPool '{}': template '{}' has no Bullet component", name(),
                   settings->Prefab->name());
        // The instance was created under this pool's transform, so a rejected one would otherwise
        // stay there as a stray child.
        if (object) DestroyImmediate(object);
        return nullptr;
    }
    bullet->Init(settings);
    ++_made[settings->Type];
    return bullet;
}

Bullet* BulletPool::Take(BulletType type) {
    // Checked here so that a gun of a kind without a record does not log every frame it tries.
    return HasKind(type) ? _poolDictionary.Take(type) : nullptr;
}

size_t BulletPool::FreeCount(BulletType type) const {
    const ComponentPool<Bullet>* pool = _poolDictionary.Pool(type);
    return pool ? pool->FreeCount() : 0;
}

size_t BulletPool::MadeCount(BulletType type) const {
    auto it = _made.find(type);
    return it == _made.end() ? 0 : it->second;
}

}  // namespace horde
