#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "game/opposition/BulletSettings.h"
#include "game/opposition/BulletType.h"

namespace horde {

class Bullet;

// The level's one store of bullets: a pool per kind, each filled with its record's AmountInPool bullets when
// the component is created and grown by one whenever a kind runs out. Bullets are never destroyed while the
// pool lives; they are children of the pool's object and go with it.
class BulletPool : public Component {
    HORDE_COMPONENT(BulletPool)
public:
    static void Describe(Fields<BulletPool>& f);

    // Code-built scenes give the records before Awake; content sets them through Describe.
    void SetAllBulletSettings(std::vector<std::shared_ptr<const BulletSettings>> settings) {
        _allBulletSettings = std::move(settings);
    }

    void Awake() override;

    // An active bullet of that kind; nullptr for a kind without a record or whose template has no Bullet.
    Bullet* Take(BulletType type);
    // Bullets of `type` waiting in the pool.
    size_t FreeCount(BulletType type) const;
    // Bullets of `type` the pool has made so far.
    size_t MadeCount(BulletType type) const;

private:
    struct Pool {
        std::shared_ptr<const BulletSettings> settings;
        std::vector<Bullet*> free;  // last in, first out; all inactive
        size_t made = 0;
    };

    Bullet* Make(Pool& pool);
    void Push(Pool& pool, Bullet* bullet);

    std::vector<std::shared_ptr<const BulletSettings>> _allBulletSettings;
    // Node-based: the return action of every bullet points at its pool.
    std::map<BulletType, Pool> _poolDictionary;
};

}  // namespace horde
