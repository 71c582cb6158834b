// The rate-us and policy pop-ups of the shipped templates and records: which rating counts as high, and when
// the policies count as accepted.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/services/MyBuildSettings.h"
#include "game/services/MyPoliciesHandler.h"
#include "game/services/MyPoliciesManager.h"
#include "game/services/RateUsHandler.h"
#include "game/services/RateUsManager.h"
#include "tests/game/ShippedWorld.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

class ShippedPopUpsTest : public ShippedWorldFixture {
protected:
    RateUsManager* MakeRateUs() {
        MyBuildSettings::SetSwitches(false, true, true);
        World& world = Engine::Current().world();
        world.BeginBatch();
        auto* manager = Make("RateUsManager")->AddComponent<RateUsManager>();
        manager->SetUp(content().Template("RateUsPopUp"), content().Record<RateUsSettings>("RateUs"));
        world.EndBatch();
        Frames(1);
        return manager;
    }
    // Held by reference: a manager that accepts at once removes itself in its first update.
    Ref<MyPoliciesManager> MakePolicies() {
        MyBuildSettings::SetSwitches(false, true, true);
        World& world = Engine::Current().world();
        world.BeginBatch();
        auto* manager = Make("MyPoliciesManager")->AddComponent<MyPoliciesManager>();
        manager->SetUp(content().Template("PoliciesPopUp"), content().Record<PoliciesSettings>("Policies"));
        manager->OnPoliciesAccepted.Subscribe([this] { ++accepted; });
        world.EndBatch();
        Ref<MyPoliciesManager> held(manager);
        Frames(1);
        return held;
    }
    int accepted = 0;
};

// Stars 1 to 3 rate low: the pop-up closes and comes back three wins later. Stars 4 and 5 rate high: the
// store page opens once and the pop-up never comes back.
TEST_F(ShippedPopUpsTest, TheFourthAndFifthStarsRateHighTheFirstThreeLow) {
    const std::string store = content().Record<RateUsSettings>("RateUs")->storePageURL;
    for (int star = 1; star <= 5; ++star) {
        SCOPED_TRACE("star " + std::to_string(star));
        const bool high = star >= 4;
        RestartEngine();
        BuildWorld();
        RateUsManager* manager = MakeRateUs();
        for (int win = 0; win < 3; ++win) RateUsManager::IncreaseNumberOfSessions();
        RateUsPopUp* popUp = manager->CurrentPopUp();
        ASSERT_NE(popUp, nullptr) << "shown after the third win";
        ASSERT_EQ(popUp->StarElements().size(), 5u);
        int highs = 0, lows = 0;
        popUp->OnRatedHigh.Subscribe([&] { ++highs; });
        popUp->OnRatedNotHigh.Subscribe([&] { ++lows; });
        LogCapture log;
        popUp->StarElements()[static_cast<size_t>(star - 1)]->GetComponent<MyButton>()->ClickButton();
        EXPECT_EQ(popUp->LitStars(), star);
        for (int i = 0; i < 5; ++i) {
            const Transform* filled =
                popUp->StarElements()[static_cast<size_t>(i)]->transform().Find("Filled");
            ASSERT_NE(filled, nullptr);
            EXPECT_EQ(filled->gameObject().activeSelf(), i < star) << "star " << i + 1 << " lit";
        }
        EXPECT_EQ(highs, high ? 1 : 0);
        EXPECT_EQ(lows, high ? 0 : 1);
        EXPECT_EQ(log.Count("OpenURL: " + store), high ? 1u : 0u) << "the store page";
        EXPECT_EQ(RateUsHandler::NeverShowPopup(), high);
        Seconds(0.3);
        EXPECT_TRUE(FindObjectsOfType<RateUsPopUp>().empty()) << "closed";

        for (int win = 0; win < 3; ++win) RateUsManager::IncreaseNumberOfSessions();
        EXPECT_EQ(manager->CurrentPopUp() != nullptr, !high) << "back after three more wins";
    }
}

// The policies count as accepted only when both the privacy policy and the terms are: a player who accepted
// one of them (a store written by an older build, say) is asked again.
TEST_F(ShippedPopUpsTest, ThePoliciesCountAsAcceptedOnlyWhenBothAre) {
    struct Case {
        bool privacy, terms;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::string("privacy ") + (c.privacy ? "accepted" : "not") + ", terms " +
                     (c.terms ? "accepted" : "not"));
        const bool both = c.privacy && c.terms;
        RestartEngine();
        BuildWorld();
        accepted = 0;
        MyPoliciesHandler::SetPrivacyPolicyAccepted(c.privacy);
        MyPoliciesHandler::SetTermsOfServiceAccepted(c.terms);
        EXPECT_EQ(MyPoliciesManager::IsPoliciesAccepted(), both);
        Ref<MyPoliciesManager> manager = MakePolicies();
        EXPECT_EQ(accepted, both ? 1 : 0) << "accepted at once";
        EXPECT_EQ(FindObjectsOfType<MyPoliciesPopUp>().size(), both ? 0u : 1u) << "the pop-up asks";
        if (both) continue;
        ASSERT_NE(manager.Get(), nullptr) << "still asking";
        ASSERT_NE(manager->CurrentPopUp(), nullptr);
        manager->CurrentPopUp()
            ->transform()
            .Find("Content/Accept")
            ->gameObject()
            .GetComponent<MyButton>()
            ->ClickButton();
        EXPECT_EQ(accepted, 1);
        EXPECT_TRUE(MyPoliciesManager::IsPoliciesAccepted()) << "accepting sets both";
    }
}

}  // namespace
}  // namespace horde::testing
