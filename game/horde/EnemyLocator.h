#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace horde {

class IEnemy;

// An infested's enemy sensor, on the object of its sphere trigger: keeps the living humans inside the sphere
// from trigger contacts (never searches the scene) and answers whether any is in range and which living one
// is nearest. An enemy that loses all its hit points leaves the list at once, though it stays in the sphere.
class EnemyLocator : public Component {
    HORDE_COMPONENT(EnemyLocator)
public:
    // True while the list is not empty (it may hold only enemies that have since fallen to 0).
    bool EnemyInRange() const { return !_detectedEnemies.empty(); }
    // The nearest enemy above 0 hit points; of two at one distance the one that entered first. False, with
    // `outputEnemy` null, when there is none.
    bool TryGetNearestEnemy(IEnemy*& outputEnemy) const;
    // Drops an enemy (nothing happens if it is not listed); also the handler of its OnLooseAllHp.
    void RemoveFromList(IEnemy* enemy);
    // Room for `enemies` listed at once, made before the level runs.
    void Reserve(size_t enemies) {
        _detectedEnemies.reserve(enemies);
        _subscriptions.reserve(enemies);
    }

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    // The rules of the two contacts, for the enemy an entering or leaving collider belongs to.
    void EnemyEntered(IEnemy& enemy);
    void EnemyLeft(IEnemy& enemy) { RemoveFromList(&enemy); }

    size_t DetectedCount() const { return _detectedEnemies.size(); }
    IEnemy* DetectedAt(size_t index) const {
        return index < _detectedEnemies.size() ? _detectedEnemies[index].Get() : nullptr;
    }

private:
    std::vector<Ref<IEnemy>> _detectedEnemies;
    // The handler given to each listed enemy's OnLooseAllHp, by index of _detectedEnemies; it ends when the
    // entry goes or the sensor does. A member function handler costs no allocation, where a free callable
    // would.
    std::vector<ScopedSubscription> _subscriptions;
};

}  // namespace horde
