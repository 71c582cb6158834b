/*
 * Caches its transform on waking and overwrites the world rotation in late update.
 */
#include "game/views/LookAtCamera.h"

namespace horde {

void LookAtCamera::Awake() {
    _thisTransform = &transform();
}

void LookAtCamera::LateUpdate() {
    if (Transform* t = _thisTransform.Get()) t->SetRotation(math::Euler(_rotationShift));
}

}  // namespace horde
