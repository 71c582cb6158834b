#pragma once

#include "engine/core/Event.h"

namespace horde {

// Whether a rewarded advertisement is ready, for the windows that offer one. The ads façade above the
// interface sets it; the windows only listen.
class AdsGate {
public:
    AdsGate() = delete;

    // Subscribes to rewarded availability, then tells every subscriber the current availability.
    template <class T>
    static void RewardedEnable(T* owner, void (T::*rewardedAvailable)(bool)) {
        _onRewardedLoaded.Subscribe(owner, rewardedAvailable);
        _onRewardedLoaded.Raise(_isRewardedLoaded);
    }
    template <class T>
    static void RewardedDisable(T* owner, void (T::*rewardedAvailable)(bool)) {
        _onRewardedLoaded.Unsubscribe(owner, rewardedAvailable);
    }

    static bool IsRewardedLoaded() { return _isRewardedLoaded; }
    // Records the availability and tells every subscriber, also when it did not change.
    static void SetRewardedLoaded(bool loaded) {
        _isRewardedLoaded = loaded;
        _onRewardedLoaded.Raise(loaded);
    }
    static void ResetProcessState() {
        _onRewardedLoaded.Clear();
        _isRewardedLoaded = false;
    }

private:
    static inline Event<bool> _onRewardedLoaded;
    static inline bool _isRewardedLoaded = false;
};

}  // namespace horde
