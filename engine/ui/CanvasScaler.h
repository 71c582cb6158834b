#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace horde {

enum class ScaleMode {
    ConstantPixelSize,    // the scale factor as set
    ScaleWithScreenSize,  // scaled so the reference resolution fits the screen
};

// Gives the canvas on the same object its scale factor (screen pixels per canvas unit).
class CanvasScaler : public Component {
    HORDE_COMPONENT(CanvasScaler)
public:
    ScaleMode scaleMode() const { return _scaleMode; }
    void SetScaleMode(ScaleMode mode) { _scaleMode = mode; }
    // ConstantPixelSize; kept above 0.
    float scaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float factor);
    // ScaleWithScreenSize: the layout size in canvas units; both sides kept above 0.
    Vec2 referenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(Vec2 size);
    // ScaleWithScreenSize: 0 fits the width, 1 the height, between blends them on a log scale; kept in 0..1.
    float matchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float match);

    float ScaleFactorFor(Vec2 screenSize) const;

private:
    ScaleMode _scaleMode = ScaleMode::ScaleWithScreenSize;
    float _scaleFactor = 1.0f;
    Vec2 _referenceResolution{1080.0f, 1920.0f};
    float _match = 0.0f;
};

}  // namespace horde
