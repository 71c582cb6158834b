#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "game/common/ComponentPoolDictionary.h"
#include "game/opposition/Bullet.h"
#include "game/opposition/BulletSettings.h"
#include "game/opposition/BulletType.h"

namespace horde {

// The level's one store of bullets: a pool per kind, each filled with its record's AmountInPool bullets when
// the component is created and grown by one whenever a kind runs out. Bullets are children of the pool's
// object and are never destroyed while it lives.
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
    bool HasKind(BulletType type) const { return _poolDictionary.Pool(type) != nullptr; }
    // Bullets of `type` waiting in the pool.
    size_t FreeCount(BulletType type) const;
    // Bullets of `type` the pool has made so far.
    size_t MadeCount(BulletType type) const;

private:
    Bullet* FactoryMethod(const std::shared_ptr<const BulletSettings>& settings);

    std::vector<std::shared_ptr<const BulletSettings>> _allBulletSettings;
    ComponentPoolDictionary<BulletType, Bullet> _poolDictionary;
    std::map<BulletType, size_t> _made;
};

}  // namespace horde
