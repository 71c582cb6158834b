// Two engines one after the other in one process, as a test beside a benchmark or a page reload: whatever
// the first run changed in the game's shared stores, the second starts from the defaults.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/common/AdsGate.h"
#include "game/common/ResourceHandler.h"
#include "game/flow/LevelManagerController.h"
#include "game/horde/TouchInput.h"
#include "game/services/LevelLengthTimer.h"
#include "game/services/MyAdsManager.h"
#include "game/services/MyAnalyticsManager.h"
#include "game/services/MyBuildSettings.h"

namespace horde {
namespace {

using Money = Enums::ResourceType;

// One shared store to check. The two functions run under different engines and capture nothing, so
// a change can reach `fresh` only through the game's static state.
struct StoreCase {
    const char* name;
    std::function<void()> change;  // run in the first engine
    std::function<bool()> fresh;   // asked in the second
};

// Global, so that a listener left over from the first engine would still have a valid counter to
// raise.
int gHeard = 0;

const StoreCase kStores[] = {
    {"money amounts", [] { ResourceHandler::AddResource(Money::Money, 50, false); },
     [] { return ResourceHandler::GetResourceCount(Money::Money) == 0; }},
    {"money listeners", [] { ResourceHandler::OnValueChanged.Subscribe([](Money, int) { ++gHeard; }); },
     [] {
         // This addition would call a surviving listener and make gHeard 1. The subscriber count
         // is checked as well.
         ResourceHandler::AddResource(Money::Money, 1, false);
         return gHeard == 0 && ResourceHandler::OnValueChanged.SubscriberCount() == 0;
     }},
    {"analytics counters",
     [] {
         MyAnalyticsManager::LevelStart("0", "default", "easy");
         MyAnalyticsManager::LevelStart("1", "default", "easy");
     },
     [] {
         // No level is started in the second engine, so 1 is the value the counter is expected to
         // begin with.
         return MyAnalyticsManager::TotalLevelStartCounter() == 1 && MyAnalyticsManager::LevelLoop() == 0;
     }},
    {"the ads gate",
     [] {
         // Set through MyAdsManager, while the check reads the rewarded state through AdsGate, so
         // both sides have to be back at their defaults.
         MyAdsManager::RewardedLoaded(true);
         MyAdsManager::InterstitialLoaded();
     },
     [] { return !AdsGate::IsRewardedLoaded() && !MyAdsManager::IsInterstitialLoaded(); }},
    {"the ads integration's actions", [] { MyAdsManager::IsConnected = [] { return true; }; },
     [] { return !MyAdsManager::IsConnected(); }},
    {"the level length", [] { LevelLengthTimer::Value = 12.0f; },
     [] { return LevelLengthTimer::Value == 0.0f; }},
    {"the build switches", [] { MyBuildSettings::SetSwitches(true, false, false); },
     [] { return !MyBuildSettings::DevPanel() && MyBuildSettings::Policies() && MyBuildSettings::RateUs(); }},
    {"the level manager kind", [] { LevelManagerController::BaseType = LevelManagerBaseType::Scenes; },
     [] { return LevelManagerController::BaseType == LevelManagerBaseType::Prefabs; }},
    {"shared instances", [] { GameObject::Create("input")->AddComponent<TouchInput>(); },
     [] { return TouchInput::Instance() == nullptr; }},
};

TEST(SessionStateTest, ASecondEngineStartsEveryGameStoreFromItsDefaults) {
    for (const StoreCase& c : kStores) {
        SCOPED_TRACE(c.name);
        // Reset for each case, since the listener check compares it with 0.
        gHeard = 0;
        {
            // The inner scope destroys the first engine before the second is constructed, so the
            // two never overlap.
            Engine first;
            PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
            c.change();
            // Lets the engine run with the changed state before it is torn down.
            first.StepFrames(2);
        }
        Engine second;
        // An empty store of its own keeps saved values of the first run out, so a leftover can
        // only come from memory.
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        EXPECT_TRUE(c.fresh());
    }
}

}  // namespace
}  // namespace horde
