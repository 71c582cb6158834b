#include "game/services/MyAdsManager.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/services/MyAnalyticsManager.h"
#include "game/services/PublisherEventRelay.h"
#include "game/views/Helper.h"

namespace horde {

namespace {
const char* Flag(bool value) {
    return value ? "True" : "False";
}
}  // namespace

HORDE_PROCESS_STATE_RESET(MyAdsManager::ResetProcessState);

void MyAdsManager::ResetProcessState() {
    BannerShowAction = [] {};
    BannerHideAction = [] {};
    InterstitialShowAction = [](const std::string&) {};
    RewardedShowAction = [](const std::string&) {};
    IsConnected = [] { return false; };
    AdsGate::ResetProcessState();
    _instance.Reset();
    _isInterstitialLoaded = false;
    _interstitialClosed = nullptr;
    _rewardedClosed = nullptr;
    _isShowingAds = false;
    _interstitialTimerOver = false;
    _gotReward = false;
    _rewardedClicked = false;
    _rewardedPlaceName.clear();
    _interstitialPlaceName.clear();
}

void MyAdsManager::Awake() {
    if (_instance) return;
    _instance = this;
}

void MyAdsManager::Start() {
    RestartInterstitialTimer(interstitialFirstTimer);
}

void MyAdsManager::RestartInterstitialTimer(float duration) {
    StopAllRoutines();
    StartRoutine(InterstitialTimer(duration));
}

Routine MyAdsManager::InterstitialTimer(float duration) {
    co_await Helper::GetWait(duration);
    _interstitialTimerOver = true;
    if (interstitialAutoShow) InterstitialShow(nullptr, "default");
}

void MyAdsManager::InterstitialShow(std::function<void()> interstitialClosed, const std::string& placeName) {
    // No space before "isShowingAds": log readers match this line exactly as it is.
    Log::Info(
        "[MyAds] InterstitialShow isInterstitialLoaded - {}isShowingAds - {} interstitialTimerOver - {}",
        Flag(_isInterstitialLoaded), Flag(_isShowingAds), Flag(_interstitialTimerOver));
    if (_isShowingAds || !_isInterstitialLoaded || !_interstitialTimerOver) {
        if (interstitialClosed) interstitialClosed();
        return;
    }
    if (interstitialClosed) _interstitialClosed = std::move(interstitialClosed);
    _interstitialPlaceName = placeName;
    _isShowingAds = true;
    _interstitialTimerOver = false;
    _isInterstitialLoaded = false;
    if (InterstitialShowAction) InterstitialShowAction(placeName);
    MyAnalyticsManager::InterstitialShow(placeName);
}

void MyAdsManager::ReportAdsEvent(const char* name, const char* adType, const std::string& placement) {
    MyAnalyticsManager::AdsEvent(name, adType, placement, "", IsConnected ? IsConnected() : false);
}

void MyAdsManager::InterstitialLoaded() {
    Log::Info("[MyAds] InterstitialLoaded");
    _isInterstitialLoaded = true;
}

void MyAdsManager::InterstitialShowFeedback(bool result, const std::string& mediatorName) {
    Log::Info("[{}] InterstitialShowFeedback - isReady {}", mediatorName, Flag(result));
    if (result) {
        ReportAdsEvent("video_ads_available", "interstitial", _interstitialPlaceName);
        ReportAdsEvent("video_ads_started", "interstitial", _interstitialPlaceName);
        ReportAdsEvent("video_ads_watch", "interstitial", _interstitialPlaceName);
        return;
    }
    if (MyAdsManager* instance = Instance()) instance->InterstitialClosed(Enums::AdsResult::NotAvailable);
    ReportAdsEvent("video_ads_available", "interstitial", _interstitialPlaceName);
}

void MyAdsManager::InterstitialClosed(Enums::AdsResult /*result*/) {
    Log::Info("[MyAds] InterstitialClosed");
    MyAnalyticsManager::InterstitialClosed(_interstitialPlaceName);
    _isShowingAds = false;
    _interstitialTimerOver = false;
    // Taken out before the call: the callback may ask for the next interstitial.
    std::function<void()> closed = std::exchange(_interstitialClosed, nullptr);
    if (closed) closed();
    RestartInterstitialTimer(interstitialLoopTimer);
}

void MyAdsManager::FailedToShow(const std::string& errorCode) {
    _isShowingAds = false;
    Log::Info("[MyAds] {}", errorCode);
    std::function<void()> closed = std::exchange(_interstitialClosed, nullptr);
    if (closed) closed();
}

void MyAdsManager::RewardedLoaded(bool loaded) {
    Log::Info("[MyAds] RewardedLoaded() - {}", Flag(loaded));
    AdsGate::SetRewardedLoaded(loaded);
}

void MyAdsManager::RewardedReward() {
    _gotReward = true;
}
void MyAdsManager::RewardedClicked() {
    _rewardedClicked = true;
}

void MyAdsManager::RewardedShowFeedback(bool available, const std::string& mediatorName) {
    Log::Info("[{}] RewardedShowFeedback - isReady {}", mediatorName, Flag(available));
    if (available) {
        ReportAdsEvent("video_ads_available", "rewarded", _rewardedPlaceName);
        ReportAdsEvent("video_ads_started", "rewarded", _rewardedPlaceName);
        return;
    }
    if (MyAdsManager* instance = Instance()) instance->RewardedClosed(false);
    ReportAdsEvent("video_ads_available", "rewarded", _rewardedPlaceName);
}

void MyAdsManager::RewardedClosed(bool available) {
    Log::Info("[MyAds] RewardedClosed");
    if (available) ReportAdsEvent("video_ads_watch", "rewarded", _rewardedPlaceName);
    MyAnalyticsManager::RewardedClosed(_rewardedPlaceName, _gotReward);
    _isShowingAds = false;
    _interstitialTimerOver = false;
    const bool gotReward = _gotReward;
    std::function<void(bool)> closed = std::exchange(_rewardedClosed, nullptr);
    if (closed) closed(gotReward);
    _gotReward = false;
    _rewardedClicked = false;
    RestartInterstitialTimer(interstitialAfterRewardTimer);
}

void MyAdsManager::RewardedShow(std::function<void(bool)> rewardedClosed, const std::string& placeName) {
    Log::Info("[MyAds] RewardedShow isShowingAds = {} _isRewardedLoaded = {}", Flag(_isShowingAds),
              Flag(AdsGate::IsRewardedLoaded()));
    if (_isShowingAds || !AdsGate::IsRewardedLoaded()) {
        if (rewardedClosed) rewardedClosed(false);
        return;
    }
    if (rewardedClosed) _rewardedClosed = std::move(rewardedClosed);
    Log::Info("[MyAds] RewardedShowAction(placeName = {})", placeName);
    _isShowingAds = true;
    _interstitialTimerOver = false;
    RewardedLoaded(false);
    _rewardedPlaceName = placeName;
    if (RewardedShowAction) RewardedShowAction(placeName);
    MyAnalyticsManager::RewardedShow(placeName);
}

void MyAdsManager::BannerShow() {
    if (BannerShowAction) BannerShowAction();
    PublisherEventRelay::BannerStarted();
}

void MyAdsManager::BannerHide() {
    if (BannerHideAction) BannerHideAction();
    PublisherEventRelay::BannerCompleted();
}

}  // namespace horde
