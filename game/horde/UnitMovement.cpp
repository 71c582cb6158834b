/*
 * Keeps one direction vector between input events and frames: a touch reading stores it, the end
 * of the touch clears it, and Move turns it into a displacement of the agent. The subscriptions
 * made in Start last until OnDisable.
 */
#include "game/horde/UnitMovement.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/horde/TouchInput.h"

namespace horde {

void UnitMovement::Awake() {
    _agent = GetComponent<NavMeshAgent>();
    // The agent stays off until Start turns it on.
    if (NavMeshAgent* agent = _agent.Get()) agent->SetEnabled(false);
}

void UnitMovement::Start() {
    if (TouchInput* input = TouchInput::Instance()) {
        input->OnTouchStay.Subscribe(this, &UnitMovement::TakeInputVector);
        input->OnTouchEnded.Subscribe(this, &UnitMovement::SetZeroDirection);
        _subscribed = true;
    }
    if (NavMeshAgent* agent = _agent.Get()) agent->SetEnabled(true);
}

void UnitMovement::OnDisable() {
    Unsubscribe();
}

void UnitMovement::Unsubscribe() {
    // The flag makes a second call do nothing, and skips the events when Start found no input.
    if (!_subscribed) return;
    _subscribed = false;
    if (TouchInput* input = TouchInput::Instance()) {
        input->OnTouchStay.Unsubscribe(this, &UnitMovement::TakeInputVector);
        input->OnTouchEnded.Unsubscribe(this, &UnitMovement::SetZeroDirection);
    }
}

void UnitMovement::TakeInputVector(Vec2 inputVector) {
    if (StopMovement) {
        _direction = Vec3(0);
        return;
    }
    const Vec3 v(inputVector.x, 0, inputVector.y);
    const float length = glm::length(v);
    // Only the direction counts: (3, 4) has length 5 and gives (0.6, 0, 0.8). A near-zero reading
    // gives zero instead of dividing by zero.
    _direction = length > 0.00001f ? v / length : Vec3(0);
}

void UnitMovement::Move() {
    if (_direction == Vec3(0)) return;
    if (NavMeshAgent* agent = _agent.Get()) agent->Move(_direction * (Time::deltaTime() * MoveSpeed()));
}

}  // namespace horde
