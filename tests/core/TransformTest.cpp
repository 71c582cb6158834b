/*
 * Checks the transform hierarchy against poses worked out by hand: world and local placement,
 * reparenting, rotations, lookup by path and sibling order. Tests build small trees with Make and
 * compare with a tolerance, because the poses pass through floating-point rotations.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/VecExpect.h"

namespace horde {
namespace {

using testing::ExpectNear;

class TransformTest : public testing::EngineFixture {};

TEST_F(TransformTest, ChildWorldPoseFollowsParentByHand) {
    Transform& parent = Make("p")->transform();
    Transform& child = Make("c", &parent)->transform();
    parent.SetPosition({10, 0, 0});
    parent.SetRotation(math::Euler({0, 90, 0}));  // +Z turns into +X
    parent.SetLocalScale(Vec3(2));
    // The parent's scale makes this offset (0, 0, 2), its rotation turns that into (2, 0, 0), and
    // its position gives (12, 0, 0). Going back, world (10, 4, 0) lies 4 above the parent, which
    // is 2 in local units.
    child.SetLocalPosition({0, 0, 1});
    ExpectNear(child.position(), {12, 0, 0});
    ExpectNear(child.forward(), {1, 0, 0});
    child.SetPosition({10, 4, 0});
    ExpectNear(child.localPosition(), {0, 2, 0});
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseByDefault) {
    Transform& a = Make("a")->transform();
    Transform& b = Make("b")->transform();
    Transform& c = Make("c", &a)->transform();
    a.SetPosition({1, 2, 3});
    b.SetPosition({-5, 0, 0});
    b.SetRotation(math::Euler({0, 45, 0}));
    c.SetLocalPosition({0, 0, 2});
    Vec3 before = c.position();
    c.SetParent(&b);
    ExpectNear(c.position(), before);
    EXPECT_EQ(c.parent(), &b);
    // Passing false keeps the local pose, so the world pose jumps. Adding the positions is enough
    // here because a has neither rotation nor scale.
    c.SetParent(&a, false);
    ExpectNear(c.position(), a.position() + c.localPosition());
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 270, 0}, {45, 0, 350}, {80, 120, 5}};
    for (const Vec3& e : cases) {
        // The leading colons pick the test library's namespace; inside horde, plain testing means
        // horde::testing.
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{e.x, e.y, e.z}));
        Quat q = math::Euler(e);
        Quat back = math::Euler(math::EulerAngles(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f);
        // Angles must come back in the form they went in, so 270 may not return as -90, although
        // both mean the same turn.
        ExpectNear(math::EulerAngles(q), e, 1e-2f);
    }
}

TEST_F(TransformTest, LookRotationPointsForwardAtTheTarget) {
    Transform& t = Make("t")->transform();
    t.SetPosition({1, 0, 1});
    t.LookAt({1, 0, 11});
    ExpectNear(t.forward(), {0, 0, 1});
    t.LookAt({-9, 0, 1});
    ExpectNear(t.forward(), {-1, 0, 0});
    ExpectNear(t.up(), {0, 1, 0});
}

TEST_F(TransformTest, FindWalksNamePaths) {
    Transform& root = Make("root")->transform();
    Transform& a = Make("a", &root)->transform();
    Transform& b = Make("b", &a)->transform();
    EXPECT_EQ(root.Find("a/b"), &b);
    EXPECT_EQ(root.Find("a"), &a);
    // A path starts at the direct children, so the grandchild b is not found by its bare name.
    EXPECT_EQ(root.Find("b"), nullptr);
    EXPECT_EQ(root.Find("a/x"), nullptr);
}

TEST_F(TransformTest, SiblingIndexMovesAmongSiblingsAndClamps) {
    Transform& root = Make("root")->transform();
    Transform& a = Make("a", &root)->transform();
    Transform& b = Make("b", &root)->transform();
    Transform& c = Make("c", &root)->transform();
    a.SetAsLastSibling();
    EXPECT_EQ(root.GetChild(0), &b);
    EXPECT_EQ(root.GetChild(2), &a);
    // The order was b, c, a; the index -5 is clamped to 0, which gives c, b, a.
    c.SetSiblingIndex(-5);
    EXPECT_EQ(root.GetChild(0), &c);
    EXPECT_EQ(c.GetSiblingIndex(), 0);
    EXPECT_EQ(a.GetSiblingIndex(), 2);
}

}  // namespace
}  // namespace horde
