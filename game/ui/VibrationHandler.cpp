/*
 * Turns the haptic requests of a frame into at most one pulse. AddVibration queues a kind and
 * raises a flag; at the end of the frame HapticFrameStep calls TryPlayVibration, which lowers the
 * flag, picks a kind by rank, plays its preset and empties the queue. Awake links the handler to
 * that step and OnDestroy unlinks it.
 */
#include "game/ui/VibrationHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Haptics.h"

namespace horde {

namespace {

// Runs the play step after the end-of-frame routines, so that requests made anywhere in the frame (updates,
// routines, tweens, late updates) are in the list when the frame's pulse is chosen.
class HapticFrameStep : public EngineSystem {
public:
    void OnEndOfFrame() override {
        if (VibrationHandler* handler = handler_.Get()) handler->TryPlayVibration();
    }
    Ref<VibrationHandler> handler_;
};

}  // namespace

VibrationHandler* VibrationHandler::Instance() {
    if (VibrationHandler* stored = SharedInstanceRef().Get()) return stored;
    if (VibrationHandler* found = FindObjectOfType<VibrationHandler>()) {
        SharedInstanceRef() = found;
        return found;
    }
    GameObject* object = GameObject::Create("[Vibration Handler]");
    DontDestroyOnLoad(object);
    VibrationHandler* created = object->AddComponent<VibrationHandler>();
    SharedInstanceRef() = created;
    return created;
}

void VibrationHandler::Awake() {
    _addedVibrationPerFrame.reserve(16);
    for (MyHapticTypes kind : _orderHaptic) _overrideHapticsType[static_cast<int>(kind)] = ToString(kind);
    if (!SharedInstanceRef()) SharedInstanceRef() = this;
    Engine::Current().Service<HapticFrameStep>().handler_ = this;
}

void VibrationHandler::OnDestroy() {
    // Another handler may have taken over the step in its own Awake, so the link is cleared only
    // if it still points here.
    if (auto* step = Engine::Current().FindService<HapticFrameStep>(); step && step->handler_ == this)
        step->handler_.Reset();
}

void VibrationHandler::AddVibration(MyHapticTypes hapticTypes) {
    _addedVibrationPerFrame.push_back(hapticTypes);
    _isCanPlayVibro = true;
}

void VibrationHandler::TryPlayVibration() {
    if (!_isCanPlayVibro) return;
    _isCanPlayVibro = false;
    PlayVibration(CalculateVibrationTypeByOrder());
}

// The later place in _orderHaptic wins: in the default order HeavyImpact (2) and Selection (5)
// give Selection. Kinds missing from the order leave best at 0, the first entry.
MyHapticTypes VibrationHandler::CalculateVibrationTypeByOrder() const {
    size_t best = 0;
    for (MyHapticTypes requested : _addedVibrationPerFrame) {
        for (size_t i = 0; i < _orderHaptic.size(); ++i)
            if (_orderHaptic[i] == requested && i > best) best = i;
    }
    return _orderHaptic[best];
}

void VibrationHandler::PlayVibration(MyHapticTypes hapticType) {
    auto it = _overrideHapticsType.find(static_cast<int>(hapticType));
    if (it != _overrideHapticsType.end()) Haptics::Play(it->second);
    // Emptied even when the kind has no preset, or old requests would compete in later frames.
    _addedVibrationPerFrame.clear();
}

}  // namespace horde
