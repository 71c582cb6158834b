#include "game/horde/InfestedPool.h"

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "game/horde/IEnemy.h"
#include "game/horde/TouchInput.h"

namespace horde {

void InfestedPool::Awake() {
    _poolDictionary = std::make_unique<ComponentPoolDictionary<InfestedType, Infested>>(
        static_cast<int>(_allInfestedSettings.size()));
    for (const std::shared_ptr<const InfestedSettings>& settings : _allInfestedSettings) {
        if (!settings) continue;
        _poolDictionary->Add(
            settings->Type, [this, settings] { return FactoryMethod(settings); }, settings->CountInPool);
    }
}

void InfestedPool::Start() {
    // Every loaded scene searched once, inactive objects too (the pooled infested wait inactive, and those
    // already handed out may have left the pool's hierarchy).
    std::vector<IEnemy*> humans;
    std::vector<Infested*> infesteds;
    for (const auto& scene : Engine::Current().world().scenes()) {
        for (const auto& root : scene->rootObjects()) {
            root->GetComponentsInChildren<IEnemy>(humans, true);
            root->GetComponentsInChildren<Infested>(infesteds, true);
        }
    }
    _humans = humans.size();
    for (IEnemy* human : humans) human->ReserveForInfested(infesteds.size());
    for (Infested* infested : infesteds) infested->ReserveForHumans(_humans);
    // Each infested of the horde listens to the finger; besides them, the touch pad's view and the horde's
    // movement, which may subscribe after this.
    const size_t listeners = infesteds.size() + 2;
    if (TouchInput* input = TouchInput::Instance()) {
        input->OnTouchStay.Reserve(input->OnTouchStay.SubscriberCount() + listeners);
        input->OnTouchEnded.Reserve(input->OnTouchEnded.SubscriberCount() + listeners);
    }
    // Every pair of a human and an infested may hold three at once (the infested's death and hiding, the
    // human's fall), and the finger two for each listener.
    ReserveSubscriptions(3 * _humans * infesteds.size() + 2 * listeners);
}

Infested* InfestedPool::FactoryMethod(const std::shared_ptr<const InfestedSettings>& settings) {
    if (!settings->Prefab) {
        Log::Error("InfestedPool '{}': the settings record of type {} names no infested template", name(),
                   static_cast<int>(settings->Type));
        return nullptr;
    }
    GameObject* copy = settings->Prefab->Instantiate(&transform());
    Infested* infested = copy ? copy->GetComponent<Infested>() : nullptr;
    if (!infested) {
        Log::Error("InfestedPool '{}': template '{}' carries no Infested", name(), settings->Prefab->name());
        if (copy) Destroy(copy);
        return nullptr;
    }
    infested->InitSettings(*settings);
    infested->ReserveForHumans(_humans);
    return infested;
}

Infested* InfestedPool::Take(InfestedType type) {
    return _poolDictionary ? _poolDictionary->Take(type) : nullptr;
}

}  // namespace horde
