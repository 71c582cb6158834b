// The renderer's poses for figures of the shipped templates: what the content's pose lists and walk
// parameter make of the animation calls the game really makes, frame after frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "render/FrameExtract.h"
#include "tests/game/ShippedWorld.h"

namespace horde::testing {
namespace {

// Where a point one unit above the figure's feet is drawn, in the figure's own space.
Vec3 PosedHead(const Infested& infested) {
    const Animator& animator = *infested.animator();
    const Mat4 pose = FrameExtract::PoseMatrix(animator, infested.animator()->gameObject().Id().index,
                                               static_cast<float>(Time::time()));
    return Vec3(pose * Vec4(0, 1, 0, 1));
}

struct Watched {
    const char* name = "";
    Infested* infested = nullptr;
    std::vector<AnimatorPose> poses;
    float lowest = 1e9f;
    float highest = -1e9f;
    float forward = 0;  // the head's lean along the figure's forward axis, on the last frame

    void Reset() {
        poses.clear();
        lowest = 1e9f;
        highest = -1e9f;
    }
    bool AllFrom(size_t first, AnimatorPose pose) const {
        return poses.size() > first && std::all_of(poses.begin() + static_cast<std::ptrdiff_t>(first),
                                                   poses.end(), [&](AnimatorPose p) { return p == pose; });
    }
};

class ShippedFigurePoseTest : public ShippedWorldFixture {
protected:
    // `frames` frames, each with the finger held at `finger` when it is not zero, reading every figure.
    void Watch(int frames, Vec2 finger, std::vector<Watched>& figures) {
        for (Watched& w : figures) w.Reset();
        for (int i = 0; i < frames; ++i) {
            if (finger != Vec2(0)) input->OnTouchStay.Raise(finger);
            Frames(1);
            for (Watched& w : figures) {
                w.poses.push_back(FrameExtract::CurrentPose(*w.infested->animator()));
                const Vec3 head = PosedHead(*w.infested);
                w.lowest = std::min(w.lowest, head.y);
                w.highest = std::max(w.highest, head.y);
                w.forward = head.z;
            }
        }
    }
    static bool Following(const Infested& i) {
        return i.CurrentState() == i.states().followTargetInUnit.get();
    }
};

// The squad from the board runs on the trigger it was dropped with; a human turned on the way stands up
// first (a state), then runs on its trigger as well. A speed set every frame must not bury either trigger.
TEST_F(ShippedFigurePoseTest, RunningInfestedBobsWhileOneStandingOnTheBoardSways) {
    MakeUnit(4);
    Infested* fromBoard = TakeInfested(Vec3(-2, 0, -1));
    fromBoard->PlayIdle();  // as a merge cell leaves a dropped infested
    unit->AddSquad({fromBoard});
    ASSERT_TRUE(unit->TryAddNewInfested(InfestedType::Weak, Vec3(1, 0, 1), math::Identity()));
    Infested* turned = unit->Members().back().Get();
    Infested* onBoard = TakeInfested(Vec3(6, 0, -6));
    onBoard->PlayIdle();
    ASSERT_TRUE(FramesUntil([&] { return Following(*fromBoard) && Following(*turned); }, 240));

    std::vector<Watched> figures(3);
    figures[0].name = "from the board";
    figures[0].infested = fromBoard;
    figures[1].name = "turned";
    figures[1].infested = turned;
    figures[2].name = "on the board";
    figures[2].infested = onBoard;
    // Two seconds of steering.
    Watch(120, Vec2(0, 100), figures);
    for (const Watched& w : {figures[0], figures[1]}) {
        SCOPED_TRACE(w.name);
        EXPECT_TRUE(w.AllFrom(10, AnimatorPose::Walk)) << "it must walk on every frame once its speed is up";
        EXPECT_GT(w.highest - w.lowest, 0.09f) << "the walk bobs 0.12 up and down";
        EXPECT_GT(w.forward, 0.1f) << "and leans forward";
    }
    EXPECT_TRUE(figures[2].AllFrom(0, AnimatorPose::Idle));
    EXPECT_LT(figures[2].highest - figures[2].lowest, 0.045f) << "a breath, not a bob";
    EXPECT_LT(std::abs(figures[2].forward), 0.07f);

    // The finger lifted, the horde stops, and so does the running.
    input->OnTouchEnded.Raise();
    Watch(30, Vec2(0), figures);
    for (const Watched& w : {figures[0], figures[1]}) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.poses.back(), AnimatorPose::Idle);
    }
}

}  // namespace
}  // namespace horde::testing
