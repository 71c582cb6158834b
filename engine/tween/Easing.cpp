/*
 * Turns a tween's progress into eased progress, and converts easing curves to and from their
 * names. Easing::Evaluate settles the ends itself and passes only t strictly between 0 and 1 to
 * Curve, which runs a tweeny formula from 0 to 1 or one of the elastic functions written here.
 * Name and FromName search one shared table, so the two directions agree. Nothing here keeps state
 * between calls.
 */
#include "engine/tween/Easing.h"

#include <tweeny/easing.h>

#include <array>
#include <cmath>

namespace horde {
namespace {

using E = tweeny::easing;

constexpr float kTwoPi = 6.28318530717958647692f;

// Penner's elastic curves with amplitude 1 and period 0.3 (0.45 for InOut). Tweeny's versions snap to the end
// value from t = 0.999 on (and to the start up to 0.00001), a visible step of up to 0.1 %, so they are
// written out here.
float InElastic(float t) {
    const float p = 0.3f;
    const float s = p / 4.0f;
    // u runs from -1 to 0 while the power grows from 2^-10 to 1. The shift s, a quarter period,
    // puts the sine at -1 when u = 0, so the curve ends on 1; at t = 0 it gives about -0.0005,
    // which Evaluate's pinning hides.
    const float u = t - 1.0f;
    return -std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / p);
}
// InElastic mirrored, equal to 1 - InElastic(1 - t). It overshoots early: at t = 0.15, half a
// period, it gives 2^-1.5 + 1, about 1.354.
float OutElastic(float t) {
    const float p = 0.3f;
    const float s = p / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / p) + 1.0f;
}
float InOutElastic(float t) {
    const float p = 0.3f * 1.5f;
    const float s = p / 4.0f;
    // Stretches t to -1..1 so that each half of the curve is one elastic at half height. Both
    // branches give 0.5 at u = 0, so they join without a jump.
    const float u = 2.0f * t - 1.0f;
    if (u < 0) return -0.5f * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / p);
    return 0.5f * std::pow(2.0f, -10.0f * u) * std::sin((u - s) * kTwoPi / p) + 1.0f;
}

float Curve(Ease ease, float t) {
    // There is no default case; a value matching no case leaves the switch and gets t back, a
    // linear curve.
    switch (ease) {
        case Ease::Linear:
            // The float ends matter here and below: tweeny returns the type of the ends, so
            // integer ones would lose the fractions.
            return E::linear.run(t, 0.0f, 1.0f);
        case Ease::InSine:
            return E::sinusoidalIn.run(t, 0.0f, 1.0f);
        case Ease::OutSine:
            return E::sinusoidalOut.run(t, 0.0f, 1.0f);
        case Ease::InOutSine:
            return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuad:
            return E::quadraticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuad:
            return E::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuad:
            return E::quadraticInOut.run(t, 0.0f, 1.0f);
        case Ease::InCubic:
            return E::cubicIn.run(t, 0.0f, 1.0f);
        case Ease::OutCubic:
            return E::cubicOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCubic:
            return E::cubicInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuart:
            return E::quarticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuart:
            return E::quarticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuart:
            return E::quarticInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuint:
            return E::quinticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuint:
            return E::quinticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuint:
            return E::quinticInOut.run(t, 0.0f, 1.0f);
        case Ease::InExpo:
            return E::exponentialIn.run(t, 0.0f, 1.0f);
        case Ease::OutExpo:
            return E::exponentialOut.run(t, 0.0f, 1.0f);
        case Ease::InOutExpo:
            return E::exponentialInOut.run(t, 0.0f, 1.0f);
        case Ease::InCirc:
            return E::circularIn.run(t, 0.0f, 1.0f);
        case Ease::OutCirc:
            return E::circularOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCirc:
            return E::circularInOut.run(t, 0.0f, 1.0f);
        case Ease::InElastic:
            return InElastic(t);
        case Ease::OutElastic:
            return OutElastic(t);
        case Ease::InOutElastic:
            return InOutElastic(t);
        // The back curves leave the 0..1 range on the way, InBack below 0 and OutBack above 1, so
        // users of the result must accept values outside it.
        case Ease::InBack:
            return E::backIn.run(t, 0.0f, 1.0f);
        case Ease::OutBack:
            return E::backOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBack:
            return E::backInOut.run(t, 0.0f, 1.0f);
        case Ease::InBounce:
            return E::bounceIn.run(t, 0.0f, 1.0f);
        case Ease::OutBounce:
            return E::bounceOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBounce:
            return E::bounceInOut.run(t, 0.0f, 1.0f);
    }
    return t;
}

struct Named {
    Ease ease;
    const char* name;
};
// A new Ease needs a row here, a larger array size and a case in Curve. A size larger than the row
// count would leave rows with a null name, which FromName must not compare with.
constexpr std::array<Named, 31> kNames{{
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},
    {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
}};

}  // namespace

// Progress outside the range is clamped, so -0.2 gives 0 and 1.5 gives 1 for every curve; callers
// need not clamp elapsed time over duration first.
float Easing::Evaluate(Ease ease, float t) {
    // The ends are pinned: the exponential curves of the closed forms miss them by 2^-10 (Penner
    // special-cases both ends), and a tween must land exactly on its end value.
    if (!(t > 0.0f)) return 0.0f;  // also NaN
    if (t >= 1.0f) return 1.0f;
    return Curve(ease, t);
}

// Returns a string literal, valid for the whole run and not to be freed. A value without a row
// reads "Linear", in line with Curve's fallback.
const char* Easing::Name(Ease ease) {
    for (const Named& n : kNames)
        if (n.ease == ease) return n.name;
    return "Linear";
}

// The match is exact, including case: "InSine" is found, "insine" is not. Unlike Name it has no
// fallback, so the caller decides what an unknown name means.
std::optional<Ease> Easing::FromName(std::string_view name) {
    for (const Named& n : kNames)
        if (name == n.name) return n.ease;
    return std::nullopt;
}

}  // namespace horde
