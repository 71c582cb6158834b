/*
 * Decides when full-screen ads may show and carries each one from request to close. A show call
 * checks the shared state, marks an ad as showing and passes the place name to a hook; the
 * feedback and closed calls then report analytics, run the waiting callback and restart the
 * interstitial countdown. Only one full-screen ad is up at a time. Banners bypass these checks.
 */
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

// The first instance to wake keeps the role; later ones leave it alone.
void MyAdsManager::Awake() {
    State& state = Current();
    if (state.instance) return;
    state.instance = this;
}

void MyAdsManager::Start() {
    RestartInterstitialTimer(interstitialFirstTimer);
}

// Stopping first leaves a single countdown pending, so the latest duration replaces whatever was
// left of the previous one.
void MyAdsManager::RestartInterstitialTimer(float duration) {
    StopAllRoutines();
    StartRoutine(InterstitialTimer(duration));
}

// The flag stays set if the automatic show is refused because nothing is loaded, so a later
// request can still pass.
Routine MyAdsManager::InterstitialTimer(float duration) {
    co_await Helper::GetWait(duration);
    Current().interstitialTimerOver = true;
    if (interstitialAutoShow) InterstitialShow(nullptr, "default");
}

void MyAdsManager::InterstitialShow(std::function<void()> interstitialClosed, const std::string& placeName) {
    // No space before "isShowingAds": log readers match this line exactly as it is.
    Log::Info(
        "[MyAds] InterstitialShow isInterstitialLoaded - {}isShowingAds - {} interstitialTimerOver - {}",
        Flag(Current().isInterstitialLoaded), Flag(Current().isShowingAds),
        Flag(Current().interstitialTimerOver));
    // A refused request still runs its callback, at once, so the caller can carry on whether or
    // not an ad appears.
    if (Current().isShowingAds || !Current().isInterstitialLoaded || !Current().interstitialTimerOver) {
        if (interstitialClosed) interstitialClosed();
        return;
    }
    if (interstitialClosed) Current().interstitialClosed = std::move(interstitialClosed);
    Current().interstitialPlaceName = placeName;
    // The state is settled before the hook runs. If the hook reported a close straight away,
    // setting the flag afterwards would leave it stuck on true.
    Current().isShowingAds = true;
    Current().interstitialTimerOver = false;
    // The loaded ad is used up; another show needs a new InterstitialLoaded.
    Current().isInterstitialLoaded = false;
    if (InterstitialShowAction) InterstitialShowAction(placeName);
    MyAnalyticsManager::InterstitialShow(placeName);
}

// Reports no connection when the IsConnected hook is not set.
void MyAdsManager::ReportAdsEvent(const char* name, const char* adType, const std::string& placement) {
    MyAnalyticsManager::AdsEvent(name, adType, placement, "", IsConnected ? IsConnected() : false);
}

void MyAdsManager::InterstitialLoaded() {
    Log::Info("[MyAds] InterstitialLoaded");
    Current().isInterstitialLoaded = true;
}

void MyAdsManager::InterstitialShowFeedback(bool result, const std::string& mediatorName) {
    Log::Info("[{}] InterstitialShowFeedback - isReady {}", mediatorName, Flag(result));
    if (result) {
        ReportAdsEvent("video_ads_available", "interstitial", Current().interstitialPlaceName);
        ReportAdsEvent("video_ads_started", "interstitial", Current().interstitialPlaceName);
        // An interstitial counts as watched as soon as it shows, whereas a rewarded ad sends this
        // event from RewardedClosed.
        ReportAdsEvent("video_ads_watch", "interstitial", Current().interstitialPlaceName);
        return;
    }
    // An ad that could not show takes the normal closing path, so the waiting callback runs and
    // the countdown starts again.
    if (MyAdsManager* instance = Instance()) instance->InterstitialClosed(Enums::AdsResult::NotAvailable);
    ReportAdsEvent("video_ads_available", "interstitial", Current().interstitialPlaceName);
}

