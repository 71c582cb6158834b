/*
 * Tests two pop-ups, one that asks for a rating and one that asks for consent to the policies, by
 * clicking their buttons and looking at the stored answers. Each is built in code as a small
 * prefab and handed to its manager inside a world batch, and a frame then lets the manager act.
 * Preferences live in memory, and the fixtures keep a plain pointer to the store to read what was
 * written. The policies tests carry that store over engine restarts, since a remembered answer
 * decides what the next launch does.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/services/MyBuildSettings.h"
#include "game/services/MyPoliciesHandler.h"
#include "game/services/MyPoliciesManager.h"
#include "game/services/RateUsHandler.h"
#include "game/services/RateUsManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

// The rate-us pop-up as the shipped template holds it: content, a close button and five stars, each with its
// button and its filled-star object.
std::shared_ptr<Prefab> RateUsTemplate() {
    // The builder captures nothing from a test, and the pointers it wires up all belong to the
    // copy being built.
    return Prefab::FromBuilder("RateUsPopUp", [](GameObject& root) {
        GameObject* content = GameObject::Create("Content", &root.transform());
        MyButton* close = GameObject::Create("Close", &content->transform())->AddComponent<MyButton>();
        // The order in this list is the rating: index 0 is one star and index 4 is five. Star(n)
        // in the fixture relies on it.
        std::vector<Ref<RateUsStarElement>> stars;
        for (int i = 0; i < 5; ++i) {
            GameObject* star = GameObject::Create("Star", &content->transform());
            MyButton* button = star->AddComponent<MyButton>();
            GameObject* filled = GameObject::Create("Filled", &star->transform());
            // Hidden at first, so a new pop-up shows no star as filled before a click.
            filled->SetActive(false);
            auto* element = star->AddComponent<RateUsStarElement>();
            element->SetUp(filled, button);
            stars.emplace_back(element);
        }
        root.AddComponent<RateUsPopUp>()->SetUp(&content->transform(), close, std::move(stars));
    });
}

class RateUsTest : public EngineFixture {
protected:
    RateUsTest() {
        auto fresh = std::make_unique<MemoryPrefsStore>();
        // The plain pointer is taken before ownership moves to PlayerPrefs. It stays valid only as
        // long as the store does.
        store = fresh.get();
        PlayerPrefs::Use(std::move(fresh));
        settings->storePageURL = "https://example.com/store/horde";
    }
    void MakeManager() {
        // The template and the settings are passed in before the batch ends, so the manager has
        // both when the frame below runs.
        Engine::Current().world().BeginBatch();
        manager = Make("RateUsManager")->AddComponent<RateUsManager>();
        manager->SetUp(RateUsTemplate(), settings);
        Engine::Current().world().EndBatch();
        Frames(1);
    }
    RateUsPopUp* PopUp() const { return manager ? manager->CurrentPopUp() : nullptr; }
    // Takes ratings from 1 to 5 and needs a pop-up on screen, as neither the pop-up nor the index
    // is checked.
    MyButton* Star(int n) const {
        return PopUp()->StarElements()[static_cast<size_t>(n - 1)]->GetComponent<MyButton>();
    }
    // A won level, as the game controller reports it.
    void Win() { RateUsManager::IncreaseNumberOfSessions(); }

    MemoryPrefsStore* store = nullptr;
    std::shared_ptr<RateUsSettings> settings = std::make_shared<RateUsSettings>();
    // Nothing resets this pointer when the manager is removed, so PopUp() may be called only while
    // the manager exists.
    RateUsManager* manager = nullptr;
};

TEST_F(RateUsTest, ThePopUpComesAfterEveryThirdWinUntilAHighRating) {
    MakeManager();
    std::vector<int> shownAfter;
    // Low ratings after wins 3 and 6 let the pop-up come back three wins later. The five stars
    // after win 9 set NeverShowPopup, so win 12 shows nothing.
    for (int win = 1; win <= 12; ++win) {
        Win();
        if (RateUsPopUp* popUp = PopUp()) {
            shownAfter.push_back(win);
            // The pop-up scales in over time; 0.3 s is enough for it to reach full size.
            Seconds(0.3);
            EXPECT_FLOAT_EQ(popUp->ContentTransform()->localScale().x, 1.0f) << "scaled in";
            (win == 9 ? Star(5) : Star(1))->ClickButton();
            // Gives the pop-up time to close. Otherwise it could still be there after the next win
            // and be noted a second time.
            Seconds(0.3);
        }
    }
    EXPECT_EQ(shownAfter, (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(store->GetInt("NeverShowPopup"), 1);
    EXPECT_TRUE(FindObjectsOfType<RateUsPopUp>().empty());
}

TEST_F(RateUsTest, ALowRatingLightsItsStarsAndClosesWithoutTheStore) {
    MakeManager();
    for (int i = 0; i < 3; ++i) Win();
    ASSERT_NE(PopUp(), nullptr);
    // Kept for the check right after the click. It must not be used after the wait below, when the
    // pop-up has been removed.
    RateUsPopUp* popUp = PopUp();
    LogCapture log;
    Star(3)->ClickButton();
    EXPECT_EQ(popUp->LitStars(), 3);
    EXPECT_FALSE(log.ContainsPrefix("OpenURL"));
    Seconds(0.3);
    EXPECT_TRUE(FindObjectsOfType<RateUsPopUp>().empty()) << "scaled away and removed";
    EXPECT_FALSE(RateUsHandler::NeverShowPopup());
    // The count is back at zero, so the next pop-up again needs three wins.
    EXPECT_EQ(RateUsHandler::NumberOfSessions(), 0);
}

TEST_F(RateUsTest, AHighRatingOpensTheStorePageOnceAndASecondStarDoesNothing) {
    MakeManager();
    for (int i = 0; i < 3; ++i) Win();
    RateUsPopUp* popUp = PopUp();
    ASSERT_NE(popUp, nullptr);
    int high = 0, low = 0;
    popUp->OnRatedHigh.Subscribe([&] { ++high; });
    popUp->OnRatedNotHigh.Subscribe([&] { ++low; });
    LogCapture log;
    // Both stars are looked up before the first click, so the second click does not depend on the
    // manager still having a current pop-up.
    MyButton* fifth = Star(5);
    MyButton* first = Star(1);
    fifth->ClickButton();
    EXPECT_EQ(popUp->LitStars(), 5);
    first->ClickButton();
    EXPECT_EQ(popUp->LitStars(), 5) << "one rating per pop-up";
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(log.Count("OpenURL: https://example.com/store/horde"), 1u);
    EXPECT_EQ(store->GetInt("NeverShowPopup"), 1);
}

TEST_F(RateUsTest, WithTheBuildSwitchOffWinsAreNeitherCountedNorShown) {
    // The switches are set before the manager is made, so it finds the rating feature off from its
    // first moment and removes itself.
    MyBuildSettings::SetSwitches(false, true, false);
    MakeManager();
    EXPECT_EQ(RateUsManager::Instance(), nullptr);
    for (int i = 0; i < 4; ++i) Win();
    Frames(1);
    // An empty result means the key was never written, which is stricter than a stored count of 0.
    EXPECT_EQ(store->GetInt("NumberOfSessions"), std::nullopt);
    EXPECT_TRUE(FindObjectsOfType<RateUsPopUp>().empty());
    EXPECT_TRUE(FindObjectsOfType<RateUsManager>().empty());
}

TEST_F(RateUsTest, ASecondManagerWarnsAndStaysUnregistered) {
    MakeManager();
    LogCapture log;
    // No frame runs before the checks, so the warning has to come while the component is being
    // added. The first manager stays the instance.
    auto* second = Make("Second")->AddComponent<RateUsManager>();
    EXPECT_TRUE(log.Contains("[Singleton] Trying to instantiate a second instance of a singleton class."));
    EXPECT_EQ(RateUsManager::Instance(), manager);
    EXPECT_NE(RateUsManager::Instance(), second);
}

std::shared_ptr<Prefab> PoliciesTemplate() {
    return Prefab::FromBuilder("PoliciesPopUp", [](GameObject& root) {
        GameObject* content = GameObject::Create("Content", &root.transform());
        // The content starts inactive, so finding it active later proves that the manager or the
        // pop-up opened it.
        content->SetActive(false);
        auto button = [&](const char* name) {
            // The names given here are the ones PopUpButton searches for, so the two must stay the
            // same.
            return GameObject::Create(name, &content->transform())->AddComponent<MyButton>();
        };
        MyButton* accept = button("Accept");
        MyButton* privacy = button("Privacy");
        MyButton* terms = button("Terms");
        root.AddComponent<MyPoliciesPopUp>()->SetButtons(&content->transform(), accept, privacy, terms);
    });
}

class PoliciesTest : public EngineFixture {
protected:
    PoliciesTest() {
        auto fresh = std::make_unique<MemoryPrefsStore>();
        store = fresh.get();
        PlayerPrefs::Use(std::move(fresh));
        settings->privacyPolicyURL = "https://example.com/privacy";
        settings->termsOfServictyURL = "https://example.com/terms";
    }
    // One launch of the game: a fresh engine over the same store, the manager's first update done.
    MyPoliciesManager* Launch() {
        // Even the first launch restarts the engine, because the constructor put the store into
        // the one before it.
        std::unique_ptr<PrefsStore> kept = PlayerPrefs::Release();  // the store goes with the engine
        RestartEngine();
        PlayerPrefs::Use(std::move(kept));
        Engine::Current().world().BeginBatch();
        auto* manager = Make("MyPoliciesManager")->AddComponent<MyPoliciesManager>();
        manager->SetUp(PoliciesTemplate(), settings);
        // Subscribes inside the batch because acceptance can come in the first frame, before the
        // caller gets the manager back. A later subscription would miss it.
        manager->OnPoliciesAccepted.Subscribe([this] { ++accepted; });
        Engine::Current().world().EndBatch();
        Frames(1);
        return manager;
    }
    // Needs a pop-up on screen and the exact name of a button, since no step of the search is
    // checked for null.
    MyButton* PopUpButton(MyPoliciesManager* manager, const char* name) {
        return manager->CurrentPopUp()
            ->transform()
            .Find("Content")
            ->Find(name)
            ->gameObject()
            .GetComponent<MyButton>();
    }

    MemoryPrefsStore* store = nullptr;
    std::shared_ptr<PoliciesSettings> settings = std::make_shared<PoliciesSettings>();
    int accepted = 0;
};

TEST_F(PoliciesTest, AFreshInstallAsksOnceAndAcceptingIsRemembered) {
    MyPoliciesManager* manager = Launch();
    ASSERT_NE(manager->CurrentPopUp(), nullptr);
    EXPECT_TRUE(manager->CurrentPopUp()->transform().Find("Content")->gameObject().activeSelf());
    LogCapture log;
    PopUpButton(manager, "Privacy")->ClickButton();
    PopUpButton(manager, "Terms")->ClickButton();
    EXPECT_TRUE(log.Contains("OpenURL: https://example.com/privacy"));
    EXPECT_TRUE(log.Contains("OpenURL: https://example.com/terms"));
    EXPECT_EQ(accepted, 0) << "reading the pages accepts nothing";

    MyButton* accept = PopUpButton(manager, "Accept");
    accept->ClickButton();
    // No frame runs between the two clicks, so the button still exists for the second one. The
    // pop-up and its manager are gone only after the frame below.
    accept->ClickButton();
    EXPECT_EQ(accepted, 1) << "a second tap in the same frame is the same acceptance";
    EXPECT_EQ(store->GetInt("PrivacyPolicyAccepted"), 1);
    EXPECT_EQ(store->GetInt("TermOfServiceAccepted"), 1);
    Frames(1);
    EXPECT_TRUE(FindObjectsOfType<MyPoliciesPopUp>().empty());
    EXPECT_TRUE(FindObjectsOfType<MyPoliciesManager>().empty());

    // Cleared so that the 1 expected at the end can come only from the second launch.
    accepted = 0;
    Launch();
    EXPECT_TRUE(FindObjectsOfType<MyPoliciesPopUp>().empty()) << "the next launch shows nothing";
    EXPECT_EQ(accepted, 1) << "and accepts at once";
}

TEST_F(PoliciesTest, TheSwitchesDecideWhetherThePopUpMayShow) {
    struct Case {
        const char* name;
        bool android;
        bool policiesBuildSwitch;
        bool acceptedAtOnce;
    };
    // Neither case shows a pop-up, but the outcomes differ: with android off the policies count as
    // accepted, while with the build switch off the manager goes away and nothing is accepted or
    // stored.
    for (const Case c : {Case{"android off accepts at once", false, true, true},
                         Case{"build switch off removes the manager", true, false, false}}) {
        SCOPED_TRACE(c.name);
        settings->android = c.android;
        accepted = 0;
        // Repeats the steps of Launch because the switches have to be set after the restart and
        // before the manager is made.
        std::unique_ptr<PrefsStore> kept = PlayerPrefs::Release();
        RestartEngine();
        PlayerPrefs::Use(std::move(kept));
        MyBuildSettings::SetSwitches(false, c.policiesBuildSwitch, true);
        Engine::Current().world().BeginBatch();
        auto* manager = Make("MyPoliciesManager")->AddComponent<MyPoliciesManager>();
        manager->SetUp(PoliciesTemplate(), settings);
        manager->OnPoliciesAccepted.Subscribe([this] { ++accepted; });
        Engine::Current().world().EndBatch();
        Frames(2);
        EXPECT_EQ(accepted, c.acceptedAtOnce ? 1 : 0);
        EXPECT_TRUE(FindObjectsOfType<MyPoliciesPopUp>().empty());
        EXPECT_TRUE(FindObjectsOfType<MyPoliciesManager>().empty());
        EXPECT_EQ(MyPoliciesHandler::PrivacyPolicyAccepted(), c.acceptedAtOnce);
        // The store is kept from case to case, so without this the acceptance from the first one
        // would make the second find PrivacyPolicyAccepted true.
        PlayerPrefs::DeleteAll();
    }
}

}  // namespace
}  // namespace horde::testing
