/*
 * Pins down how ResourceHandler changes, stores and announces resource amounts. Each test starts
 * with a new in-memory preferences store and with listeners that write the events into one ordered
 * list, so one comparison checks which events fired, with what numbers and in what order. Saved()
 * reads the store directly, past the handler, which separates an amount held in memory from one
 * that was written. Tests that need a starting amount put it there first and then clear the list,
 * so that only the call under test is compared.
 */
#include "game/common/ResourceHandler.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ui/ResourceData.h"
#include "game/ui/ResourceView.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

using Enums::ResourceType;

// Records every event of the store as "<event> <type> <int>".
class ResourceHandlerTest : public EngineFixture {
protected:
    // The base fixture is constructed before this body runs, so the store and the subscriptions
    // are put in place after its setup. The store must be replaced before the first handler call,
    // because an amount is read from it on first use.
    ResourceHandlerTest() {
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        // The inner lambda keeps `name` as a bare pointer after record() has returned. That holds
        // because the callers pass string literals, which live as long as the program.
        auto record = [this](const char* name) {
            return [this, name](ResourceType type, int value) {
                events.push_back(std::string(name) + " " + Enums::ToString(type) + " " +
                                 std::to_string(value));
            };
        };
        ResourceHandler::OnValueSet.Subscribe(record("set"));
        ResourceHandler::OnValueAdded.Subscribe(record("added"));
        ResourceHandler::OnValueSubtracted.Subscribe(record("subtracted"));
        ResourceHandler::OnValueChanged.Subscribe(record("changed"));
    }

    // The default of -1 tells a key that was never written from a saved 0, which the subtract and
    // reset tests expect.
    static int Saved(const char* key) { return PlayerPrefs::GetInt(std::string("DataValue ") + key, -1); }

    std::vector<std::string> events;
};

TEST_F(ResourceHandlerTest, AddingRaisesAddedThenChangedAndSavesOnlyWhenAsked) {
    EXPECT_TRUE(ResourceHandler::AddResource(ResourceType::Money, 40, false));
    EXPECT_EQ(Saved("Money"), -1);  // in memory only
    // "added" carries the amount passed in and "changed" the new total, so 2 on top of 40 gives 2
    // and 42. The save writes the total of 42, including the 40 that was not saved before.
    EXPECT_TRUE(ResourceHandler::AddResource(ResourceType::Money, 2, true));
    EXPECT_EQ(events, (std::vector<std::string>{"added Money 40", "changed Money 40", "added Money 2",
                                                "changed Money 42"}));
    EXPECT_EQ(Saved("Money"), 42);
    EXPECT_EQ(ResourceHandler::GetResourceCount(ResourceType::Money), 42);
}

TEST_F(ResourceHandlerTest, SubtractingTheWholeAmountSucceedsAndOneMoreIsRefusedSilently) {
    ResourceHandler::AddResource(ResourceType::Money, 100, false);
    events.clear();
    // With 100 held, 101 is the smallest amount to be refused and 100 the largest to be accepted.
    // The refused call asks for a save too, so the -1 below shows that a refusal writes nothing.
    EXPECT_FALSE(ResourceHandler::TrySubtractResource(ResourceType::Money, 101, true));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Saved("Money"), -1);
    EXPECT_EQ(ResourceHandler::GetResourceCount(ResourceType::Money), 100);

    EXPECT_TRUE(ResourceHandler::TrySubtractResource(ResourceType::Money, 100, true));
    EXPECT_EQ(events, (std::vector<std::string>{"subtracted Money 100", "changed Money 0"}));
    EXPECT_EQ(Saved("Money"), 0);
}

TEST_F(ResourceHandlerTest, NegativeAmountsAreRefusedWithTheirMessagesAndChangeNothing) {
    ResourceHandler::AddResource(ResourceType::Money, 10, false);
    events.clear();
    LogCapture log;
    // Both calls ask for a save, so the missing key at the end proves that they stop before
    // writing as well as before changing the amount.
    EXPECT_FALSE(ResourceHandler::AddResource(ResourceType::Money, -1, true));
    EXPECT_FALSE(ResourceHandler::TrySubtractResource(ResourceType::Money, -1, true));
    EXPECT_TRUE(log.Contains("ArgumentOutOfRange_BadAddedValue"));
    EXPECT_TRUE(log.Contains("ArgumentOutOfRange_BadSubtractedValue"));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(ResourceHandler::GetResourceCount(ResourceType::Money), 10);
    EXPECT_EQ(Saved("Money"), -1);
}

