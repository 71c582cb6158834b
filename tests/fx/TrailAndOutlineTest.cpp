/*
 * Checks the points a trail keeps behind a moving object and how often an outline is shown and
 * hidden. A trail adds a point once the object has moved the minimum distance and drops it when
 * its time is up, so the test moves the object one frame at a time.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/fx/Outline.h"
#include "engine/fx/TrailRenderer.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

class TrailTest : public testing::EngineFixture {};

TEST_F(TrailTest, KeepsPointsWhereTheObjectWentForItsTime) {
    GameObject* bullet = Make("bullet");
    TrailRenderer* trail = bullet->AddComponent<TrailRenderer>();
    trail->SetTime(0.25f);
    trail->SetMinVertexDistance(0.5f);
    Frames(5);  // standing still: one point
    EXPECT_EQ(trail->positionCount(), 1u);
    for (int i = 1; i <= 10; ++i) {
        bullet->transform().SetPosition(Vec3(0, 0, 0.2f * static_cast<float>(i)));
        Frames(1);
    }
    // Points every 0.6 world units (the first move of 0.2 and 0.4 is too short), and the standing one
    // expired.
    ASSERT_GE(trail->positionCount(), 3u);
    // Points fall at 0.6, 1.2 and 1.8; the object ends at 2.0, only 0.2 past the newest.
    EXPECT_NEAR(trail->GetPosition(trail->positionCount() - 1).z, 1.8f, 1e-4);
    for (size_t i = 1; i < trail->positionCount(); ++i)
        EXPECT_GE(trail->GetPosition(i).z - trail->GetPosition(i - 1).z, 0.5f - 1e-4);

    trail->SetEmitting(false);
    // Twenty frames are 0.33 s, longer than the 0.25 s a point lives, so points expire even with
    // emitting off.
    Frames(20);
    EXPECT_EQ(trail->positionCount(), 0u);
    trail->SetEmitting(true);
    Frames(1);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0u);
    EXPECT_EQ(trail->clearCount(), 1);
    EXPECT_EQ(trail->emittingChanges(), 2);
}

TEST_F(TrailTest, OutlineCountsWhenItIsShownAndHidden) {
    GameObject* o = Make("infested");
    Outline* outline = o->AddComponent<Outline>();
    outline->SetEnabled(false);
    outline->SetEnabled(true);
    o->SetActive(false);
    o->SetActive(true);
    // Shown when added, when enabled again and when its object is activated again; hidden once by
    // each switch-off.
    EXPECT_EQ(outline->shownCount(), 3);
    EXPECT_EQ(outline->hiddenCount(), 2);
    EXPECT_TRUE(outline->enabled());
}

}  // namespace
}  // namespace horde
