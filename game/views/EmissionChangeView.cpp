#include "game/views/EmissionChangeView.h"

#include "engine/fx/MaterialTweens.h"

namespace horde {

void EmissionChangeView::Awake() {
    // The body's own material, with the flash colour in it, is made with the body: a crowd's first hits
    // then allocate nothing. Clear is what an absent colour reads as, so the first flash starts as before.
    Renderer* renderer = _renderer.Get();
    if (!renderer) return;
    Material& own = renderer->material();
    if (!own.HasColor(kEmissionColor)) own.SetColor(kEmissionColor, Color::Clear());
}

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
