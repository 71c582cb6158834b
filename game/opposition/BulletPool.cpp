#include "game/opposition/BulletPool.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "game/opposition/Bullet.h"

namespace horde {

void BulletPool::Describe(Fields<BulletPool>& f) {
    f.Field("_allBulletSettings", &BulletPool::_allBulletSettings);
}

void BulletPool::Awake() {
    _poolDictionary.clear();
    for (const auto& record : _allBulletSettings) {
        if (!record) continue;
        // A second record of a kind replaces the first one's pool, as designers expect of a list.
        Pool& pool = _poolDictionary[record->Type];
        pool = Pool{record, {}, 0};
        pool.free.reserve(static_cast<size_t>(std::max(record->AmountInPool, 0)));
        for (int i = 0; i < record->AmountInPool; ++i) {
            if (Bullet* bullet = Make(pool)) Push(pool, bullet);
        }
    }
}

Bullet* BulletPool::Make(Pool& pool) {
    if (!pool.settings || !pool.settings->Prefab) {
        Log::Error("BulletPool '{}': the record of a bullet kind names no template", name());
        return nullptr;
    }
    GameObject* object = pool.settings->Prefab->Instantiate(&transform());
    auto* bullet = object ? object->GetComponent<Bullet>() : nullptr;
    if (!bullet) {
        Log::Error("BulletPool '{}': template '{}' has no Bullet component", name(),
                   pool.settings->Prefab->name());
        if (object) DestroyImmediate(object);
        return nullptr;
    }
    bullet->Init(pool.settings);
    Pool* home = &pool;
    bullet->SetReturnAction([this, home](Bullet* b) { Push(*home, b); });
    ++pool.made;
    return bullet;
}

void BulletPool::Push(Pool& pool, Bullet* bullet) {
    bullet->gameObject().SetActive(false);
    pool.free.push_back(bullet);
}

Bullet* BulletPool::Take(BulletType type) {
    auto it = _poolDictionary.find(type);
    if (it == _poolDictionary.end()) return nullptr;
    Pool& pool = it->second;
    if (pool.free.empty()) return Make(pool);
    Bullet* bullet = pool.free.back();
    pool.free.pop_back();
    bullet->gameObject().SetActive(true);
    return bullet;
}

size_t BulletPool::FreeCount(BulletType type) const {
    auto it = _poolDictionary.find(type);
    return it == _poolDictionary.end() ? 0 : it->second.free.size();
}

size_t BulletPool::MadeCount(BulletType type) const {
    auto it = _poolDictionary.find(type);
    return it == _poolDictionary.end() ? 0 : it->second.made;
}

}  // namespace horde
