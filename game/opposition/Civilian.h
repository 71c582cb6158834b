#pragma once

#include "engine/content/Fields.h"
#include "engine/fx/ParticleSystem.h"
#include "game/opposition/Enemy.h"

namespace horde {

// An unarmed human: an Enemy in every respect but its graph. Stands idle, runs along world +Z while infested
// are in range, and falls, dies or gets up (without a stand-up state) as an armed enemy does.
class Civilian : public Enemy {
    HORDE_COMPONENT(Civilian)
public:
    static void Describe(Fields<Civilian>& f);

    void SetStateMachine() override;
    const char* Kind() const override { return "civilian"; }

    // Code-built templates set the effect here (before Awake); content sets it through Describe.
    void SetFearParticles(ParticleSystem* particles) { _fearParticles = particles; }

private:
    Ref<ParticleSystem> _fearParticles;
};

}  // namespace horde
