/*
 * Checks how the on-screen money counter follows the stored amount while coins are still flying
 * towards it. Additions and spends go through ResourceHandler, which changes the store at once;
 * the view then splits an addition into icons, and each icon adds its share to the counter when it
 * lands. For a while the counter therefore lags behind the store, and many tests compare the two
 * before and after the flight. Build must run before a test uses the view, because the counter is
 * created from the saved amount in the first frame. Landed icons go back to an idle pool, whose
 * size shows whether icons were reused.
 */
#include "game/ui/ResourceView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/ResourceHandler.h"
#include "game/ui/ResourceViewElement.h"
#include "game/ui/VibrationHandler.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

using Enums::ResourceType;

TEST(ResourceViewShares, IconsCarrySharesThatAddUpToTheAmount) {
    struct Case {
        int value;
        std::vector<int> shares;
    };
    // 1000 would need 100 icons at 10 each, so the limit of 15 applies: 1000 / 15 is 66, and the
    // last icon takes the remainder, 66 + 10 = 76.
    std::vector<int> thousand(15, 66);
    thousand.back() = 76;
    // The icon count is value / 10 rounded up: 25 gives 3 icons of 25 / 3 = 8, and the last takes
    // the spare 1 to make 9. Zero gives no icon at all.
    const Case cases[] = {
        {25, {8, 8, 9}}, {1000, thousand}, {7, {7}}, {10, {10}}, {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ResourceView::IconShares(c.value, 10, 15), c.shares);
    }
}

// The money view as the game scene holds it: counters under one parent, flying icons under another that sits
// away from the counters, both made from templates.
class ResourceViewTest : public EngineFixture {
protected:
    ResourceViewTest() { PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>()); }

    void Build(bool fly, bool autoHide, int savedMoney = 0) {
        // The amount has to be in the store before the view starts, because the counter takes its
        // first figure from there.
        PlayerPrefs::SetInt("DataValue Money", savedMoney);
        auto elementTemplate = Prefab::FromBuilder("MoneyCounter", [](GameObject& root) {
            auto* element = root.AddComponent<ResourceViewElement>();
            Image* icon = GameObject::Create("Icon", &root.transform())->AddComponent<Image>();
            icon->transform().SetLocalPosition(Vec3(40, 0, 0));
            Text* text = GameObject::Create("Count", &root.transform())->AddComponent<Text>();
            element->SetParts(text, icon);
        });
        auto iconTemplate =
            Prefab::FromBuilder("FlyingCoin", [](GameObject& root) { root.AddComponent<Image>(); });
        auto money = std::make_shared<ResourceData>();
        money->Set(ResourceType::Money, "coin");

        engine->world().BeginBatch();
        GameObject* root = Make("MoneyView");
        GameObject* counters = Make("Counters", &root->transform());
        counters->transform().SetPosition(Vec3(900, 1800, 0));
        // Stands for something left in the scene under the counters; the start-up test expects a
        // single child afterwards, so it must be removed.
        Make("Placeholder", &counters->transform());
        GameObject* flying = Make("Flying", &root->transform());
        flying->transform().SetPosition(Vec3(540, 960, 0));
        flyParent = &flying->transform();
        view = root->AddComponent<ResourceView>();
        // Templates and parents are set while the batch is open, so they are in place when the
        // view wakes.
        view->SetParts(&counters->transform(), flyParent, elementTemplate, iconTemplate, {money});
        view->SetFly(fly, autoHide);
        engine->world().EndBatch();
        Frames(1);  // Start: the placeholder goes, the counter is made from the saved amount
        // The counter does not exist before that first frame. The pointer belongs to this build
        // only and must be fetched again after an engine restart.
        element = view->GetElement(ResourceType::Money);
    }

    // Lists only the icons in flight: once all have landed this is empty, although the idle pool
    // still holds them.
    std::vector<Image*> ActiveIcons() const {
        std::vector<Image*> icons;
        flyParent->gameObject().GetComponentsInChildren(icons);
        return icons;
    }

    ResourceView* view = nullptr;
    ResourceViewElement* element = nullptr;
    Transform* flyParent = nullptr;
};

TEST_F(ResourceViewTest, StartReplacesWhatTheSceneHeldWithOneNamedCounterPerKind) {
    Build(true, false, 35);
    ASSERT_NE(element, nullptr);
    Transform& counters = *element->transform().parent();
    ASSERT_EQ(counters.childCount(), 1u);
    EXPECT_EQ(element->gameObject().name(), "Money View Element");
    EXPECT_EQ(element->CurrentResourceCount(), 35);
    EXPECT_EQ(element->ResourceCountText()->text(), "35");
    EXPECT_EQ(element->ResourceIcon()->sprite(), "coin");
    EXPECT_EQ(view->GetElement(ResourceType::Money), element);
}

