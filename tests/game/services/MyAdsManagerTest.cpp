/*
 * Plays the part of the ad integration and of the game around MyAdsManager, and checks when an ad
 * may show and when callbacks run. The fixture's show actions only record the placement; a test
 * then reports loaded, closed or failed itself. An interstitial needs a loaded ad, no ad on screen
 * and a timer that has run out, so the tests move game time to just before and just after each
 * limit. Callbacks are counted to show that each request is answered once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/services/MyAdsManager.h"
#include "tests/game/services/ServicesFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

// Keeps every value it is told, in order, so repeated notifications can be told from single ones.
class Listener : public Component {
    HORDE_COMPONENT(Listener)
public:
    void Heard(bool available) { heard.push_back(available); }
    std::vector<bool> heard;
};

// The ads façade in a scene of its own, with an integration that records what it was asked to show.
class MyAdsManagerTest : public ServicesFixture {
protected:
    MyAdsManagerTest() {
        ads = Make("Ads")->AddComponent<MyAdsManager>();
        // The show actions are static and hold a pointer to this fixture, so they are only good
        // for as long as the test runs.
        MyAdsManager::InterstitialShowAction = [this](const std::string& p) { interstitials.push_back(p); };
        MyAdsManager::RewardedShowAction = [this](const std::string& p) { rewardeds.push_back(p); };
        Frames(1);  // first update: the first-show timer starts
    }
    // Asks for an interstitial; returns how often its callback ran right away.
    int Request(const std::string& placement = "Next Level") {
        // The difference separates an immediate answer from a kept one: 1 means the request was
        // turned down and called back at once, 0 means the callback is waiting for the ad to end.
        const int before = closedCalls;
        MyAdsManager::InterstitialShow([this] { ++closedCalls; }, placement);
        return closedCalls - before;
    }

    MyAdsManager* ads;
    std::vector<std::string> interstitials, rewardeds;
    int closedCalls = 0;
};

TEST_F(MyAdsManagerTest, RightAfterLaunchARequestCallsBackAtOnceAndShowsNothing) {
    LogCapture log;
    // With an ad loaded and none showing, the timer is the only thing left that can turn the
    // request down.
    MyAdsManager::InterstitialLoaded();
    EXPECT_EQ(Request(), 1);
    EXPECT_TRUE(interstitials.empty());
    EXPECT_TRUE(log.Contains("[MyAds] InterstitialLoaded"));
    EXPECT_TRUE(
        log.Contains("[MyAds] InterstitialShow isInterstitialLoaded - TrueisShowingAds - False "
                     "interstitialTimerOver - False"));
}

TEST_F(MyAdsManagerTest, TheGateOpensAfterTheFirstTimerAndKeepsTheCallbackUntilTheAdCloses) {
    MyAdsManager::InterstitialLoaded();
    Seconds(59.9);
    EXPECT_FALSE(MyAdsManager::InterstitialTimerOver());
    // Brings the total to 60.05 seconds, just past the limit of 60. The two steps pin the limit
    // between 59.9 and 60.05.
    Seconds(0.15);
    ASSERT_TRUE(MyAdsManager::InterstitialTimerOver());

    EXPECT_EQ(Request("Next Level"), 0) << "the callback waits for the close";
    EXPECT_EQ(interstitials, std::vector<std::string>{"Next Level"});
    EXPECT_TRUE(MyAdsManager::IsShowingAds());
    EXPECT_FALSE(MyAdsManager::IsInterstitialLoaded()) << "readiness is used up by the show";
    EXPECT_EQ(Request("Restart"), 1) << "a second request while one shows calls its own callback at once";
    EXPECT_EQ(interstitials.size(), 1u);

    ads->InterstitialClosed(Enums::AdsResult::Watched);
    // One call came from the refused "Restart" request and one from the stored "Next Level"
    // request.
    EXPECT_EQ(closedCalls, 2) << "the stored callback ran once, at the close";
    EXPECT_FALSE(MyAdsManager::HasPendingInterstitialCallback());
    auto events = EventNames();
    EXPECT_EQ(events, (std::vector<std::string>{"interstitial_started", "interstitial_complete"}));
    // The closing event still carries the placement of the ad that was shown, not that of the
    // request refused meanwhile.
    EXPECT_EQ(Calls("event")[1]["placement"], "Next Level");
}

TEST_F(MyAdsManagerTest, AfterACloseTheNextInterstitialWaitsForTheLoopTimerEvenWhenLoaded) {
    MyAdsManager::InterstitialLoaded();
    Seconds(60.05);
    Request();
    ads->InterstitialClosed(Enums::AdsResult::Watched);
    // The show used up the first ad, so a new one must be loaded for the timer alone to decide.
    MyAdsManager::InterstitialLoaded();
    Seconds(39.9);
    EXPECT_EQ(Request(), 1);
    EXPECT_EQ(interstitials.size(), 1u);
    Seconds(0.15);
    // Now 40.05 seconds after the close. No new load was reported since the refusal at 39.9, so a
    // refused request leaves the ad ready.
    EXPECT_EQ(Request(), 0);
    EXPECT_EQ(interstitials.size(), 2u);
}

TEST_F(MyAdsManagerTest, ARewardedAdShowsOnlyWhenReadyAndRestartsTheGateWithItsOwnTimer) {
    std::vector<bool> results;
    MyAdsManager::RewardedShow([&](bool got) { results.push_back(got); }, "Bonus");
    EXPECT_EQ(results, std::vector<bool>{false}) << "nothing ready: called back at once with false";

    MyAdsManager::RewardedLoaded(true);
    MyAdsManager::RewardedShow([&](bool got) { results.push_back(got); }, "Bonus");
    EXPECT_EQ(rewardeds, std::vector<std::string>{"Bonus"});
    EXPECT_FALSE(MyAdsManager::IsRewardedLoaded());
    MyAdsManager::RewardedReward();
    ads->RewardedClosed(true);
    // The reward and the close together add a single true; the callback does not run once for each
    // of them.
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_FALSE(MyAdsManager::IsShowingAds());

    // The interstitial gate now waits 30 s, not the 60 s first timer.
    MyAdsManager::InterstitialLoaded();
    // Hardly any time had passed before the rewarded ad closed, so a gate that opens at 30.05
    // seconds cannot be the 60 second timer running out.
    Seconds(29.9);
    EXPECT_FALSE(MyAdsManager::InterstitialTimerOver());
    Seconds(0.15);
    EXPECT_TRUE(MyAdsManager::InterstitialTimerOver());
    const auto events = EventNames();
    EXPECT_EQ(events, (std::vector<std::string>{"rewarded_started", "rewarded_complete"}));
}

TEST_F(MyAdsManagerTest, AFailedShowReleasesTheWaitingCallbackAndStartsNoTimer) {
    LogCapture log;
    MyAdsManager::InterstitialLoaded();
    Seconds(60.05);
    EXPECT_EQ(Request(), 0);
    ads->FailedToShow("ERROR_CODE_NO_FILL");
    EXPECT_TRUE(log.Contains("[MyAds] ERROR_CODE_NO_FILL"));
    EXPECT_EQ(closedCalls, 1) << "the game must not wait for an interstitial that will not come";
    EXPECT_FALSE(MyAdsManager::IsShowingAds());
    // A late close from the integration finds no callback to run twice.
    ads->InterstitialClosed(Enums::AdsResult::Fail);
    EXPECT_EQ(closedCalls, 1);
}

TEST_F(MyAdsManagerTest, RewardedAvailabilityIsToldToEverySubscriberOnEachEnable) {
    auto* first = Make("A")->AddComponent<Listener>();
    auto* second = Make("B")->AddComponent<Listener>();
    MyAdsManager::RewardedEnable(first, &Listener::Heard);
    MyAdsManager::RewardedLoaded(true);
    MyAdsManager::RewardedEnable(second, &Listener::Heard);
    // The first listener hears false when it subscribes, true when the ad loads, and true again
    // when the second one subscribes, because enabling tells everyone.
    EXPECT_EQ(first->heard, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(second->heard, (std::vector<bool>{true}));
    MyAdsManager::RewardedDisable(first, &Listener::Heard);
    MyAdsManager::RewardedLoaded(false);
    EXPECT_EQ(first->heard.size(), 3u);
    EXPECT_EQ(second->heard, (std::vector<bool>{true, false}));
}

TEST_F(MyAdsManagerTest, AutoShowAsksForADefaultInterstitialWhenTheTimerRunsOut) {
    // The fixture's façade and both static states must go first, or the new component would meet
    // the old instance and its running timer. The show action is set again after the reset.
    DestroyImmediate(&ads->gameObject());
    Session::Current().Reset<MyAdsManager::State>();
    Session::Current().Reset<AdsGate::State>();
    MyAdsManager::InterstitialShowAction = [this](const std::string& p) { interstitials.push_back(p); };
    // The batch holds back waking until both fields are set, so the short timer is in place from
    // the start.
    engine->world().BeginBatch();
    ads = Make("Ads")->AddComponent<MyAdsManager>();
    ads->interstitialAutoShow = true;
    ads->interstitialFirstTimer = 2.0f;
    engine->world().EndBatch();
    MyAdsManager::InterstitialLoaded();
    Seconds(2.1);
    EXPECT_EQ(interstitials, std::vector<std::string>{"default"});
}

TEST_F(MyAdsManagerTest, FeedbackFromTheIntegrationWritesItsLinesAndAdsEvents) {
    LogCapture log;
    MyAdsManager::InterstitialLoaded();
    Seconds(60.05);
    Request("Restart");
    // Feedback of false ends the ad like a close and releases the waiting callback. The event line
    // names "Restart", which is remembered from the request, as the feedback call does not pass
    // it.
    MyAdsManager::InterstitialShowFeedback(false, "Mediator");
    EXPECT_TRUE(log.Contains("[Mediator] InterstitialShowFeedback - isReady False"));
    EXPECT_TRUE(log.Contains("[MyAds] InterstitialClosed"));
    EXPECT_TRUE(log.Contains("Ads Event: video_ads_available interstitial Restart False"));
    EXPECT_EQ(closedCalls, 1);
}

}  // namespace
}  // namespace horde::testing
