/*
 * Bounds the fill fraction, testing for NaN before the clamp.
 */
#include "engine/ui/Image.h"

#include <cmath>

namespace horde {

void Image::SetFillAmount(float amount) {
    _fillAmount = std::isnan(amount) ? 0.0f : math::Clamp01(amount);
}

}  // namespace horde
