/*
 * Tells the registry which Animator fields content may set. Each value reaches the Animator
 * through one of its setters, not by writing a member.
 */
#include "engine/content/EngineAnimContent.h"

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/ContentRegistry.h"

namespace horde {

namespace {

// With the pose as a template argument, each instantiation is a plain function taking just the
// animator and the names. For example, poseWalk with ["walk", "run"] calls SetPose twice, both
// times with Walk; an empty list calls nothing.
template <AnimatorPose Pose>
void SetPoses(Animator& animator, const std::vector<std::string>& names) {
    for (const std::string& name : names) animator.SetPose(name, Pose);
}

void DescribeAnimator(Fields<Animator>& f) {
    f.Property(
        "speed", [](Animator& a, float speed) { a.SetSpeed(speed); }, FieldOptions::AtLeast(0));
    // Each lists the states and triggers that show that pose.
    f.Property("poseIdle", &SetPoses<AnimatorPose::Idle>);
    f.Property("poseWalk", &SetPoses<AnimatorPose::Walk>);
    f.Property("poseLean", &SetPoses<AnimatorPose::Lean>);
    f.Property("poseCarried", &SetPoses<AnimatorPose::Carried>);
    f.Property("poseFall", &SetPoses<AnimatorPose::Fall>);
    f.Property("poseRise", &SetPoses<AnimatorPose::Rise>);
    f.Property("walkParameter", [](Animator& a, const std::string& name) { a.SetWalkParameter(name); });
    f.Property(
        "walkThreshold", [](Animator& a, float threshold) { a.SetWalkThreshold(threshold); },
        FieldOptions::AtLeast(0));
}

}  // namespace

void RegisterEngineAnimContent(ContentRegistry& registry) {
    // The component type is deduced from DescribeAnimator's parameter, and its content name comes
    // from Animator::kTypeName.
    registry.AddComponent(&DescribeAnimator);
}

}  // namespace horde