TEST_F(ResourceHandlerTest, AnAmountIsReadFromTheStoreOnFirstUseAndKindsAreKeptApart) {
    // Written straight to the store before the handler has touched Money, so the 70 can only come
    // from the first read. Resource2 has no key and counts as 0.
    PlayerPrefs::SetInt("DataValue Money", 70);
    EXPECT_EQ(ResourceHandler::GetResourceCount(ResourceType::Money), 70);
    EXPECT_EQ(ResourceHandler::GetResourceCount(ResourceType::Resource2), 0);
    ResourceHandler::AddResource(ResourceType::Resource2, 5, true);
    EXPECT_EQ(Saved("Resource2"), 5);
    EXPECT_EQ(ResourceHandler::GetResourceCount(ResourceType::Money), 70);
}

TEST_F(ResourceHandlerTest, SaveDataWritesWhatWasAddedWithoutSaving) {
    ResourceHandler::AddResource(ResourceType::Money, 30, false);
    ResourceHandler::SaveData(ResourceType::Resource3);  // never touched: nothing to save
    EXPECT_EQ(Saved("Resource3"), -1);
    // Saving one kind leaves the others pending: the 30 reaches the store only with the SaveData()
    // call that names no kind.
    EXPECT_EQ(Saved("Money"), -1);
    ResourceHandler::SaveData();
    EXPECT_EQ(Saved("Money"), 30);
}

// A sum past the largest int would wrap to a negative amount; it stops at the largest int instead.
TEST_F(ResourceHandlerTest, AnAdditionPastTheLargestIntStopsThere) {
    // Five below the limit plus 10 would overshoot by 5.
    ResourceHandler::AddResource(ResourceType::Money, INT_MAX - 5, false);
    ResourceHandler::AddResource(ResourceType::Money, 10, false);
    EXPECT_EQ(ResourceHandler::GetResourceCount(ResourceType::Money), INT_MAX);
}

TEST_F(ResourceHandlerTest, LoadAndResetWalkTheKindsOfTheMoneyView) {
    PlayerPrefs::SetInt("DataValue Money", 12);
    PlayerPrefs::SetInt("DataValue Resource3", 4);
    ResourceHandler::LoadAllData();  // no view: no kinds
    EXPECT_TRUE(events.empty());

    auto money = std::make_shared<ResourceData>();
    money->Set(ResourceType::Money, "coin");
    auto third = std::make_shared<ResourceData>();
    third->Set(ResourceType::Resource3, "gem");
    engine->world().BeginBatch();
    auto* view = Make("MoneyView")->AddComponent<ResourceView>();
    // The parts are handed over before the batch ends, so the view has its kinds by then.
    // Resource3 is listed before Money, and the events expected below follow that order.
    view->SetParts(nullptr, nullptr, nullptr, nullptr, {third, money});
    engine->world().EndBatch();
    // Drops whatever was raised while the view was being set up.
    events.clear();

    ResourceHandler::LoadAllData();
    EXPECT_EQ(events, (std::vector<std::string>{"set Resource3 4", "set Money 12"}));
    events.clear();
    // A reset shows up as a subtraction of the whole amount, 4 and then 12, and not as a "set"
    // event. It also saves: the keys hold 0 afterwards instead of being absent.
    ResourceHandler::ResetAllData();
    EXPECT_EQ(events, (std::vector<std::string>{"subtracted Resource3 4", "changed Resource3 0",
                                                "subtracted Money 12", "changed Money 0"}));
    EXPECT_EQ(Saved("Money"), 0);
    EXPECT_EQ(Saved("Resource3"), 0);
}

}  // namespace
}  // namespace horde::testing
