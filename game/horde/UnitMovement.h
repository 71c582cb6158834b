#pragma once

#include <memory>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/horde/InfestedSettings.h"

namespace horde {

// Moves the horde's anchor over the navigation mesh, at full speed in the joystick's direction read in world
// axes (screen x is world x, screen y is world z), by relative moves of its agent so it never leaves the
// walkable area. It does not turn the anchor.
class UnitMovement : public Component {
    HORDE_COMPONENT(UnitMovement)
public:
    // While set, every joystick reading gives a zero direction (the unit sets it when no member holds a slot;
    // the merge board while the grid is in play).
    bool StopMovement = false;

    static void Describe(Fields<UnitMovement>& f) { f.Field("_settings", &UnitMovement::_settings); }

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void Update() override { Move(); }

    void TakeInputVector(Vec2 inputVector);
    void SetZeroDirection() { _direction = Vec3(0); }
    // One frame of movement.
    void Move();

    Vec3 Direction() const { return _direction; }
    // World units per second: the settings' Speed (0 without settings).
    float MoveSpeed() const { return _settings ? static_cast<float>(_settings->Speed) : 0.0f; }

    void SetSettings(std::shared_ptr<const InfestedSettings> settings) { _settings = std::move(settings); }

private:
    void Unsubscribe();

    std::shared_ptr<const InfestedSettings> _settings;
    Ref<NavMeshAgent> _agent;
    Vec3 _direction{0};
    bool _subscribed = false;
};

}  // namespace horde
