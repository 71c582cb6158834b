/*
 * Runs a hit flash as two chained colour tweens on the renderer's material.
 */
#include "game/views/EmissionChangeView.h"

#include "engine/fx/MaterialTweens.h"

namespace horde {

void EmissionChangeView::Animate() {
    Renderer* renderer = _renderer.Get();
    if (!renderer) return;
    ++_flashes;
    // The callback holds copies, not `this`, so the fade back needs just the renderer alive.
    Ref<Renderer> body(renderer);
    const float duration = _hitDuration;
    DOColor(renderer->material(), _hitColor, kEmissionColor, duration).OnComplete([body, duration] {
        if (Renderer* r = body.Get()) DOColor(r->material(), Color::Black(), kEmissionColor, duration);
    });
}

}  // namespace horde
