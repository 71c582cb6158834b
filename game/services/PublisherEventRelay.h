#pragma once

#include <string>

#include "game/services/PublisherSdk.h"

namespace horde {

// Named events in the publisher's vocabulary. The two analytics channels behind the relay discard what they
// are sent in this game; every event is recorded through the publisher layer's output instead.
class PublisherEventRelay {
public:
    PublisherEventRelay() = delete;

    static void SendEvent(const std::string& eventName);
    static void SendEvent(const std::string& eventName, const PublisherSdk::Properties& properties);

    static void LevelCompleted(int level_id);
    static void LevelFailed(int level_id);
    static void LevelRestart(int level_id);
    static void InterstitialStarted(const std::string& placement);
    static void InterstitialComplete(const std::string& placement);
    static void RewardedStarted(const std::string& placement);
    static void RewardedComplete(const std::string& placement);
    static void BannerStarted();
    static void BannerCompleted();
};

}  // namespace horde
