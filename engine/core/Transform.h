#pragma once

#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace horde {

// Position, rotation and scale relative to the parent; world values are derived on demand.
class Transform : public Component {
    HORDE_COMPONENT(Transform)
public:
    Vec3 position() const;
    void SetPosition(const Vec3& world);
    Vec3 localPosition() const { return _localPosition; }
    void SetLocalPosition(const Vec3& local) { _localPosition = local; }

    Quat rotation() const;
    void SetRotation(const Quat& world);
    Quat localRotation() const { return _localRotation; }
    void SetLocalRotation(const Quat& local) { _localRotation = glm::normalize(local); }
    // Degrees.
    Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }
    Vec3 localEulerAngles() const { return math::EulerAngles(_localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

    Vec3 localScale() const { return _localScale; }
    void SetLocalScale(const Vec3& scale) { _localScale = scale; }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    // Turns so that forward points at the world point.
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = Vec3(0, 1, 0));
    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    Vec3 TransformPoint(const Vec3& local) const { return Vec3(localToWorldMatrix() * Vec4(local, 1)); }
    Vec3 InverseTransformPoint(const Vec3& world) const {
        return Vec3(worldToLocalMatrix() * Vec4(world, 1));
    }
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }

    Transform* parent() const;
    // Keeps the world pose by default; the object moves to the parent's scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const;
    Transform* GetChild(size_t index) const;
    // Direct child by name, or a path "a/b/c" of names; nullptr if absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    // Moves this object among its siblings (interface draw order follows it); the index is clamped.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(std::numeric_limits<int>::max()); }

private:
    Vec3 _localPosition{0};
    Quat _localRotation{1, 0, 0, 0};
    Vec3 _localScale{1};
};

}  // namespace horde
