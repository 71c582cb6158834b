#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace horde {

class NavMesh;

enum class NavMeshPathStatus {
    Complete,  // the path ends at the destination
    Partial,   // the destination cannot be reached; the path ends at the reachable point nearest to it
    Invalid,   // no path
};

// Walks its object over the NavMesh service's mesh. While enabled it owns the object's position (and, with
// updateRotation, its yaw): it follows a path to a destination, takes relative moves that slide along the
// edges of the mesh, and writes the transform every frame. Disabled, the transform moves freely; enabling
// puts it at the nearest point of the mesh. Moving the transform from outside while enabled is taken up next
// frame: a short move (up to 1 m, a moving parent) slides there over the mesh, a longer one puts it at the
// nearest point; either way the destination is kept.
//
// Misuse (a path or move asked of an agent that is disabled or off the mesh) does nothing and reports false.
class NavMeshAgent : public Component {
    HORDE_COMPONENT(NavMeshAgent)
public:
    ~NavMeshAgent() override;

    // Top speed along a path, metres per second (default 3.5).
    float speed() const { return _speed; }
    void SetSpeed(float metresPerSecond);
    // How fast it gains and loses speed, metres per second squared (default 8). It brakes so as to stop at
    // the stopping distance.
    float acceleration() const { return _acceleration; }
    void SetAcceleration(float metresPerSecondSquared);
    // Degrees per second the object turns toward its velocity when updateRotation is on (default 120). It
    // turns about the vertical only and stands the object upright. Relative moves do not turn it.
    float angularSpeed() const { return _angularSpeed; }
    void SetAngularSpeed(float degreesPerSecond);
    bool updateRotation() const { return _updateRotation; }
    void SetUpdateRotation(bool value) { _updateRotation = value; }
    // Metres short of the destination at which it stops (default 0).
    float stoppingDistance() const { return _stoppingDistance; }
    void SetStoppingDistance(float metres);
    // Metres between the mesh and the transform's position (default 0: the object's origin is at its feet).
    float baseOffset() const { return _baseOffset; }
    void SetBaseOffset(float metres);
    // The agent's size for the game's own spacing (default 0.5 m). The mesh keeps the radius it was baked
    // with away from edges; this value changes nothing in the movement.
    float radius() const { return _radius; }
    void SetRadius(float metres);
    // A stopped agent keeps its path and brakes to a halt; clearing the flag resumes. SetDestination leaves
    // it.
    bool isStopped() const { return _stopped; }
    void SetStopped(bool value) { _stopped = value; }

    // Plans a path to the point of the mesh nearest `target`. False if the agent is not on the mesh or
    // nothing walkable is near the target (the current path is then kept).
    bool SetDestination(const Vec3& target);
    // Drops the path; the agent stops where it is.
    void ResetPath();
    // Puts the agent at the point of the mesh nearest `position`; a path it had is planned again from there.
    // False (and off the mesh) if no walkable point is near.
    bool Warp(const Vec3& position);
    // Moves by `offset` (its horizontal part) now, sliding along the edges of the mesh; keeps the path.
    void Move(const Vec3& offset);

    bool isOnNavMesh() const { return _onMesh; }
    bool hasPath() const { return _hasPath; }
    NavMeshPathStatus pathStatus() const { return _hasPath ? _pathStatus : NavMeshPathStatus::Invalid; }
    // Where the current path ends (on the mesh).
    Vec3 destination() const { return _destination; }
    // Metres per second of the last path-following step (relative moves are not counted).
    Vec3 velocity() const { return _velocity; }
    // Metres left along the path; 0 without one.
    float remainingDistance() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavMesh;

    float _speed = 3.5f;
    float _acceleration = 8.0f;
    float _angularSpeed = 120.0f;
    float _stoppingDistance = 0.0f;
    float _baseOffset = 0.0f;
    float _radius = 0.5f;
    bool _updateRotation = true;
    bool _stopped = false;

    // Owned by the NavMesh service while registered (between OnEnable and OnDisable).
    NavMesh* _mesh = nullptr;
    int _slot = -1;
    bool _onMesh = false;
    bool _hasPath = false;
    NavMeshPathStatus _pathStatus = NavMeshPathStatus::Invalid;
    Vec3 _position{0.0f};     // on the mesh, without the base offset
    Vec3 _lastWritten{0.0f};  // the feet position last written to (or seen on) the transform
    Vec3 _velocity{0.0f};
    Vec3 _destination{0.0f};  // end of the path on the mesh
    Vec3 _requested{0.0f};    // what SetDestination was given, planned again after a warp or a rebuild
};

}  // namespace horde
