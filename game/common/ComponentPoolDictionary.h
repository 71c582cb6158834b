#pragma once

#include <map>
#include <memory>

#include "engine/core/Log.h"
#include "game/common/ComponentPool.h"

namespace horde {

// One ComponentPool per key of an enumeration (InfestedType, BulletType).
template <class TKey, class T>
class ComponentPoolDictionary {
public:
    // `poolsCount` is how many keys are expected; a map needs no room made in advance.
    explicit ComponentPoolDictionary(int poolsCount = 0) { (void)poolsCount; }

    // A pool of `initPoolSize` objects made in advance under `key`. A pool already under the key is replaced;
    // the objects it made stay where they are and are never handed out again.
    void Add(TKey key, typename ComponentPool<T>::Factory factoryMethod, int initPoolSize) {
        _poolsByKey[key] = std::make_unique<ComponentPool<T>>(std::move(factoryMethod), initPoolSize);
    }

    // Null, with an error in the log, for a key without a pool: a missing settings record must not bring the
    // frame down.
    T* Take(TKey key) {
        ComponentPool<T>* pool = Pool(key);
        if (!pool) {
            Log::Error("no pool for key {}: add a settings record of that type to the pool",
                       static_cast<int>(key));
            return nullptr;
        }
        return pool->Take();
    }

    // No game code uses it: objects come back through their own ReturnToPool.
    void Return(TKey key, T& value) {
        if (ComponentPool<T>* pool = Pool(key)) pool->Push(value);
    }

    ComponentPool<T>* Pool(TKey key) const {
        auto it = _poolsByKey.find(key);
        return it == _poolsByKey.end() ? nullptr : it->second.get();
    }

private:
    std::map<TKey, std::unique_ptr<ComponentPool<T>>> _poolsByKey;
};

}  // namespace horde
