#pragma once

#include <memory>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "game/common/ComponentPoolDictionary.h"
#include "game/horde/Infested.h"
#include "game/horde/InfestedSettings.h"
#include "game/horde/InfestedType.h"

namespace horde {

// The level's infested, one pool per type, made in advance when the component wakes (list it before the
// merge board, which takes infested when it wakes). Each is a copy of its record's template under this
// object, configured once from the record.
class InfestedPool : public Component {
    HORDE_COMPONENT(InfestedPool)
public:
    static void Describe(Fields<InfestedPool>& f) {
        f.Field("_allInfestedSettings", &InfestedPool::_allInfestedSettings);
    }

    void Awake() override;
    // Once the level's people all exist (its first update): the lists that hold the crowd get their room.
    void Start() override;

    // Placed where it was returned until the taker places it; null (logged) for a type without a record or
    // whose record names no template.
    Infested* Take(InfestedType type);

    const ComponentPool<Infested>* Pool(InfestedType type) const {
        return _poolDictionary ? _poolDictionary->Pool(type) : nullptr;
    }

    // Code-built pools set the records here, before the component wakes.
    void SetSettings(std::vector<std::shared_ptr<const InfestedSettings>> settings) {
        _allInfestedSettings = std::move(settings);
    }

private:
    Infested* FactoryMethod(const std::shared_ptr<const InfestedSettings>& settings);

    std::vector<std::shared_ptr<const InfestedSettings>> _allInfestedSettings;
    // The humans of the level, counted at the start; an infested made later gets room for them too.
    size_t _humans = 0;
    std::unique_ptr<ComponentPoolDictionary<InfestedType, Infested>> _poolDictionary;
};

}  // namespace horde
