#pragma once

#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace horde {

class Infested;
class SphereCollider;

// A human's sensor: a sphere trigger on the same object that keeps the living, visible infested inside it, in
// the order they were noticed. Dead and hidden infested leave the list at once (their OnDeath and OnHide);
// an infested that shows itself again inside the sphere is listed again on the next physics step.
class InfestedLocator : public Component {
    HORDE_COMPONENT(InfestedLocator)
public:
    // Raised when a living, visible infested enters the sphere.
    Event<> OnLocateInfested;

    static void Describe(Fields<InfestedLocator>& f);

    ~InfestedLocator() override;

    // Code-built scenes set the designer values here; content sets them through Describe.
    void SetRetreatDistance(float worldUnits) { _retreatDistance = worldUnits; }
    void SetIsRunNearZombies(bool value) { _isRunNearZombies = value; }

    bool HasInfestedInRange() const { return !_detectedInfesteds.empty(); }
    // The last close-range check's answer; refreshed once a second while enabled, kept while the list is
    // empty.
    bool HasInfestedInCloseRange() const { return _hasInfestedInCloseRange; }
    // A random listed infested, or nullptr.
    Infested* GetInfested() const;
    // World units; the sphere collider on this object.
    void SetColliderRadius(float radius);
    void RemoveFromList(Infested* infested);
    // Room for `infested` listed at once, made before the level runs.
    void Reserve(size_t infested);

    const std::vector<Ref<Infested>>& DetectedInfesteds() const { return _detectedInfesteds; }

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void CheckCloseInfested();
    void Detect(Infested& infested);

    // World units under which a listed infested counts as in close range.
    float _retreatDistance = 0.0f;
    bool _isRunNearZombies = false;
    // Not owned; each entry's OnDeath and OnHide drop it again.
    std::vector<Ref<Infested>> _detectedInfesteds;
    // The handlers given to each listed infested's OnDeath and OnHide, by index of _detectedInfesteds.
    // Kept by id because a crowd is noticed and forgotten many times a second: a member function handler
    // costs no allocation, where a free callable would.
    struct Subscription {
        uint64_t death = 0;
        uint64_t hide = 0;
    };
    std::vector<Subscription> _subscriptions;
    // The listed infested's ids, sorted: what a stay checks before listing one again.
    std::vector<ObjectId> _listedIds;
    TimerHandle _closeCheckTimer;
    bool _hasInfestedInCloseRange = false;
};

}  // namespace horde
