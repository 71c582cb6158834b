#pragma once

#include <optional>
#include <string_view>

namespace horde {

// The named easing curves of tweens. Each maps the linear progress t in [0, 1] to an eased progress that is 0
// at t = 0 and exactly 1 at t = 1; Back and Elastic overshoot in between. Tweens default to OutQuad.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

class Easing {
public:
    static constexpr Ease kDefault = Ease::OutQuad;

    // Eased progress at t; t outside [0, 1] is clamped first.
    static float Evaluate(Ease ease, float t);

    // The enum name ("OutQuad"), as content files write it.
    static const char* Name(Ease ease);
    // The ease of that exact name, or nothing for an unknown one.
    static std::optional<Ease> FromName(std::string_view name);
};

}  // namespace horde
