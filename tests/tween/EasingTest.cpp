/*
 * Compares the engine's easing curves with formulas computed separately in double precision.
 * ClosedForms builds a table whose rows pair an ease with its name and its formula, and the
 * parameterized suite runs its tests once per row. One test samples the curve and pins its ends
 * and its clamping, the other takes the name to the enum value and back. An ease is checked here
 * only if it has a row, so a new one needs a row too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/tween/Easing.h"

namespace horde {
namespace {

// The closed forms, written out in double precision as the oracle.
constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158;

// Four parabolas share one steepness, and because n equals d * d they meet at height 1. At t = 1/d
// the first gives n / (d * d) = 1, and the second, shifted by 1.5/d, gives 0.25 + 0.75 = 1. The in
// and in-out bounces in the table mirror this function, so a change here moves all three
// expectations.
double OutBounce(double t) {
    const double n = 7.5625;
    const double d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

struct ClosedForm {
    Ease ease;
    // Doubles as the expected Easing::Name result and as the gtest name suffix, so it must be
    // unique and made of letters, digits or underscores.
    const char* name;
    std::function<double(double)> f;
};

std::vector<ClosedForm> ClosedForms() {
    // The lambdas capture these constants by value because they are stored in the returned table
    // and outlive this call.
    const double c3 = kBack + 1;
    const double c2 = kBack * 1.525;
    const double c4 = 2 * kPi / 3;
    const double c5 = 2 * kPi / 4.5;
    return {
        {Ease::Linear, "Linear", [](double t) { return t; }},
        {Ease::InSine, "InSine", [](double t) { return 1 - std::cos(t * kPi / 2); }},
        {Ease::OutSine, "OutSine", [](double t) { return std::sin(t * kPi / 2); }},
        {Ease::InOutSine, "InOutSine", [](double t) { return -(std::cos(kPi * t) - 1) / 2; }},
        {Ease::InQuad, "InQuad", [](double t) { return t * t; }},
        {Ease::OutQuad, "OutQuad", [](double t) { return 1 - (1 - t) * (1 - t); }},
        {Ease::InOutQuad, "InOutQuad",
         [](double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }},
        {Ease::InCubic, "InCubic", [](double t) { return t * t * t; }},
        {Ease::OutCubic, "OutCubic", [](double t) { return 1 - std::pow(1 - t, 3); }},
        {Ease::InOutCubic, "InOutCubic",
         [](double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }},
        {Ease::InQuart, "InQuart", [](double t) { return std::pow(t, 4); }},
        {Ease::OutQuart, "OutQuart", [](double t) { return 1 - std::pow(1 - t, 4); }},
        {Ease::InOutQuart, "InOutQuart",
         [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2; }},
        {Ease::InQuint, "InQuint", [](double t) { return std::pow(t, 5); }},
        {Ease::OutQuint, "OutQuint", [](double t) { return 1 - std::pow(1 - t, 5); }},
        {Ease::InOutQuint, "InOutQuint",
         [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2; }},
        {Ease::InExpo, "InExpo", [](double t) { return t == 0 ? 0 : std::pow(2, 10 * t - 10); }},
        {Ease::OutExpo, "OutExpo", [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
        {Ease::InOutExpo, "InOutExpo",
         [](double t) {
             // At t = 0 the formula below would give 2^-10 / 2, about 0.0005, so both ends are
             // returned directly.
             if (t == 0 || t == 1) return t;
             return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
         }},
        {Ease::InCirc, "InCirc", [](double t) { return 1 - std::sqrt(1 - t * t); }},
        {Ease::OutCirc, "OutCirc", [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
        {Ease::InOutCirc, "InOutCirc",
         [](double t) {
             return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
         }},
        {Ease::InElastic, "InElastic",
         [c4](double t) {
             // The ends bypass the formula, which at t = 0 leaves a remainder of about -0.0005
             // instead of 0.
             if (t == 0 || t == 1) return t;
             return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * c4);
         }},
        {Ease::OutElastic, "OutElastic",
         [c4](double t) {
             if (t == 0 || t == 1) return t;
             return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * c4) + 1;
         }},
        {Ease::InOutElastic, "InOutElastic",
         [c5](double t) {
             if (t == 0 || t == 1) return t;
             // The halves meet at t = 0.5, where the sine's argument is -1.125 * c5, a quarter
             // turn back: the sine is -1 and both sides give 0.5.
             return t < 0.5 ? -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c5)) / 2
                            : (std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c5)) / 2 + 1;
         }},
        {Ease::InBack, "InBack", [c3](double t) { return c3 * t * t * t - kBack * t * t; }},
        {Ease::OutBack, "OutBack",
         [c3](double t) { return 1 + c3 * std::pow(t - 1, 3) + kBack * std::pow(t - 1, 2); }},
        {Ease::InOutBack, "InOutBack",
         [c2](double t) {
             return t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
         }},
        {Ease::InBounce, "InBounce", [](double t) { return 1 - OutBounce(1 - t); }},
        {Ease::OutBounce, "OutBounce", [](double t) { return OutBounce(t); }},
        {Ease::InOutBounce, "InOutBounce",
         [](double t) { return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2; }},
    };
}

// gtest finds this overload by argument-dependent lookup and prints the ease's name for a failing
// parameter.
void PrintTo(const ClosedForm& form, std::ostream* os) {
    *os << form.name;
}

class EasingClosedFormTest : public ::testing::TestWithParam<ClosedForm> {};

TEST_P(EasingClosedFormTest, MatchesTheClosedFormAcrossTheRangeAndLandsExactlyOnTheEnds) {
    const ClosedForm& form = GetParam();
    // Includes points next to both ends, where truncated implementations snap early.
    for (double t : {0.0, 0.0004, 0.05, 0.1, 0.2, 0.25, 0.3, 0.36, 0.49, 0.5, 0.51, 0.64, 0.7, 0.75, 0.8, 0.9,
                     0.95, 0.9995, 1.0}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(Easing::Evaluate(form.ease, static_cast<float>(t)), form.f(t), 2e-5);
    }
    EXPECT_EQ(Easing::Evaluate(form.ease, 0.0f), 0.0f);
    EXPECT_EQ(Easing::Evaluate(form.ease, 1.0f), 1.0f);
    // Out of range progress is clamped rather than extrapolated.
    EXPECT_EQ(Easing::Evaluate(form.ease, -0.5f), 0.0f);
    EXPECT_EQ(Easing::Evaluate(form.ease, 1.5f), 1.0f);
}

TEST_P(EasingClosedFormTest, NameRoundTripsForContentFiles) {
    const ClosedForm& form = GetParam();
    EXPECT_STREQ(Easing::Name(form.ease), form.name);
    // Asserted rather than expected, because the next line dereferences the optional.
    ASSERT_TRUE(Easing::FromName(form.name).has_value());
    EXPECT_EQ(*Easing::FromName(form.name), form.ease);
}

INSTANTIATE_TEST_SUITE_P(AllEases, EasingClosedFormTest, ::testing::ValuesIn(ClosedForms()),
                         [](const ::testing::TestParamInfo<ClosedForm>& info) {
                             return std::string(info.param.name);
                         });

TEST(EasingTest, UnknownNamesAreRefused) {
    // Lookup is case sensitive and does not trim, so a trailing space also makes a name unknown.
    EXPECT_FALSE(Easing::FromName("outquad").has_value());
    EXPECT_FALSE(Easing::FromName("").has_value());
    EXPECT_FALSE(Easing::FromName("OutQuad ").has_value());
}

}  // namespace
}  // namespace horde
