#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Session.h"
#include "game/ui/MyHapticTypes.h"

namespace horde {

// The queue of haptic requests: collects the requests of a frame and, after every update, routine and late
// update of that frame (the engine's end-of-frame step), plays the one that ranks highest. Exists once for
// the whole run; Instance creates it on first use, on an object that survives scene loads.
class VibrationHandler : public Component {
    HORDE_COMPONENT(VibrationHandler)
public:
    // The stored instance, else one found in the loaded scenes, else a new "[Vibration Handler]" object.
    static VibrationHandler* Instance();

    void Awake() override;
    void OnDestroy() override;

    void AddVibration(MyHapticTypes hapticTypes);
    // The frame's play step.
    void TryPlayVibration();
    MyHapticTypes CalculateVibrationTypeByOrder() const;
    // Plays the kind's preset through the haptics layer (which logs "Haptic: <preset>"); a kind without a
    // preset plays nothing.
    void PlayVibration(MyHapticTypes hapticType);

    // Tests: replaces the ranking (lowest first) and the preset table.
    void SetOrder(const std::array<MyHapticTypes, 9>& order) { _orderHaptic = order; }
    void RemovePreset(MyHapticTypes kind) { _overrideHapticsType.erase(static_cast<int>(kind)); }

private:
    static Ref<VibrationHandler>& SharedInstanceRef() {
        return Session::Current().Get<SessionInstance<VibrationHandler>>().instance;
    }

    std::vector<MyHapticTypes> _addedVibrationPerFrame;
    // Kind number -> preset of the haptics library, played by name.
    std::map<int, std::string> _overrideHapticsType;
    bool _isCanPlayVibro = false;
    std::array<MyHapticTypes, 9> _orderHaptic{
        MyHapticTypes::LightImpact, MyHapticTypes::MediumImpact, MyHapticTypes::HeavyImpact,
        MyHapticTypes::RigidImpact, MyHapticTypes::SoftImpact,   MyHapticTypes::Selection,
        MyHapticTypes::Failure,     MyHapticTypes::Success,      MyHapticTypes::Warning};
};

}  // namespace horde
