#pragma once

#include <cstddef>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/horde/IInfested.h"

namespace horde {

// A human the horde attacks, with hit points and the money it pays when eliminated.
// Grows with the opposition: attacks, the behaviour graph, paying and turning come later.
class Enemy : public Component {
    HORDE_COMPONENT(Enemy)
public:
    // Raised when an attack leaves the enemy at 0 hit points or below (again at each such attack).
    Event<Enemy*> OnLooseAllHp;

    static void Describe(Fields<Enemy>& f) {
        f.Field("_StartHitPoints", &Enemy::_StartHitPoints)
            .Field("_moneyForEnemyElimination", &Enemy::_moneyForEnemyElimination)
            .Min("_moneyForEnemyElimination", 0);
    }

    void Awake() override { _hitPoints = _StartHitPoints; }

    int Money() const { return _moneyForEnemyElimination; }
    bool IsAlive() const { return _hitPoints > 0; }
    // Current hit points; may go below 0.
    int HitPoints() const { return _hitPoints; }

    // An attacking infested at the start of its leap: its damage counts at once and it is remembered.
    void TryInfestMe(IInfested& infested) {
        _hitPoints -= infested.Damage();
        _infesteds.push_back(&infested);
        if (_hitPoints <= 0) OnLooseAllHp.Raise(this);
    }
    // The infested that jumped on it, in the order of their jumps.
    const std::vector<IInfested*>& JumpedInfesteds() const { return _infesteds; }

    // Code-built scenes set the designer values here; content sets them through Describe.
    void SetMoneyForEnemyElimination(int money) { _moneyForEnemyElimination = money; }
    // Also the current hit points (code-built enemies are awake before they are configured).
    void SetStartHitPoints(int hitPoints) {
        _StartHitPoints = hitPoints;
        _hitPoints = hitPoints;
    }

private:
    int _StartHitPoints = 1;
    int _moneyForEnemyElimination = 0;
    int _hitPoints = 0;
    std::vector<IInfested*> _infesteds;
};

}  // namespace horde
