#pragma once

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMeshBuildInput.h"

namespace horde {

class NavMeshAgent;

// Where a ray walked along the mesh stopped.
struct NavMeshHit {
    Vec3 position{0.0f};  // on the mesh
    Vec3 normal{0.0f};    // horizontal normal of the edge that stopped the ray; zero when nothing did
    float distance = 0;   // metres from the start of the ray
    bool hit = false;
};

// The walkable area of the level and the agents that walk on it, one per engine:
// Engine::Current().Service<NavMesh>(). A level bakes it when it loads (Build or BuildFromScene); every
// enabled NavMeshAgent attaches to the current mesh, again after each rebuild.
//
// Agents move once per frame in OnTween, after Update, the routines and the delayed calls and before
// LateUpdate: destinations and relative moves set during Update take effect in the same frame, and LateUpdate
// (cameras) sees the new positions. Agents do not avoid one another.
class NavMesh : public EngineSystem {
public:
    NavMesh();
    ~NavMesh() override;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Bakes the input and replaces the current mesh. On bad input or an empty result, logs one error line,
    // leaves no mesh (agents detach) and returns false.
    bool Build(const NavMeshBuildInput& input);
    // Bakes the enabled NavMeshGround and NavMeshObstacle components on the active objects of the loaded
    // scenes.
    bool BuildFromScene(const NavMeshBuildSettings& settings = {});
    // Drops the mesh; agents stay registered and attach to the next one.
    void Clear();

    bool isBuilt() const;
    int polygonCount() const;
    // The settings of the current mesh (defaults when none is built).
    const NavMeshBuildSettings& settings() const;

    // How far (half extents of a box, metres) an agent looks for the mesh when it is enabled, warped or given
    // a destination. Default (2, 2, 2).
    Vec3 attachExtents() const;
    void SetAttachExtents(const Vec3& halfExtents);

    // The point of the mesh nearest to `position` within `maxDistance` metres; false if there is none.
    // A point right above the ground maps to the ground below it.
    bool SamplePosition(const Vec3& position, float maxDistance, Vec3& out) const;
    // Walks a straight line over the mesh from the point nearest `from` toward `to` (horizontally). Returns
    // true if an edge of the mesh stops it before `to` (or if `from` is not near the mesh); `hit` says where.
    bool Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit) const;

    size_t agentCount() const;

    SystemPhase Phase() const override { return SystemPhase::Navigation; }
    void OnTween(float deltaTime) override;

private:
    friend class NavMeshAgent;
    struct Impl;
    struct Slot;

    // Agent side, called by NavMeshAgent.
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    bool Attach(NavMeshAgent& agent, const Vec3& position);
    bool Plan(NavMeshAgent& agent, const Vec3& destination);
    void MoveAgent(NavMeshAgent& agent, const Vec3& offset);
    void ResetAgentPath(NavMeshAgent& agent);
    float RemainingDistance(const NavMeshAgent& agent) const;

    void StepAgent(Slot& slot, float deltaTime);
    void AdoptOutsideMove(Slot& slot, const Vec3& feet);
    void Detach(NavMeshAgent& agent);
    void WriteTransform(NavMeshAgent& agent);
    void ReleaseMesh();

    std::unique_ptr<Impl> _impl;
};

}  // namespace horde
