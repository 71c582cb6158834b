#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/fx/Material.h"
#include "engine/tween/Tween.h"

namespace horde {

// Tweens of material properties. The start value is read when the tween starts; a property that does not
// exist yet starts from clear (0, 0, 0, 0) or 0. The material is the tween's target (Tweens::Kill(material)
// stops it). A material held by std::shared_ptr is watched: once its last owner lets it go, the tween dies
// silently. One that is not must outlive its tweens.
Tween DOColor(Material& material, const Color& color, const std::string& property, float duration);
Tween DOFloat(Material& material, float value, const std::string& property, float duration);

}  // namespace horde
