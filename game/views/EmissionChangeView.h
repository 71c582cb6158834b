#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/fx/Renderer.h"

namespace horde {

// The flash of a body that takes a hit: its own material's "_EmissionColor" goes to the hit colour and back
// to black, each half in `_hitDuration` seconds.
class EmissionChangeView : public Component {
    HORDE_COMPONENT(EmissionChangeView)
public:
    static void Describe(Fields<EmissionChangeView>& f) {
        f.Field("_renderer", &EmissionChangeView::_renderer)
            .Field("_hitColor", &EmissionChangeView::_hitColor)
            .Field("_hitDuration", &EmissionChangeView::_hitDuration, FieldOptions::AtLeast(0));
    }

    void Awake() override;

    // Quick calls start new pairs without stopping the running ones; each pair still ends on black.
    void Animate();

    void SetReferences(Renderer* renderer, const Color& hitColor, float hitDuration) {
        _renderer = renderer;
        _hitColor = hitColor;
        _hitDuration = hitDuration;
    }
    // Flashes started, for headless checks.
    int FlashCount() const { return _flashes; }

    static constexpr const char* kEmissionColor = "_EmissionColor";

private:
    Ref<Renderer> _renderer;
    Color _hitColor = Color{1, 1, 1, 1};
    float _hitDuration = 0.1f;
    int _flashes = 0;
};

}  // namespace horde
