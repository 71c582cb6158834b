#include "engine/camera/CameraPose.h"

namespace horde {

CameraPose CameraPose::Lerp(const CameraPose& from, const CameraPose& to, float t) {
    t = math::Clamp01(t);
    // The rotations are unit quaternions; flipping one onto the other's hemisphere keeps the turn short.
    const Quat target = glm::dot(from.rotation, to.rotation) < 0 ? -to.rotation : to.rotation;
    CameraPose out;
    out.position = math::Lerp(from.position, to.position, t);
    out.rotation = glm::normalize(glm::slerp(from.rotation, target, t));
    out.fieldOfView = math::Lerp(from.fieldOfView, to.fieldOfView, t);
    return out;
}

}  // namespace horde
