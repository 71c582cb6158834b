/*
 * Checks that a child with LookAtCamera keeps one fixed world rotation while its parent turns and
 * moves every frame. The parent changes in Update and the result is read after the whole frame, so
 * the child has to correct itself after the parent has moved.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "game/views/LookAtCamera.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

// Spins and moves its object every Update, like an entity carrying an HP bar.
class Spinner : public Component {
    HORDE_COMPONENT(Spinner)
public:
    void Update() override {
        // Turns on all three axes, so a correction that handled only one of them would fail.
        transform().SetRotation(transform().rotation() * math::Euler(Vec3(3.0f, 17.0f, 5.0f)));
        transform().Translate(Vec3(0.1f, 0.0f, 0.2f));
    }
};

using LookAtCameraTest = testing::EngineFixture;

TEST_F(LookAtCameraTest, KeepsOneWorldRotationUnderARotatingParent) {
    GameObject* body = Make("body");
    body->AddComponent<Spinner>();
    GameObject* bar = Make("bar", &body->transform());
    bar->transform().SetLocalPosition(Vec3(0.0f, 2.0f, 0.0f));
    LookAtCamera* look = bar->AddComponent<LookAtCamera>();
    look->SetRotationShift(Vec3(40.0f, 180.0f, 0.0f));
    const Quat wanted = math::Euler(Vec3(40.0f, 180.0f, 0.0f));

    for (int frame = 0; frame < 30; ++frame) {
        SCOPED_TRACE(frame);
        Frames(1);
        // The dot product of two equal rotations is 1 or -1, because a quaternion and its negative
        // mean the same rotation.
        EXPECT_NEAR(std::abs(glm::dot(bar->transform().rotation(), wanted)), 1.0f, 1e-5f);
        // It still rides along with its parent.
        EXPECT_NEAR(
            math::Distance(bar->transform().position(), body->transform().TransformPoint(Vec3(0, 2, 0))),
            0.0f, 1e-4f);
    }
}

}  // namespace
}  // namespace horde
