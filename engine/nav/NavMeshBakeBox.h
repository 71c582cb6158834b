#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMeshBuildInput.h"

namespace horde {

// A box on its object for the mesh bake (centre and size in the object's local space, as a box collider).
// Read when the level bakes (NavMesh::BuildFromScene); moving it later changes nothing until the next bake.
// The ground and the obstacles are its two kinds.
class NavMeshBakeBox : public Component {
public:
    Vec3 center() const { return _center; }
    void SetCenter(const Vec3& local) { _center = local; }
    Vec3 size() const { return _size; }
    void SetSize(const Vec3& local) { _size = local; }

    // The box in world space (the object's scale multiplies the size).
    NavMeshBox WorldBox() const;

private:
    Vec3 _center{0.0f};
    Vec3 _size{1.0f};
};

}  // namespace horde