TEST_F(ResourceViewTest, AddedMoneyFliesInAndTheCounterCountsUpAsEachIconLands) {
    Build(true, false);
    VibrationHandler::Instance();
    LogCapture log;
    ResourceHandler::AddResource(ResourceType::Money, 25, false);
    // Two frames are enough for the icons to appear and far too few for one to land, since the
    // shortest flight takes 0.7 s.
    Frames(2);
    std::vector<Image*> icons = ActiveIcons();
    ASSERT_EQ(icons.size(), 3u);
    for (Image* icon : icons) {
        EXPECT_EQ(icon->sprite(), "coin");
        const Vec3 offset = icon->transform().position() - flyParent->position();
        // Icons scatter within 100 units of the flying parent, in its plane; the small allowance
        // covers float rounding.
        EXPECT_LE(glm::length(offset), 100.0f + 1e-3f);
        EXPECT_FLOAT_EQ(offset.z, 0.0f);
    }
    EXPECT_EQ(element->CurrentResourceCount(), 0);  // nothing landed yet

    // Each icon lands between 0.1 + 0.6 and 0.4 + 0.6 s after it set off.
    std::vector<int> seen;
    // The loop has to outlast the slowest landing, 1.0 s after set-off. Only changes are recorded,
    // for example 0, 8, 16, 25; two icons landing in one frame merge into one step, which is why
    // at least three values are asked for and not four.
    for (int frame = 0; frame < 90; ++frame) {
        Frames(1);
        if (seen.empty() || seen.back() != element->CurrentResourceCount())
            seen.push_back(element->CurrentResourceCount());
    }
    EXPECT_EQ(element->CurrentResourceCount(), 25);
    EXPECT_EQ(element->ResourceCountText()->text(), "25");
    // Two icons carry 8 and the last 9, so the counter passes through multiples of 8 (or 8 + 9 when the last
    // one lands before another).
    EXPECT_GE(seen.size(), 3u);
    EXPECT_GE(log.Count("Haptic: LightImpact"), 1u);
    EXPECT_TRUE(ActiveIcons().empty());
    EXPECT_EQ(view->IdleFlyResourceCount(), 3u);

    // A second addition reuses the idle icons.
    ResourceHandler::AddResource(ResourceType::Money, 7, false);
    // 7 needs a single icon, which comes out of the pool and leaves 3 - 1 = 2 idle; after it lands
    // the pool is back at 3, so no new icon was made.
    Frames(2);
    EXPECT_EQ(ActiveIcons().size(), 1u);
    EXPECT_EQ(view->IdleFlyResourceCount(), 2u);
    Seconds(1.5);
    EXPECT_EQ(element->CurrentResourceCount(), 32);
    EXPECT_EQ(view->IdleFlyResourceCount(), 3u);
}

TEST_F(ResourceViewTest, AnAutoHiddenCounterShowsFromTheMomentAnAdditionBegins) {
    Build(true, true);
    EXPECT_FALSE(element->gameObject().activeSelf());
    ResourceHandler::AddResource(ResourceType::Money, 25, false);
    // No frame has run since the addition, so the counter must be shown within the call itself,
    // before any coin reaches it.
    EXPECT_TRUE(element->gameObject().activeSelf());
    Seconds(1.5);
    EXPECT_TRUE(element->gameObject().activeSelf());
    ResourceHandler::TrySubtractResource(ResourceType::Money, 25, false);
    EXPECT_EQ(element->CurrentResourceCount(), 0);
    // The spend brings the figure to 0, and the counter hides in the same call.
    EXPECT_FALSE(element->gameObject().activeSelf());
}

TEST_F(ResourceViewTest, WithoutFlightTheCounterCountsUpOneFrameLaterAndZeroFliesNothing) {
    Build(false, false, 5);
    ResourceHandler::AddResource(ResourceType::Money, 40, false);
    // The store already holds 45 here, but without flight the counter still waits for the next
    // frame.
    EXPECT_EQ(element->CurrentResourceCount(), 5);
    Frames(1);
    EXPECT_EQ(element->CurrentResourceCount(), 45);
    EXPECT_TRUE(ActiveIcons().empty());

    // Spends do not wait for a frame as additions do: 45 - 15 shows immediately.
    ResourceHandler::TrySubtractResource(ResourceType::Money, 15, false);
    EXPECT_EQ(element->CurrentResourceCount(), 30);  // at once
}

