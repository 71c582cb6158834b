#pragma once

#include "engine/core/Event.h"
#include "engine/core/Session.h"

namespace horde {

// Whether a rewarded advertisement is ready, for the windows that offer one. The ads façade above the
// interface sets it; the windows only listen. The state is the engine session's.
class AdsGate {
public:
    AdsGate() = delete;

    struct State {
        Event<bool> onRewardedLoaded;
        bool isRewardedLoaded = false;
    };

    // Subscribes to rewarded availability, then tells every subscriber the current availability.
    template <class T>
    static void RewardedEnable(T* owner, void (T::*rewardedAvailable)(bool)) {
        State& state = Current();
        state.onRewardedLoaded.Subscribe(owner, rewardedAvailable);
        state.onRewardedLoaded.Raise(state.isRewardedLoaded);
    }
    template <class T>
    static void RewardedDisable(T* owner, void (T::*rewardedAvailable)(bool)) {
        Current().onRewardedLoaded.Unsubscribe(owner, rewardedAvailable);
    }

    static bool IsRewardedLoaded() { return Current().isRewardedLoaded; }
    // Records the availability and tells every subscriber, also when it did not change.
    static void SetRewardedLoaded(bool loaded) {
        State& state = Current();
        state.isRewardedLoaded = loaded;
        state.onRewardedLoaded.Raise(loaded);
    }

private:
    static State& Current() { return Session::Current().Get<State>(); }
};

}  // namespace horde
