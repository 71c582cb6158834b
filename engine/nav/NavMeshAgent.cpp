/*
 * Checks the values and requests given to an agent and leaves the movement itself to the NavMesh
 * service, which writes the agent's state as a friend. Setters touch only the agent's own fields.
 * From OnEnable, which takes a slot and attaches at the feet, until OnDisable, paths and moves go
 * through _mesh.
 */
#include "engine/nav/NavMeshAgent.h"

#include <cassert>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"

namespace horde {
namespace {

bool NonNegative(float v) {
    return std::isfinite(v) && v >= 0;
}
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

NavMeshAgent::~NavMeshAgent() {
    // OnDisable normally unregistered already; this covers an agent freed without its lifecycle.
    if (_mesh && _slot >= 0) _mesh->Unregister(*this);
}

void NavMeshAgent::SetSpeed(float metresPerSecond) {
    if (!NonNegative(metresPerSecond)) {
        assert(false && "NavMeshAgent::SetSpeed takes finite metres per second >= 0");
        return;
    }
    _speed = metresPerSecond;
}

void NavMeshAgent::SetAcceleration(float metresPerSecondSquared) {
    if (!NonNegative(metresPerSecondSquared)) {
        assert(false && "NavMeshAgent::SetAcceleration takes finite metres per second squared >= 0");
        return;
    }
    _acceleration = metresPerSecondSquared;
}

void NavMeshAgent::SetAngularSpeed(float degreesPerSecond) {
    // StepAgent clamps the turn to -maxTurn..maxTurn, and std::clamp is undefined when a negative
    // speed swaps those bounds.
    if (!NonNegative(degreesPerSecond)) {
        assert(false && "NavMeshAgent::SetAngularSpeed takes finite degrees per second >= 0");
        return;
    }
    _angularSpeed = degreesPerSecond;
}

void NavMeshAgent::SetStoppingDistance(float metres) {
    if (!NonNegative(metres)) {
        assert(false && "NavMeshAgent::SetStoppingDistance takes finite metres >= 0");
        return;
    }
    _stoppingDistance = metres;
}

void NavMeshAgent::SetBaseOffset(float metres) {
    if (!std::isfinite(metres)) {
        assert(false && "NavMeshAgent::SetBaseOffset takes finite metres");
        return;
    }
    // Keep the feet where they are: only the transform moves relative to them.
    _lastWritten.y += _baseOffset - metres;
    // Must follow the line above, which needs the old offset. Raising it from 0 to 1 with the feet
    // at 0 makes both _lastWritten.y and the feet StepAgent derives -1, so no outside move is seen
    // and the next write lifts the object to 1.
    _baseOffset = metres;
}

void NavMeshAgent::SetRadius(float metres) {
    if (!NonNegative(metres)) {
        assert(false && "NavMeshAgent::SetRadius takes finite metres >= 0");
        return;
    }
    _radius = metres;
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!Finite(target)) {
        assert(false && "NavMeshAgent::SetDestination needs a finite point");
        return false;
    }
    if (!_mesh || !_onMesh) return false;
    return _mesh->Plan(*this, target);
}

void NavMeshAgent::ResetPath() {
    if (_mesh) {
        _mesh->ResetAgentPath(*this);
    } else {
        _hasPath = false;
        _velocity = Vec3(0.0f);
    }
}

bool NavMeshAgent::Warp(const Vec3& position) {
    if (!Finite(position)) {
        assert(false && "NavMeshAgent::Warp needs a finite point");
        return false;
    }
    if (!_mesh) return false;
    // Being off the mesh is no obstacle here, unlike in SetDestination. If Attach finds no
    // polygon, the path is lost too.
    return _mesh->Attach(*this, position);
}

void NavMeshAgent::Move(const Vec3& offset) {
    if (!Finite(offset)) {
        assert(false && "NavMeshAgent::Move needs a finite offset");
        return;
    }
    if (_mesh && _onMesh) _mesh->MoveAgent(*this, offset);
}

float NavMeshAgent::remainingDistance() const {
    return (_mesh && _hasPath) ? _mesh->RemainingDistance(*this) : 0.0f;
}

void NavMeshAgent::OnEnable() {
    _mesh = &Engine::Current().Service<NavMesh>();
    _mesh->Register(*this);
    Vec3 feet = transform().position();
    feet.y -= _baseOffset;
    // Attach indexes the slots by _slot, so Register has to come first.
    _mesh->Attach(*this, feet);
}

void NavMeshAgent::OnDisable() {
    // Detaching clears _hasPath, so enabling again does not replan the old destination.
    if (_mesh) _mesh->Unregister(*this);
    _mesh = nullptr;
}

}  // namespace horde
