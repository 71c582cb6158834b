/*
 * Checks the table that says which pairs of layers collide, first through its setters and getter,
 * then through what physics steps report. The stepping tests put overlapping or crossing objects
 * on chosen layers and read the probes' shared journal. Take empties that journal, so each
 * expectation covers only what came after the previous Take.
 */
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "tests/physics/PhysicsFixture.h"

namespace horde {
namespace {

using testing::Lines;

class LayerMatrixTest : public testing::PhysicsFixture {};

TEST_F(LayerMatrixTest, MatrixIsSymmetricAndStartsAllColliding) {
    for (int a : {0, 5, 31})
        for (int b : {0, 7, 31}) EXPECT_FALSE(Physics::GetIgnoreLayerCollision(a, b)) << a << "," << b;
    Physics::SetLayerCollision(8, 9, false);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 10));
    // Without a third argument the call switches the pair off, and a layer can be paired with
    // itself.
    Physics::IgnoreLayerCollision(31, 31);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(31, 31));
    Physics::SetLayerCollision(9, 8, true);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
}

TEST_F(LayerMatrixTest, MatrixIsPerEngine) {
    Physics::SetLayerCollision(3, 4, false);
    Restart();
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
}

TEST_F(LayerMatrixTest, PairsOnIgnoredLayersSayNothingUntilTheMatrixOrALayerChanges) {
    Physics::SetLayerCollision(8, 9, false);
    GameObject* zone = At("zone", Vec3(0));
    zone->SetLayer(8);
    Sphere(zone, 1.0f, true);
    Probe(zone);
    GameObject* unit = At("unit", Vec3(0.5f, 0, 0));
    unit->SetLayer(9);
    Sphere(unit, 0.5f);
    Probe(unit);
    Steps(2);
    EXPECT_EQ(Take(), Lines{});

    // The matrix is read every step, and so is the object's layer.
    Physics::SetLayerCollision(8, 9, true);
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"zone enter unit", "unit enter zone"}));
    unit->SetLayer(9);
    Physics::SetLayerCollision(8, 9, false);
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"zone exit unit", "unit exit zone"}));
    // Pair 8-9 is still ignored, but 8-10 never was, so the layer change alone brings the enters
    // back.
    unit->SetLayer(10);
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"zone enter unit", "unit enter zone"}));
}

TEST_F(LayerMatrixTest, IgnoredLayersAlsoHideSolidsFromSweeps) {
    Physics::SetLayerCollision(8, 9, false);
    GameObject* wall = At("wall", Vec3(0, 0, 5));
    wall->SetLayer(9);
    Box(wall, Vec3(4, 4, 0.1f));
    Probe(wall);
    GameObject* shot = At("shot", Vec3(0));
    shot->SetLayer(8);
    Sphere(shot, 0.05f);
    auto* body = shot->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    // At 500 m/s one step covers 10 m, so the shot crosses the wall at z = 5 within a single step;
    // ending at z = 10 shows that no sweep stopped it.
    body->SetVelocity(Vec3(0, 0, 500));
    Steps(1);
    EXPECT_EQ(Take(), Lines{});
    EXPECT_NEAR(shot->transform().position().z, 10.0f, 1e-4f);
}

}  // namespace
}  // namespace horde
