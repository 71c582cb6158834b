/*
 * Checks the scaler's settings as they are set and works out the scale factor for a given screen
 * size.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

namespace horde {

void CanvasScaler::SetScaleFactor(float factor) {
    if (std::isfinite(factor) && factor > 0.0f) _scaleFactor = factor;
}

void CanvasScaler::SetReferenceResolution(Vec2 size) {
    if (std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0.0f && size.y > 0.0f)
        _referenceResolution = size;
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
    if (std::isfinite(match)) _match = math::Clamp01(match);
}

float CanvasScaler::ScaleFactorFor(Vec2 screenSize) const {
    if (_scaleMode == ScaleMode::ConstantPixelSize) return _scaleFactor;
    // Written as negations so that NaN sizes are caught too.
    if (!(screenSize.x > 0.0f) || !(screenSize.y > 0.0f)) return 1.0f;
    // Blending the logarithms makes a match of 0.5 the geometric mean of the two fits.
    const float logWidth = std::log2(screenSize.x / _referenceResolution.x);
    // With a 1080 x 1920 reference, a 2160 x 1920 screen gives logs 1 and 0; a match of 0.5 yields
    // 2 to the power 0.5, about 1.41.
    const float logHeight = std::log2(screenSize.y / _referenceResolution.y);
    return std::exp2(math::Lerp(logWidth, logHeight, _match));
}

}  // namespace horde
