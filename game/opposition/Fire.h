#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"

namespace horde {

// Fire on a trigger collider: hurts an infested once each time it steps in.
class Fire : public Component {
    HORDE_COMPONENT(Fire)
public:
    static void Describe(Fields<Fire>& f);

    // Code-built scenes set the designer value here; content sets it through Describe.
    void SetDamage(int damage) { _damage = damage; }

    void OnTriggerEnter(Collider& other) override;

private:
    int _damage = 0;
};

}  // namespace horde
