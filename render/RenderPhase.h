#pragma once

#include <functional>

#include "engine/core/Engine.h"

namespace horde {

// The engine's render step: runs the draw it is given where the frame draws (after the end-of-frame
// routines, before deferred destroys), so objects destroyed at the end of a frame still show in it.
class RenderPhase : public EngineSystem {
public:
    void SetDraw(std::function<void()> draw) { _draw = std::move(draw); }
    void OnRender() override {
        if (_draw) _draw();
    }

private:
    std::function<void()> _draw;
};

}  // namespace horde
