#include "game/horde/EnemyLocator.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/horde/IEnemy.h"

namespace horde {

namespace {

// The enemy a collider belongs to: on its own object or above it (a human's colliders may sit on its parts).
IEnemy* EnemyOf(Collider& collider) {
    return collider.gameObject().GetComponentInParent<IEnemy>();
}

}  // namespace

void EnemyLocator::OnTriggerEnter(Collider& other) {
    if (IEnemy* enemy = EnemyOf(other)) EnemyEntered(*enemy);
}

void EnemyLocator::OnTriggerExit(Collider& other) {
    if (IEnemy* enemy = EnemyOf(other)) EnemyLeft(*enemy);
}

void EnemyLocator::EnemyEntered(IEnemy& enemy) {
    if (enemy.HitPoints() < 1) return;
    if (std::find(_detectedEnemies.begin(), _detectedEnemies.end(), &enemy) != _detectedEnemies.end()) return;
    _subscriptions.push_back(
        enemy.OnLooseAllHp.View(&enemy).SubscribeScoped(this, &EnemyLocator::RemoveFromList));
    _detectedEnemies.emplace_back(&enemy);
}

void EnemyLocator::RemoveFromList(IEnemy* enemy) {
    if (!enemy) return;
    auto it = std::find(_detectedEnemies.begin(), _detectedEnemies.end(), enemy);
    if (it == _detectedEnemies.end()) return;
    const auto index = it - _detectedEnemies.begin();
    _detectedEnemies.erase(it);
    _subscriptions.erase(_subscriptions.begin() + index);
}

bool EnemyLocator::TryGetNearestEnemy(IEnemy*& outputEnemy) const {
    outputEnemy = nullptr;
    const Vec3 here = transform().position();
    float best = 0;
    // Strictly nearer replaces: of two at one distance the one listed first (entered first) stays.
    for (const Ref<IEnemy>& ref : _detectedEnemies) {
        IEnemy* enemy = ref.Get();
        if (!enemy || enemy->HitPoints() <= 0) continue;
        const float d = math::Distance(here, enemy->transform().position());
        if (!outputEnemy || d < best) {
            outputEnemy = enemy;
            best = d;
        }
    }
    return outputEnemy != nullptr;
}

}  // namespace horde
