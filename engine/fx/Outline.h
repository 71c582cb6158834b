#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace horde {

// A coloured outline drawn around the object's meshes while the component is enabled (SetEnabled switches
// it). Width is in design pixels. Enables and disables are counted for headless tests.
class Outline : public Component {
    HORDE_COMPONENT(Outline)
public:
    Color outlineColor() const { return _color; }
    void SetOutlineColor(const Color& color) { _color = color; }
    float outlineWidth() const { return _width; }
    void SetOutlineWidth(float width) { _width = width; }

    // Times the outline was switched on / off (enabled while its object is active, and the reverse).
    int shownCount() const { return _shown; }
    int hiddenCount() const { return _hidden; }

    void OnEnable() override { ++_shown; }
    void OnDisable() override { ++_hidden; }

private:
    Color _color = Color::White();
    float _width = 2;
    int _shown = 0;
    int _hidden = 0;
};

}  // namespace horde