void MyAdsManager::InterstitialClosed(Enums::AdsResult /*result*/) {
    Log::Info("[MyAds] InterstitialClosed");
    MyAnalyticsManager::InterstitialClosed(Current().interstitialPlaceName);
    // Cleared before the callback, so a rewarded ad requested from inside it is not refused as a
    // second ad.
    Current().isShowingAds = false;
    Current().interstitialTimerOver = false;
    // Taken out before the call: the callback may ask for the next interstitial.
    std::function<void()> closed = std::exchange(Current().interstitialClosed, nullptr);
    if (closed) closed();
    RestartInterstitialTimer(interstitialLoopTimer);
}

void MyAdsManager::FailedToShow(const std::string& errorCode) {
    Current().isShowingAds = false;
    Log::Info("[MyAds] {}", errorCode);
    // Emptied before the call, so a later close cannot run the same callback twice.
    std::function<void()> closed = std::exchange(Current().interstitialClosed, nullptr);
    if (closed) closed();
}

void MyAdsManager::RewardedLoaded(bool loaded) {
    Log::Info("[MyAds] RewardedLoaded() - {}", Flag(loaded));
    AdsGate::SetRewardedLoaded(loaded);
}

// Only notes the reward; RewardedClosed hands it to the caller, so this has to arrive before the
// close.
void MyAdsManager::RewardedReward() {
    Current().gotReward = true;
}
void MyAdsManager::RewardedClicked() {
    Current().rewardedClicked = true;
}

void MyAdsManager::RewardedShowFeedback(bool available, const std::string& mediatorName) {
    Log::Info("[{}] RewardedShowFeedback - isReady {}", mediatorName, Flag(available));
    if (available) {
        ReportAdsEvent("video_ads_available", "rewarded", Current().rewardedPlaceName);
        ReportAdsEvent("video_ads_started", "rewarded", Current().rewardedPlaceName);
        return;
    }
    if (MyAdsManager* instance = Instance()) instance->RewardedClosed(false);
    ReportAdsEvent("video_ads_available", "rewarded", Current().rewardedPlaceName);
}

// `available` controls only the watch event. The callback's answer comes from gotReward: closing
// with true but without an earlier RewardedReward logs a watch and still passes false.
void MyAdsManager::RewardedClosed(bool available) {
    Log::Info("[MyAds] RewardedClosed");
    if (available) ReportAdsEvent("video_ads_watch", "rewarded", Current().rewardedPlaceName);
    MyAnalyticsManager::RewardedClosed(Current().rewardedPlaceName, Current().gotReward);
    Current().isShowingAds = false;
    // RewardedShow leaves a running countdown alone, so it may have run out and set this flag
    // while the ad was up.
    Current().interstitialTimerOver = false;
    const bool gotReward = Current().gotReward;
    std::function<void(bool)> closed = std::exchange(Current().rewardedClosed, nullptr);
    if (closed) closed(gotReward);
    // Reset so that this ad's reward is not credited to the next one.
    Current().gotReward = false;
    Current().rewardedClicked = false;
    RestartInterstitialTimer(interstitialAfterRewardTimer);
}

void MyAdsManager::RewardedShow(std::function<void(bool)> rewardedClosed, const std::string& placeName) {
    Log::Info("[MyAds] RewardedShow isShowingAds = {} _isRewardedLoaded = {}", Flag(Current().isShowingAds),
              Flag(AdsGate::IsRewardedLoaded()));
    // The interstitial countdown does not hold back a rewarded ad. A refusal answers false at
    // once, meaning no reward.
    if (Current().isShowingAds || !AdsGate::IsRewardedLoaded()) {
        if (rewardedClosed) rewardedClosed(false);
        return;
    }
    if (rewardedClosed) Current().rewardedClosed = std::move(rewardedClosed);
    Log::Info("[MyAds] RewardedShowAction(placeName = {})", placeName);
    Current().isShowingAds = true;
    Current().interstitialTimerOver = false;
    // Uses up the loaded ad; the flag is kept in AdsGate, not in this class's state.
    RewardedLoaded(false);
    Current().rewardedPlaceName = placeName;
    if (RewardedShowAction) RewardedShowAction(placeName);
    MyAnalyticsManager::RewardedShow(placeName);
}

// The relay is told even when no banner hook is set.
void MyAdsManager::BannerShow() {
    if (BannerShowAction) BannerShowAction();
    PublisherEventRelay::BannerStarted();
}

void MyAdsManager::BannerHide() {
    if (BannerHideAction) BannerHideAction();
    PublisherEventRelay::BannerCompleted();
}

}  // namespace horde