TEST_F(ResourceViewTest, AddingZeroRaisesTheEventButFliesNoIcon) {
    Build(true, false, 9);
    // Starting from -1 tells an event raised with 0 apart from no event.
    int added = -1;
    ResourceHandler::OnValueAdded.Subscribe([&](ResourceType, int value) { added = value; });
    ResourceHandler::AddResource(ResourceType::Money, 0, false);
    Seconds(1.0);
    EXPECT_EQ(added, 0);
    EXPECT_TRUE(ActiveIcons().empty());
    EXPECT_EQ(view->IdleFlyResourceCount(), 0u);
    EXPECT_EQ(element->CurrentResourceCount(), 9);
}

// Batches overlap: a second addition while the first is in the air takes new icons and both land in full.
TEST_F(ResourceViewTest, OverlappingAdditionsBothLandInFull) {
    Build(true, false);
    ResourceHandler::AddResource(ResourceType::Money, 30, false);
    Frames(10);
    ResourceHandler::AddResource(ResourceType::Money, 1000, false);
    Frames(2);
    // 30 makes 3 icons and 1000 makes the maximum of 15. Nothing has landed after 10 frames, so
    // the pool is empty and all 18 are new.
    EXPECT_EQ(ActiveIcons().size(), 18u);
    Seconds(2.0);
    EXPECT_EQ(element->CurrentResourceCount(), 1030);
    // All 18 icons end in the pool, which may grow past the limit of 15 for one addition.
    EXPECT_EQ(view->IdleFlyResourceCount(), 18u);
}

// A purchase right after a grant spends coins that are still flying in: the figure must not drop below 0
// meanwhile (the store never held less), and once every coin has landed it shows the store's amount.
TEST_F(ResourceViewTest, ASpendOfCoinsStillInFlightNeverShowsLessThanZero) {
    struct Case {
        const char* name;
        bool fly;
        int saved, granted, spent;
    };
    // In the second case the counter shows 50 when 120 is spent, so plain subtraction would give
    // -70. The figure must stay at 0 or above, and the missing 70 has to come off the coins that
    // land later, so that it ends at 50 + 100 - 120 = 30.
    const Case cases[] = {
        {"spend the whole grant at once", true, 0, 100, 100},
        {"spend more than was shown", true, 50, 100, 120},
        {"spend less than was shown", true, 50, 100, 30},
        {"without flight, in the same frame", false, 0, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new engine, then an empty store, then Build, in that order, so that no
        // coins or saved money carry over.
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        Build(c.fly, false, c.saved);
        ResourceHandler::AddResource(ResourceType::Money, c.granted, false);
        ASSERT_TRUE(ResourceHandler::TrySubtractResource(ResourceType::Money, c.spent, false));
        // Read before the first frame, because a spend changes the counter at once and a dip could
        // be over one frame later.
        int lowest = element->CurrentResourceCount();
        for (int frame = 0; frame < 120; ++frame) {
            Frames(1);
            lowest = std::min(lowest, element->CurrentResourceCount());
            // The text is checked apart from the count, since the player sees the text and it
            // could show a minus sign on its own.
            ASSERT_NE(element->ResourceCountText()->text().front(), '-') << "frame " << frame;
        }
        EXPECT_GE(lowest, 0);
        EXPECT_EQ(element->CurrentResourceCount(), ResourceHandler::GetResourceCount(ResourceType::Money));
        EXPECT_EQ(element->ResourceCountText()->text(), std::to_string(c.saved + c.granted - c.spent));
    }
}

// A kill paying the largest amount (a designer's _moneyForEnemyElimination of INT_MAX) on top of saved money:
// the bank stops at the largest amount, and so must the counter that shows it, with or without the flight.
TEST_F(ResourceViewTest, TheCounterStopsAtTheLargestAmountAsTheBankDoes) {
    for (const bool fly : {false, true}) {
        SCOPED_TRACE(fly ? "flying icons" : "no flight");
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        Build(fly, false, 100);
        // 100 + INT_MAX does not fit in an int, so the sum has to stop at the limit instead of
        // wrapping to a negative number. With flight, each icon carries at least INT_MAX / 15 =
        // 143165576, so the limit is only reached when the final icon lands.
        ResourceHandler::AddResource(ResourceType::Money, INT_MAX, false);
        Seconds(2.0);
        EXPECT_EQ(ResourceHandler::GetResourceCount(ResourceType::Money), INT_MAX);
        EXPECT_EQ(element->CurrentResourceCount(), INT_MAX);
        EXPECT_EQ(element->ResourceCountText()->text(), "2147483647");
        // Spending exactly the limit must leave 0; a counter that had kept the surplus 100 aside
        // would still show it here.
        ResourceHandler::TrySubtractResource(ResourceType::Money, INT_MAX, false);
        EXPECT_EQ(element->CurrentResourceCount(), 0);
    }
}

}  // namespace
}  // namespace horde::testing
