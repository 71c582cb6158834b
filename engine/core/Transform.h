#pragma once

#include <limits>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace horde {

// Position, rotation and scale relative to the parent. World values are cached: a change of the local pose
// (or of the parent) marks this transform and everything below it stale, and the next read recomputes only
// what is stale, so reads cost the same at any depth.
class Transform : public Component {
    HORDE_COMPONENT(Transform)
public:
    Vec3 position() const {
        UpdateWorld();
        return Vec3(_world[3]);
    }
    void SetPosition(const Vec3& world);
    Vec3 localPosition() const { return _localPosition; }
    void SetLocalPosition(const Vec3& local) {
        _localPosition = local;
        MarkDirty();
    }

    Quat rotation() const {
        UpdateWorld();
        return _worldRotation;
    }
    void SetRotation(const Quat& world);
    Quat localRotation() const { return _localRotation; }
    void SetLocalRotation(const Quat& local) {
        _localRotation = glm::normalize(local);
        MarkDirty();
    }
    // Degrees.
    Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }
    Vec3 localEulerAngles() const { return math::EulerAngles(_localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

    Vec3 localScale() const { return _localScale; }
    void SetLocalScale(const Vec3& scale) {
        _localScale = scale;
        MarkDirty();
    }
    Vec3 lossyScale() const {
        UpdateWorld();
        return _lossyScale;
    }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    // Turns so that forward points at the world point.
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = Vec3(0, 1, 0));
    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }

    Mat4 localToWorldMatrix() const {
        UpdateWorld();
        return _world;
    }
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

    // For the engine service that mirrors world poses (the physics world): while it holds a token here (its
    // own index of what it keeps for this transform, >= 0), every change of this transform's world pose (its
    // own move, a parent's, a new parent) and every NoteChanged puts it on the world's list of moved
    // transforms, once until the service takes the list. The service reads the pose when it takes it, and
    // when it starts watching.
    int32_t watchToken() const { return _watchToken; }
    void SetWatchToken(int32_t token) { _watchToken = token; }
    bool watched() const { return _watchToken >= 0; }
    // Something a watcher mirrors changed without a move (the object's layer, a collider's size).
    void NoteChanged() {
        if (_watchToken >= 0 && !_queued) Queue();
    }
    // Called by the service as it takes the list.
    void ClearNoted() { _queued = false; }

private:
    friend class World;
    void MarkDirty() {
        if (_dirty) return;  // then everything below is stale and noted already
        MarkDirtyBelow();
    }
    void MarkDirtyBelow();
    void ParentChanged();
    void UpdateWorld() const {
        if (_dirty) Recompute();
    }
    void Recompute() const;
    void Queue();

    Vec3 _localPosition{0};
    Quat _localRotation{1, 0, 0, 0};
    Vec3 _localScale{1};
    // The world cache; stale while _dirty. Invariant: below a stale transform everything is stale, and a
    // stale watched transform is on the moved list.
    mutable Mat4 _world{1.0f};
    mutable Quat _worldRotation{1, 0, 0, 0};
    mutable Vec3 _lossyScale{1};
    mutable bool _dirty = true;
    bool _queued = false;
    int32_t _watchToken = -1;
};

}  // namespace horde
