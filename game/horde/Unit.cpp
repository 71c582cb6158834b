/*
 * Tracks who belongs to the horde and who holds which follow point, two separate things: a member
 * may be without a point. Joining, returning, leaving and death all go through Occupy and Free,
 * and the anchor's StopMovement flag follows from whether a point is held. A repeating timer
 * measures how far members stray and starts a camera blend, which Update then advances frame by
 * frame. Awake must run before the squad is added, as it builds the points.
 */
#include "game/horde/Unit.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/horde/Infested.h"
#include "game/horde/InfestedPool.h"
#include "game/horde/UnitMovement.h"
#include "game/views/Helper.h"

namespace horde {

void Unit::SetReferences(InfestedPool* pool, VirtualCamera* unitCamera, float maxCameraDistance,
                         float maxInfestedsDistance, std::vector<Ref<Transform>> unitPositions) {
    _pool = pool;
    _unitCamera = unitCamera;
    _maxCameraDistance = maxCameraDistance;
    _maxInfestedsDistance = maxInfestedsDistance;
    _unitPositions = std::move(unitPositions);
}

void Unit::Awake() {
    // The wait to lose, its one routine: room made now, not when the horde first empties.
    ReserveRoutines(1);
    _unitMovement = GetComponent<UnitMovement>();
    if (VirtualCamera* camera = _unitCamera.Get()) _cameraComponentBase = camera->body();
    if (FramingTransposer* body = _cameraComponentBase.Get()) {
        // The distance the camera has at this moment becomes the near end of every later blend.
        _startCameraDistance = body->cameraDistance();
        _currentCameraDistance = _startCameraDistance;
    }
    _followPoints.clear();
    _followPoints.reserve(_unitPositions.size());
    for (const Ref<Transform>& position : _unitPositions) {
        Transform* slot = position.Get();
        // Empty entries are skipped, so an index into _followPoints can differ from the index in
        // _unitPositions.
        if (!slot) continue;
        FollowPoint* point = slot->gameObject().AddComponent<FollowPoint>();
        point->IsOccupied = false;
        _followPoints.emplace_back(point);
    }
    // Kept the same length as _followPoints, so one index is valid in both.
    _occupants.assign(_followPoints.size(), Ref<Infested>());
    // No member holds a point yet: the anchor stands until the squad is seated, so an empty horde cannot be
    // steered over the finish line.
    if (UnitMovement* movement = _unitMovement.Get()) movement->StopMovement = true;
    // Room for a full formation and the members away attacking, so joining never allocates.
    _infesteds.reserve(_followPoints.size() * 2);
}

bool Unit::IsMember(const Infested& infested) const {
    return std::find(_infesteds.begin(), _infesteds.end(), &infested) != _infesteds.end();
}

int Unit::IndexOf(const Infested& infested) const {
    for (size_t i = 0; i < _occupants.size(); ++i)
        if (_occupants[i] == &infested) return static_cast<int>(i);
    return -1;
}

int Unit::SlotOf(const Infested& infested) const {
    return IndexOf(infested);
}

size_t Unit::SlotsTaken() const {
    size_t taken = 0;
    for (const Ref<FollowPoint>& point : _followPoints)
        if (point && point->IsOccupied) ++taken;
    return taken;
}

// Sets the flag and the holder together. AddSquad looks for a free point by holder,
// TryAddNewInfested and ReturnToUnit by flag, so the two must agree.
void Unit::Occupy(size_t index, Infested& infested) {
    if (FollowPoint* point = _followPoints[index].Get()) point->IsOccupied = true;
    _occupants[index] = &infested;
}

void Unit::Free(size_t index) {
    if (FollowPoint* point = _followPoints[index].Get()) point->IsOccupied = false;
    _occupants[index] = nullptr;
}

void Unit::AddSquad(const std::vector<Infested*>& infesteds) {
    size_t next = 0;
    for (Infested* infested : infesteds) {
        if (!infested || IsMember(*infested)) continue;
        // The squad fills the points in list order; the free ones, should the squad be handed over again.
        while (next < _followPoints.size() && _occupants[next]) ++next;
        // Stays null when the points have run out; the infested still becomes a member below.
        Transform* target = nullptr;
        if (next < _followPoints.size()) {
            target = &_followPoints[next]->transform();
            Occupy(next, *infested);
        }
        infested->SetByUnit(target, *this, Vec3(0), Quat(1, 0, 0, 0), false);
        _infesteds.emplace_back(infested);
    }
    // A squad handed over again finds the timer already running and does not start a second one.
    if (!_measureSpreadTimer) {
        // Measured at once, then every period, as the squad grows and shrinks.
        MeasureSpread();
        _measureSpreadTimer = StartTimer<&Unit::MeasureSpread>(kMeasurePeriodSeconds);
    }
    if (UnitMovement* movement = _unitMovement.Get()) movement->StopMovement = false;
}

bool Unit::TryAddNewInfested(InfestedType type, const Vec3& position, const Quat& rotation) {
    size_t index = 0;
    while (index < _followPoints.size() && _followPoints[index]->IsOccupied) ++index;
    // Checked before the pool is asked, so a full formation takes no infested out of it.
    if (index == _followPoints.size()) return false;
    Infested* infested = _pool ? _pool->Take(type) : nullptr;
    if (!infested) return false;
    Occupy(index, *infested);
    infested->SetByUnit(&_followPoints[index]->transform(), *this, position, rotation, true);
    if (!IsMember(*infested)) _infesteds.emplace_back(infested);
    if (UnitMovement* movement = _unitMovement.Get()) movement->StopMovement = false;
    return true;
}

// Frees the point but keeps the membership, so a horde whose members are all away attacking has
// not lost.
void Unit::RemoveFromUnit(Infested& infested) {
    const int index = IndexOf(infested);
    if (index >= 0) Free(static_cast<size_t>(index));
    UpdateStopMovement();
}

void Unit::UpdateStopMovement() {
    for (const Ref<Infested>& occupant : _occupants)
        if (occupant) return;
    if (UnitMovement* movement = _unitMovement.Get()) movement->StopMovement = true;
}

Transform* Unit::ReturnToUnit(Infested& infested) {
    // Already seated (asked twice): keeps its point.
    if (const int held = IndexOf(infested); held >= 0)
        return &_followPoints[static_cast<size_t>(held)]->transform();
    // Takes the first free point in list order, which need not be the one held before. With none
    // free, the result is null and movement is left as it was.
    for (size_t i = 0; i < _followPoints.size(); ++i) {
        if (_followPoints[i]->IsOccupied) continue;
        Occupy(i, infested);
        if (UnitMovement* movement = _unitMovement.Get()) movement->StopMovement = false;
        return &_followPoints[i]->transform();
    }
    return nullptr;
}

void Unit::RemoveFromUnitByDeath(Infested& infested) {
    // Done before the membership test, so a point is freed in either case.
    RemoveFromUnit(infested);
    auto it = std::find(_infesteds.begin(), _infesteds.end(), &infested);
    // Only the death of a member can start the wait: an infested that never joined cannot lose the level.
    if (it == _infesteds.end()) return;
    _infesteds.erase(it);
    // The handle check keeps a second wait from starting while one is running.
    if (_infesteds.empty() && !_waitToLoseRoutine) _waitToLoseRoutine = StartRoutine(WaitToLose());
}

// Stops the anchor whoever is seated, but the next infested to take a point clears the flag again.
void Unit::StopMovement() {
    if (UnitMovement* movement = _unitMovement.Get()) movement->StopMovement = true;
}

void Unit::StartMovement() {
    if (UnitMovement* movement = _unitMovement.Get()) movement->StopMovement = false;
}

Routine Unit::WaitToLose() {
    co_await Helper::GetWait(kLoseGraceSeconds);
    // Cleared before the event, so that a later loss of the last member can start a new wait.
    _waitToLoseRoutine = {};
    // Checked again because an infested may have joined during the wait; if one is still a member
    // now, the level goes on.
    if (_infesteds.empty()) OnAllInfestedsKilled.Raise();
}

void Unit::MeasureSpread() {
    // A blend takes 1.25 s and the timer fires every 1 s, so the measurement at 1 s finds the
    // blend of 0 s still running and is skipped; the one at 2 s starts the next.
    if (_infesteds.empty() || _changeCameraDistanceRunning) return;
    const Vec3 anchor = transform().position();
    float spread = 0;
    // The farthest member decides, including those without a point.
    for (const Ref<Infested>& member : _infesteds)
        if (Infested* infested = member.Get())
            spread = std::max(spread, math::Distance(anchor, infested->transform().position()));
    StartCameraChange(std::min(spread, _maxInfestedsDistance));
}

void Unit::StartCameraChange(float spread) {
    FramingTransposer* body = _cameraComponentBase.Get();
    // Starts from the distance the camera really has, so the view does not jump.
    _cameraChangeFrom = body ? body->cameraDistance() : _currentCameraDistance;
    // With a start of 20, a maximum of 30 and a distance limit of 10, a spread of 4 gives 20 + 10
    // * 4 / 10 = 24. The caller caps the spread at the limit, so the result never passes the
    // maximum.
    _cameraChangeTo =
        _startCameraDistance + (_maxCameraDistance - _startCameraDistance) * spread / _maxInfestedsDistance;
    _cameraChangeProgress = 0;
    _changeCameraDistanceRunning = true;
    // The first step belongs to the frame of the measurement.
    StepCameraChange();
}

void Unit::Update() {
    // The frame check prevents a double step in the frame where the blend started.
    if (_changeCameraDistanceRunning && _cameraChangeFrame != Time::frameCount()) StepCameraChange();
}

void Unit::StepCameraChange() {
    _cameraChangeFrame = Time::frameCount();
    // At 0.02 s a frame each step adds 0.016, so the blend arrives on step 63; the clamp below
    // absorbs the overshoot.
    _cameraChangeProgress += Time::deltaTime() / kCameraChangeSeconds;
    _currentCameraDistance = _cameraChangeFrom + (_cameraChangeTo - _cameraChangeFrom) *
                                                     std::clamp(_cameraChangeProgress, 0.0f, 1.0f);
    if (FramingTransposer* body = _cameraComponentBase.Get()) body->SetCameraDistance(_currentCameraDistance);
    // Ends after the frame in which the blend arrived.
    if (_cameraChangeProgress >= 1) _changeCameraDistanceRunning = false;
}

}  // namespace horde
