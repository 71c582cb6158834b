/*
 * Exposes Animator to content with a single field, speed, set through SetSpeed and bounded below
 * by 0, with 0 itself allowed.
 */
#include "engine/content/EngineAnimContent.h"

#include "engine/anim/Animator.h"
#include "engine/content/ContentRegistry.h"

namespace horde {

namespace {

void DescribeAnimator(Fields<Animator>& f) {
    f.Property(
        "speed", [](Animator& a, float speed) { a.SetSpeed(speed); }, FieldOptions::AtLeast(0));
}

}  // namespace

void RegisterEngineAnimContent(ContentRegistry& registry) {
    registry.AddComponent(&DescribeAnimator);
}

}  // namespace horde
