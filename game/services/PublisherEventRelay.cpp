/*
 * Gives game reports their event names and property keys and passes them to PublisherSdk::Event.
 * The named methods go through the two SendEvent overloads, and nothing is stored or filtered on
 * the way.
 */
#include "game/services/PublisherEventRelay.h"

namespace horde {

void PublisherEventRelay::SendEvent(const std::string& eventName) {
    PublisherSdk::Event(eventName);
}

void PublisherEventRelay::SendEvent(const std::string& eventName,
                                    const PublisherSdk::Properties& properties) {
    PublisherSdk::Event(eventName, properties);
}

// The braces build a property set with one entry and so select the two-argument overload:
// LevelCompleted(7) sends level_completed with level_id 7.
void PublisherEventRelay::LevelCompleted(int level_id) {
    SendEvent("level_completed", {{"level_id", level_id}});
}
void PublisherEventRelay::LevelFailed(int level_id) {
    SendEvent("level_failed", {{"level_id", level_id}});
}
void PublisherEventRelay::LevelRestart(int level_id) {
    SendEvent("level_restart", {{"level_id", level_id}});
}

// The placement is passed on as given, even when empty.
void PublisherEventRelay::InterstitialStarted(const std::string& placement) {
    SendEvent("interstitial_started", {{"placement", placement}});
}
void PublisherEventRelay::InterstitialComplete(const std::string& placement) {
    SendEvent("interstitial_complete", {{"placement", placement}});
}
void PublisherEventRelay::RewardedStarted(const std::string& placement) {
    SendEvent("rewarded_started", {{"placement", placement}});
}
void PublisherEventRelay::RewardedComplete(const std::string& placement) {
    SendEvent("rewarded_complete", {{"placement", placement}});
}
// Banner events carry no properties, so the name alone goes out through the one-argument overload.
void PublisherEventRelay::BannerStarted() {
    SendEvent("banner_started");
}
void PublisherEventRelay::BannerCompleted() {
    SendEvent("banner_completed");
}

}  // namespace horde
