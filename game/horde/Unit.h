#pragma once

#include <cstddef>
#include <vector>

#include "engine/camera/FramingTransposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "game/horde/FollowPoint.h"
#include "game/horde/IUnit.h"
#include "game/horde/InfestedPool.h"
#include "game/horde/InfestedType.h"

namespace horde {

class Infested;
class InfestedPool;
class UnitMovement;

// The player's horde, on its anchor object (the anchor's transform is the horde's position). The anchor
// carries the formation: follow points laid out by the designers around it, filled in list order. Seats the
// squad handed over at the start of the run and every new infested a turned human gives, frees and re-seats
// members that leave to attack, removes the dead, announces the loss of the last one after a grace time, and
// pulls the horde camera back as the horde spreads out.
class Unit : public Component, public IUnit {
    HORDE_COMPONENT(Unit)
public:
    // Raised once the horde has stayed without infested for kLoseGraceSeconds.
    Event<> OnAllInfestedsKilled;

    static void Describe(Fields<Unit>& f) {
        f.Field("_pool", &Unit::_pool)
            .Field("_unitCamera", &Unit::_unitCamera)
            .Field("_maxCameraDistance", &Unit::_maxCameraDistance, FieldOptions::AtLeast(0))
            .Field("_maxInfestedsDistance", &Unit::_maxInfestedsDistance, FieldOptions::Above(0))
            .Field("_unitPositions", &Unit::_unitPositions);
    }

    void Awake() override;
    // Advances a running camera change by one frame.
    void Update() override;

    // Seats the squad of the merge grid, point i for member i, without placing them (they run from where
    // they stand); starts the spread measuring and lets the joystick move the anchor. Members beyond the
    // number of points (never sent by the merge board) join without a point and wait near the anchor for one.
    void AddSquad(const std::vector<Infested*>& infesteds);
    bool TryAddNewInfested(InfestedType type, const Vec3& position, const Quat& rotation) override;
    void RemoveFromUnit(Infested& infested) override;
    Transform* ReturnToUnit(Infested& infested) override;
    // Removes a dead member for good; the last one starts the wait before the loss.
    void RemoveFromUnitByDeath(Infested& infested);
    void StopMovement();
    void StartMovement();

    // Members, including those away attacking.
    const std::vector<Ref<Infested>>& Members() const { return _infesteds; }
    size_t MemberCount() const { return _infesteds.size(); }
    bool IsMember(const Infested& infested) const;
    size_t FollowPointCount() const { return _followPoints.size(); }
    size_t SlotsTaken() const;
    FollowPoint* FollowPointAt(size_t index) const {
        return index < _followPoints.size() ? _followPoints[index].Get() : nullptr;
    }
    // The index of the point `infested` holds, or -1.
    int SlotOf(const Infested& infested) const;
    float CurrentCameraDistance() const { return _currentCameraDistance; }
    float StartCameraDistance() const { return _startCameraDistance; }
    bool IsWaitingToLose() const { return _waitToLoseRoutine.IsRunning(); }
    bool IsChangingCameraDistance() const { return _changeCameraDistanceRunning; }
    UnitMovement* unitMovement() const { return _unitMovement.Get(); }
    InfestedPool* pool() const { return _pool.Get(); }

    // Code-built units set the designer values here, before the component wakes; content sets them through
    // Describe.
    void SetReferences(InfestedPool* pool, VirtualCamera* unitCamera, float maxCameraDistance,
                       float maxInfestedsDistance, std::vector<Ref<Transform>> unitPositions);

    static constexpr float kLoseGraceSeconds = 1.5f;
    static constexpr float kMeasurePeriodSeconds = 1.0f;
    static constexpr float kCameraChangeSeconds = 1.25f;

private:
    // The point held by `infested`, as an index into _followPoints, or -1.
    int IndexOf(const Infested& infested) const;
    void Occupy(size_t index, Infested& infested);
    void Free(size_t index);
    void UpdateStopMovement();
    void MeasureSpread();
    // The camera change runs from Update rather than as a routine of its own: it starts every second or so
    // for the whole run, and a routine per start would allocate its frame each time.
    void StartCameraChange(float spread);
    void StepCameraChange();
    Routine WaitToLose();

    Ref<InfestedPool> _pool;
    Ref<VirtualCamera> _unitCamera;
    float _maxCameraDistance = 0;
    float _maxInfestedsDistance = 1;
    std::vector<Ref<Transform>> _unitPositions;
    float _startCameraDistance = 0;
    float _currentCameraDistance = 0;
    // The running camera change: from `_cameraChangeFrom` to `_cameraChangeTo`, `_cameraChangeProgress` of 1.
    bool _changeCameraDistanceRunning = false;
    float _cameraChangeFrom = 0;
    float _cameraChangeTo = 0;
    float _cameraChangeProgress = 0;
    uint64_t _cameraChangeFrame = 0;
    TimerHandle _measureSpreadTimer;
    Ref<FramingTransposer> _cameraComponentBase;
    Ref<UnitMovement> _unitMovement;
    std::vector<Ref<Infested>> _infesteds;
    std::vector<Ref<FollowPoint>> _followPoints;
    // Who holds each point, by index into _followPoints (empty for a free point): the map from members to
    // points, kept without allocation.
    std::vector<Ref<Infested>> _occupants;
    RoutineHandle _waitToLoseRoutine;
};

}  // namespace horde
