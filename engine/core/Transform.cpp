/*
 * Keeps the local pose as the source and derives the world pose from it on demand. Setters write
 * local values, converting world input through the parent, then spread staleness down the subtree.
 * Reads pull the other way: Recompute refreshes a stale parent before combining with it. Hierarchy
 * queries walk the game objects' own parent and child lists.
 */
#include "engine/core/Transform.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace horde {

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

void Transform::MarkDirtyBelow() {
    _dirty = true;
    if (_watchToken >= 0 && !_queued) Queue();
    for (const auto& child : gameObject().children()) child->transform().MarkDirty();
}

void Transform::ParentChanged() {
    // A stale transform under a new parent is stale already; a fresh one must go stale with its subtree.
    MarkDirty();
}

void Transform::Queue() {
    _queued = true;
    gameObject()._world->NoteMoved(*this);
}

void Transform::Recompute() const {
    // Translation * rotation * scale, composed in place.
    Mat4 local = glm::mat4_cast(_localRotation);
    // Scaling the three rotation columns gives the same matrix as multiplying by a scale matrix on
    // the right, without the full product.
    local[0] *= _localScale.x;
    local[1] *= _localScale.y;
    local[2] *= _localScale.z;
    local[3] = Vec4(_localPosition, 1.0f);
    if (const Transform* p = parent()) {
        p->UpdateWorld();
        _world = p->_world * local;
        // Rotation and scale are carried beside the matrix instead of being extracted from it.
        // Scale combines per axis, so a parent's 2 and a local 3 give 6 whatever the rotation
        // between them.
        _worldRotation = glm::normalize(p->_worldRotation * _localRotation);
        _lossyScale = p->_lossyScale * _localScale;
    } else {
        _world = local;
        _worldRotation = _localRotation;
        _lossyScale = _localScale;
    }
    _dirty = false;
}

void Transform::SetPosition(const Vec3& world) {
    Transform* p = parent();
    _localPosition = p ? Vec3(p->worldToLocalMatrix() * Vec4(world, 1)) : world;
    MarkDirty();
}

void Transform::SetRotation(const Quat& world) {
    Transform* p = parent();
    _localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
    MarkDirty();
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    Vec3 dir = worldPoint - position();
    // Within 1e-6 of this position there is no usable direction, so the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(math::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // Read before the move, because afterwards these would be computed under the new parent.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    Engine::Current().world().SetParent(gameObject(), newParent ? &newParent->gameObject() : nullptr);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Per axis, a world scale of 6 under a parent's 2 becomes a local 3. An axis the parent
        // flattens to 0 has no answer and gets 0.
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1);
        SetLocalScale(Vec3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0));
    }
}

size_t Transform::childCount() const {
    return gameObject().children().size();
}

Transform* Transform::GetChild(size_t index) const {
    const auto& children = gameObject().children();
    return index < children.size() ? &children[index]->transform() : nullptr;
}

// Each step takes the first child with a matching name and does not back up if a later part fails.
// An empty path gives this transform, and a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const auto& child : current->gameObject().children()) {
            if (child->name() == part) {
                next = &child->transform();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// True for the transform itself too, since the walk starts here.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    GameObject* p = gameObject().parent();
    const auto& siblings = p ? p->children() : gameObject().scene()->rootObjects();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == &gameObject()) return static_cast<int>(i);
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    Engine::Current().world().SetSiblingIndex(gameObject(), index);
}

}  // namespace horde
