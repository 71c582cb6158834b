/*
 * Tracks which infested are inside a human's trigger sphere and answers who can be shot and
 * whether one is close. Entering only raises an event; staying does the listing, and exit, death
 * and hiding all end in RemoveFromList. The list and its subscriptions share indices, while a
 * sorted id list mirrors the same members for fast lookup, so all three must change together. An
 * optional one-second timer refreshes the close-range answer.
 */
#include "game/opposition/InfestedLocator.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/SphereCollider.h"
#include "game/horde/Infested.h"

namespace horde {

namespace {
constexpr float kCloseCheckSeconds = 1.0f;

Infested* InfestedOf(Collider& collider) {
    return collider.gameObject().GetComponent<Infested>();
}
}  // namespace

void InfestedLocator::Describe(Fields<InfestedLocator>& f) {
    f.Field("_retreatDistance", &InfestedLocator::_retreatDistance, FieldOptions::AtLeast(0))
        .Field("_isRunNearZombies", &InfestedLocator::_isRunNearZombies);
}

// The handlers point at this object, so they must be gone before it is. An infested that no longer
// exists yields null and is skipped.
InfestedLocator::~InfestedLocator() {
    for (size_t i = 0; i < _detectedInfesteds.size(); ++i) {
        if (Infested* infested = _detectedInfesteds[i].Get()) {
            infested->OnDeath.Unsubscribe(_subscriptions[i].death);
            infested->OnHide.Unsubscribe(_subscriptions[i].hide);
        }
    }
}

// Can return nullptr for a filled list too, when the drawn entry's object is gone.
Infested* InfestedLocator::GetInfested() const {
    if (_detectedInfesteds.empty()) return nullptr;
    const int index = Random::Global().Range(0, static_cast<int>(_detectedInfesteds.size()));
    return _detectedInfesteds[static_cast<size_t>(index)].Get();
}

void InfestedLocator::SetColliderRadius(float radius) {
    if (auto* sphere = GetComponent<SphereCollider>()) sphere->SetRadius(radius);
}

void InfestedLocator::Reserve(size_t infested) {
    _detectedInfesteds.reserve(infested);
    _subscriptions.reserve(infested);
    _listedIds.reserve(infested);
}

// Without _isRunNearZombies no check ever runs, and the close-range answer stays false.
void InfestedLocator::OnEnable() {
    if (_isRunNearZombies)
        _closeCheckTimer = StartTimer<&InfestedLocator::CheckCloseInfested>(kCloseCheckSeconds);
}

void InfestedLocator::OnDisable() {
    if (_closeCheckTimer) StopTimer(_closeCheckTimer);
    _closeCheckTimer = {};
}

// Does not list the infested: one that enters hidden raises nothing here and is picked up by
// OnTriggerStay once visible.
void InfestedLocator::OnTriggerEnter(Collider& other) {
    Infested* infested = InfestedOf(other);
    if (infested && infested->CurrentHitPoints() > 0 && infested->IsVisible()) OnLocateInfested.Raise();
}

void InfestedLocator::OnTriggerStay(Collider& other) {
    Infested* infested = InfestedOf(other);
    if (!infested || infested->CurrentHitPoints() < 1 || !infested->IsVisible()) return;
    // Every stay of a crowd asks this, so membership is a search of the sorted ids, not of the list.
    const ObjectId id = infested->Id();
    // One search gives both the answer and the insertion point. With ids 3, 7, 9, id 7 finds
    // itself and returns; id 8 lands on 9 and is inserted before it, which keeps the order.
    const auto at = std::lower_bound(_listedIds.begin(), _listedIds.end(), id);
    if (at != _listedIds.end() && *at == id) return;
    _listedIds.insert(at, id);
    Detect(*infested);
}

void InfestedLocator::Detect(Infested& infested) {
    Subscription subscription;
    subscription.death = infested.OnDeath.Subscribe(this, &InfestedLocator::RemoveFromList);
    subscription.hide = infested.OnHide.Subscribe(this, &InfestedLocator::RemoveFromList);
    _detectedInfesteds.push_back(&infested);
    _subscriptions.push_back(subscription);
}

void InfestedLocator::OnTriggerExit(Collider& other) {
    if (Infested* infested = InfestedOf(other)) RemoveFromList(infested);
}

// May be called for an infested that is not listed, such as one that died and then leaves the
// sphere: no id matches and nothing changes.
void InfestedLocator::RemoveFromList(Infested* infested) {
    if (!infested) return;
    const ObjectId id = infested->Id();
    for (size_t i = 0; i < _detectedInfesteds.size(); ++i) {
        if (_detectedInfesteds[i].Id() != id) continue;
        // Must come before the erase, which discards the handler ids and shifts later entries
        // down.
        infested->OnDeath.Unsubscribe(_subscriptions[i].death);
        infested->OnHide.Unsubscribe(_subscriptions[i].hide);
        _detectedInfesteds.erase(_detectedInfesteds.begin() + static_cast<std::ptrdiff_t>(i));
        _subscriptions.erase(_subscriptions.begin() + static_cast<std::ptrdiff_t>(i));
        const auto listed = std::lower_bound(_listedIds.begin(), _listedIds.end(), id);
        if (listed != _listedIds.end() && *listed == id) _listedIds.erase(listed);
        return;
    }
}

void InfestedLocator::CheckCloseInfested() {
    if (_detectedInfesteds.empty()) return;
    const Vec3 here = transform().position();
    for (const Ref<Infested>& ref : _detectedInfesteds) {
        Infested* infested = ref.Get();
        if (!infested) continue;
        // Strictly nearer counts: with a distance of 3, infested at 5, 2 and 4 give false, then
        // true, and the break keeps the third from overwriting it.
        if (math::Distance(infested->transform().position(), here) < _retreatDistance) {
            _hasInfestedInCloseRange = true;
            break;
        }
        _hasInfestedInCloseRange = false;
    }
}

}  // namespace horde
