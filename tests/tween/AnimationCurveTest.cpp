/*
 * Checks AnimationCurve by evaluating small curves against values worked out by hand. The cases
 * cover interpolation between keys, holding outside them, key order and replacement, empty and
 * single-key curves, and the refusal of non-finite content keys. A key is written as time, value,
 * arriving slope, leaving slope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/tween/AnimationCurve.h"

namespace horde {
namespace {

struct Sample {
    float time;
    float expected;
};

TEST(AnimationCurveTest, HermiteSegmentsMatchHandComputedValues) {
    // (0, 0) leaving with slope 2, (2, 1) arriving with slope -1. At t = 1 (s = 0.5):
    // h00 = 0.5, h10 = 0.125, h01 = 0.5, h11 = -0.125 -> 0.125 * 2 * 2 + 0.5 * 1 + (-0.125) * 2 * (-1)
    // = 1.25. At t = 0.5 (s = 0.25): h10 = 0.140625, h01 = 0.15625, h11 = -0.046875 -> 0.5625 + 0.15625 +
    // 0.09375 = 0.8125.
    const AnimationCurve curve{{0, 0, 0, 2}, {2, 1, -1, 0}};
    // Times 0 and 2 are the keys themselves, where the curve must give the key values 0 and 1.
    for (const Sample& s : {Sample{0, 0}, Sample{0.5f, 0.8125f}, Sample{1, 1.25f}, Sample{2, 1}}) {
        SCOPED_TRACE(s.time);
        EXPECT_NEAR(curve.Evaluate(s.time), s.expected, 1e-6);
    }
}

TEST(AnimationCurveTest, StandardShapesAndClampingOutsideTheKeys) {
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 1, 1);
    const AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);
    for (float s : {0.1f, 0.25f, 0.5f, 0.8f}) {
        SCOPED_TRACE(s);
        EXPECT_NEAR(line.Evaluate(s), s, 1e-6);
        // The cubic with zero slope at both ends; at s = 0.25 it gives 0.1875 - 0.03125 = 0.15625.
        EXPECT_NEAR(smooth.Evaluate(s), 3 * s * s - 2 * s * s * s, 1e-6);
    }
    // Held flat before the first key and after the last.
    EXPECT_EQ(line.Evaluate(-3), 0.0f);
    EXPECT_EQ(line.Evaluate(7), 1.0f);
    // A descending line over [2, 4].
    const AnimationCurve down = AnimationCurve::Linear(2, 10, 4, 0);
    // The line falls 5 per unit of time, so 1.5 past its start it reads 10 - 7.5 = 2.5.
    EXPECT_NEAR(down.Evaluate(3.5f), 2.5f, 1e-5);
}

TEST(AnimationCurveTest, KeysGivenOutOfOrderAreSortedAndStepsHoldTheEarlierValue) {
    const float inf = std::numeric_limits<float>::infinity();
    // The infinite leaving slope on the key at time 0 makes a step: the value stays 1 up to time
    // 1, then becomes 5.
    const AnimationCurve curve{{1, 5, 0, 0}, {0, 1, 0, inf}};
    ASSERT_EQ(curve.length(), 2u);
    EXPECT_EQ(curve.keys().front().time, 0.0f);
    EXPECT_EQ(curve.endTime(), 1.0f);
    EXPECT_EQ(curve.Evaluate(0.99f), 1.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurveTest, DegenerateCurvesReadSafely) {
    // A curve without keys reads 0, and one with a single key reads that key's value at times on
    // either side.
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    const AnimationCurve one{{3, 7, 0, 0}};
    EXPECT_EQ(one.Evaluate(-1), 7.0f);
    EXPECT_EQ(one.Evaluate(10), 7.0f);
    // Comparisons with NaN are false, so a NaN time needs a defined result of its own; here it is
    // 0.
    EXPECT_EQ(AnimationCurve::Linear(0, 0, 1, 1).Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(AnimationCurveTest, AddKeyKeepsOrderAndReplacesAKeyAtTheSameTime) {
    AnimationCurve curve = AnimationCurve::Linear(0, 0, 2, 2);
    curve.AddKey({1, 4, 0, 0});
    // Time 2 already has a key, so its value changes from 2 to 3 and the length is 3, not 4.
    curve.AddKey({2, 3, 0, 0});
    ASSERT_EQ(curve.length(), 3u);
    EXPECT_EQ(curve.keys()[1].time, 1.0f);
    EXPECT_EQ(curve.Evaluate(1), 4.0f);
    EXPECT_EQ(curve.Evaluate(2), 3.0f);
}

TEST(AnimationCurveTest, ContentKeysThatAreNotNumbersAreRefusedWithTheirIndex) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One bad number each in the time, the value and the arriving slope. The bad key comes second,
    // so the error must name index 1.
    for (const Keyframe& bad : {Keyframe{nan, 0, 0, 0}, Keyframe{1, inf, 0, 0}, Keyframe{1, 0, nan, 0}}) {
        std::string error;
        EXPECT_FALSE(AnimationCurve::FromKeys({{0, 0, 0, 0}, bad}, &error).has_value());
        EXPECT_NE(error.find("key 1"), std::string::npos) << error;
    }
    // The error pointer may be left out, and accepted keys are sorted by time just as in the
    // constructor.
    const auto good = AnimationCurve::FromKeys({{1, 1, 0, 0}, {0, 0, 0, 0}});
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(good->keys().front().time, 0.0f);
}

}  // namespace
}  // namespace horde
