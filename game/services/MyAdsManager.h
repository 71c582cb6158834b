#pragma once

#include <cstddef>  // engine/core/Event.h uses std::max_align_t without including it
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Session.h"
#include "game/common/AdsGate.h"
#include "game/services/AdsResult.h"

#include "engine/content/Fields.h"

namespace horde {

// The ads façade: decides whether an interstitial may be shown now (a first-show timer, a loop timer after
// each interstitial, a timer after each rewarded advertisement), runs the rewarded flow, and hands show
// requests to the advertising integration through the replaceable actions. Nothing in this game sets
// those actions or calls the integration entry points, so no interstitial is ever ready and every request
// calls back at once. The state is the engine session's; the first component created becomes the Instance.
class MyAdsManager : public Component {
    HORDE_COMPONENT(MyAdsManager)
public:
    // Designer settings; seconds for the timers.
    bool enableAds = true;  // no operation of the façade consults it
    float interstitialFirstTimer = 60;
    float interstitialLoopTimer = 40;
    float interstitialAfterRewardTimer = 30;
    bool interstitialAutoShow = false;

    static void Describe(Fields<MyAdsManager>& f) {
        f.Field("enableAds", &MyAdsManager::enableAds)
            .Field("interstitialFirstTimer", &MyAdsManager::interstitialFirstTimer)
            .Min("interstitialFirstTimer", 0)
            .Field("interstitialLoopTimer", &MyAdsManager::interstitialLoopTimer)
            .Min("interstitialLoopTimer", 0)
            .Field("interstitialAfterRewardTimer", &MyAdsManager::interstitialAfterRewardTimer)
            .Min("interstitialAfterRewardTimer", 0)
            .Field("interstitialAutoShow", &MyAdsManager::interstitialAutoShow);
    }

    // The façade's state in the engine's session: a new engine starts with nothing loaded, shown or pending.
    struct State {
        std::function<void()> bannerShowAction = [] {};
        std::function<void()> bannerHideAction = [] {};
        std::function<void(const std::string&)> interstitialShowAction = [](const std::string&) {};
        std::function<void(const std::string&)> rewardedShowAction = [](const std::string&) {};
        std::function<bool()> isConnected = [] { return false; };
        Ref<MyAdsManager> instance;
        bool isInterstitialLoaded = false;
        std::function<void()> interstitialClosed;
        std::function<void(bool)> rewardedClosed;
        bool isShowingAds = false;
        bool interstitialTimerOver = false;
        bool gotReward = false;
        bool rewardedClicked = false;
        std::string rewardedPlaceName;
        std::string interstitialPlaceName;
    };

    // How the integration shows and hides things; each does nothing until an integration sets it.
    static constexpr SessionValue<&State::bannerShowAction> BannerShowAction{};
    static constexpr SessionValue<&State::bannerHideAction> BannerHideAction{};
    static constexpr SessionValue<&State::interstitialShowAction> InterstitialShowAction{};
    static constexpr SessionValue<&State::rewardedShowAction> RewardedShowAction{};
    static MyAdsManager* Instance() { return Current().instance.Get(); }

    void Awake() override;
    void Start() override;

    // Shows an interstitial if the gate allows; `interstitialClosed` runs when it has closed, or at once when
    // none is shown. An empty callback is allowed.
    static void InterstitialShow(std::function<void()> interstitialClosed, const std::string& placeName);
    // Shows a rewarded advertisement if one is ready; `rewardedClosed(gotReward)` runs when it has closed, or
    // at once with false.
    static void RewardedShow(std::function<void(bool)> rewardedClosed, const std::string& placeName);
    // Subscribes to rewarded availability, then tells every subscriber the current availability.
    template <class T>
    static void RewardedEnable(T* owner, void (T::*rewardedAvailable)(bool)) {
        AdsGate::RewardedEnable(owner, rewardedAvailable);
    }
    template <class T>
    static void RewardedDisable(T* owner, void (T::*rewardedAvailable)(bool)) {
        AdsGate::RewardedDisable(owner, rewardedAvailable);
    }
    static void BannerShow();
    static void BannerHide();

    // Entry points for the advertising integration.
    static void InterstitialLoaded();
    static void InterstitialShowFeedback(bool result, const std::string& mediatorName);
    void InterstitialClosed(Enums::AdsResult result);
    // A show that failed without a close: the pending callback is released too, so the game never waits for
    // ever on an interstitial that will not come.
    void FailedToShow(const std::string& errorCode);
    static void RewardedLoaded(bool loaded);
    static void RewardedShowFeedback(bool available, const std::string& mediatorName);
    static void RewardedReward();
    static void RewardedClicked();
    void RewardedClosed(bool available);

    // Whether the device has a network connection, for the ads events. The engine has no network layer, so it
    // reads false unless an integration replaces it.
    static constexpr SessionValue<&State::isConnected> IsConnected{};

    // Read-only views of the gate (snapshots and tests).
    static bool IsInterstitialLoaded() { return Current().isInterstitialLoaded; }
    static bool IsRewardedLoaded() { return AdsGate::IsRewardedLoaded(); }
    static bool IsShowingAds() { return Current().isShowingAds; }
    static bool InterstitialTimerOver() { return Current().interstitialTimerOver; }
    static bool HasPendingInterstitialCallback() { return static_cast<bool>(Current().interstitialClosed); }

private:
    void RestartInterstitialTimer(float duration);
    Routine InterstitialTimer(float duration);
    static void ReportAdsEvent(const char* name, const char* adType, const std::string& placement);

    static State& Current() { return Session::Current().Get<State>(); }
};

}  // namespace horde
