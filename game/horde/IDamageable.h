#pragma once

namespace horde {

// Anything bullets and fire can hurt.
class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual bool IsAlive() const = 0;
    virtual void TakeDamage(int damage) = 0;
};

}  // namespace horde
