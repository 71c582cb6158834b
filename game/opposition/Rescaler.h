#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace horde {

class PlayerTriggerZone;

// Pops an object's scale while its zone is occupied, once something sets DoRescale. Enabling hides the object
// (scale 0); ScaleZero and ScaleOriginal are there for scene events.
class Rescaler : public Component {
    HORDE_COMPONENT(Rescaler)
public:
    static void Describe(Fields<Rescaler>& f);

    // Code-built scenes set the references here; content sets them through Describe.
    void SetTrigger(PlayerTriggerZone* trigger) { _trigger = trigger; }
    void SetObjToRescale(Transform* object) { _objToRescale = object; }

    bool DoRescale = false;

    void OnEnable() override;
    void OnDisable() override;

    // To 1.16 x the scene scale over 0.25 s, if DoRescale.
    void ScaleUp();
    // Back to the scene scale over 0.25 s, if DoRescale.
    void ScaleDown();
    void ScaleZero();
    void ScaleOriginal();

    float StartScale() const { return _startScale; }

private:
    void ScaleTo(float scale);

    Ref<PlayerTriggerZone> _trigger;
    Ref<Transform> _objToRescale;
    // The object's uniform scale as placed in the scene (its local scale's x), read on enabling.
    float _startScale = 1.0f;
};

}  // namespace horde
