/*
 * Checks how saved player values pass between typed wrappers and the preference store. Statistics
 * and Settings go to the store on each access, while the savable value objects load on their first
 * read, then work on their own copy and write it back only on Save. Each test installs its own
 * in-memory store behind the global PlayerPrefs, so the wrappers and the raw store checks see the
 * same entries. Flush counts tell the writes that are flushed at once from those that are not.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/common/DataValueSavable.h"
#include "game/common/Settings.h"
#include "game/common/Statistics.h"

namespace horde {
namespace {

// A fresh in-memory store per test; `store` is kept to look at raw entries and flush counts.
class SavedValuesTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the move, since PlayerPrefs owns the store afterwards. It
    // stays usable only while PlayerPrefs holds that same object, so a test that calls Use again
    // must not go on reading through it.
    SavedValuesTest() {
        auto fresh = std::make_unique<MemoryPrefsStore>();
        store = fresh.get();
        PlayerPrefs::Use(std::move(fresh));
    }
    MemoryPrefsStore* store;
};

TEST_F(SavedValuesTest, FreshInstallReadsTheDefaultsAndWritesNothing) {
    // The two fallbacks differ: with no entry the player level starts at 1 and the level index at
    // 0.
    EXPECT_EQ(Statistics::PlayerLevel(), 1);
    EXPECT_EQ(Statistics::CurrentLevelIndex(), 0);
    EXPECT_FALSE(Statistics::AllLevelsCompleted());
    EXPECT_TRUE(Settings::VibrationEnabled());

    BoolDataValueSavable flag("TutorialState");
    IntDataValueSavable money("Money");
    FloatDataValueSavable lastTry("lastTry_Level_1");
    StringDataValueSavable text("Name");
    EXPECT_FALSE(flag.Value());
    EXPECT_EQ(money.Value(), 0);
    EXPECT_EQ(lastTry.Value(), 0.0f);
    EXPECT_EQ(text.Value(), "");

    // Eight values have been read by now. If a read wrote its default back, the size would no
    // longer be 0.
    EXPECT_EQ(store->Size(), 0u);
    EXPECT_EQ(store->FlushCount(), 0);
}

TEST_F(SavedValuesTest, StatisticsSettersWriteTheirKeyAndFlushOnce) {
    Statistics::SetPlayerLevel(7);
    EXPECT_EQ(store->GetInt("Level"), 7);
    // The count runs on through the whole test, so the four setter calls must take it from 1 to 4
    // in steps of exactly one.
    EXPECT_EQ(store->FlushCount(), 1);

    Statistics::SetCurrentLevelIndex(4);
    EXPECT_EQ(store->GetInt("CurrentLevelNumber"), 4);
    EXPECT_EQ(store->FlushCount(), 2);

    Statistics::SetAllLevelsCompleted(true);
    EXPECT_EQ(store->GetInt("AllLevelsCompleted"), 1);
    EXPECT_EQ(store->FlushCount(), 3);
    Statistics::SetAllLevelsCompleted(false);
    EXPECT_EQ(store->GetInt("AllLevelsCompleted"), 0);
    EXPECT_EQ(store->FlushCount(), 4);

    EXPECT_EQ(Statistics::PlayerLevel(), 7);
    EXPECT_EQ(Statistics::CurrentLevelIndex(), 4);
    EXPECT_FALSE(Statistics::AllLevelsCompleted());
}

TEST_F(SavedValuesTest, StatisticsReadTheStoreOnEveryAccess) {
    // This first read matters: an accessor that cached its result would still answer 1 after 12 is
    // written below.
    EXPECT_EQ(Statistics::PlayerLevel(), 1);
    // Developer tools write the store directly; the next read must see it.
    PlayerPrefs::SetInt("Level", 12);
    PlayerPrefs::SetInt("CurrentLevelNumber", 3);
    PlayerPrefs::SetInt("AllLevelsCompleted", 1);
    PlayerPrefs::SetInt("Vibration", 0);
    EXPECT_EQ(Statistics::PlayerLevel(), 12);
    EXPECT_EQ(Statistics::CurrentLevelIndex(), 3);
    EXPECT_TRUE(Statistics::AllLevelsCompleted());
    EXPECT_FALSE(Settings::VibrationEnabled());
}

TEST_F(SavedValuesTest, VibrationToggleWritesWithoutFlushingUntilTheNextStatisticsWrite) {
    EXPECT_STREQ(Settings::Vibration, "Vibration");
    Settings::SetVibrationEnabled(false);
    EXPECT_EQ(store->GetInt("Vibration"), 0);
    EXPECT_FALSE(Settings::VibrationEnabled());
    Settings::SetVibrationEnabled(true);
    EXPECT_EQ(store->GetInt("Vibration"), 1);
    EXPECT_TRUE(Settings::VibrationEnabled());
    // Both toggles reached the store, as the reads above show, yet neither caused a flush. The
    // statistics setter below accounts for the single one.
    EXPECT_EQ(store->FlushCount(), 0);

    Statistics::SetPlayerLevel(2);
    EXPECT_EQ(store->FlushCount(), 1);
}

TEST_F(SavedValuesTest, StoredBooleanIntegersOtherThanOneReadAsFalse) {
    for (int stored : {2, -1, 0, 1}) {
        SCOPED_TRACE(stored);
        // A plain C++ conversion from int to bool would turn 2 and -1 into true. Here the stored
        // integer must equal 1, so both read as false.
        const bool expected = stored == 1;
        PlayerPrefs::SetInt("AllLevelsCompleted", stored);
        PlayerPrefs::SetInt("Vibration", stored);
        PlayerPrefs::SetInt("DataValue TutorialState", stored);
        // A new object is needed on each pass: a value loads only once, so one shared flag would
        // keep the answer of the first pass.
        BoolDataValueSavable flag("TutorialState");
        EXPECT_EQ(Statistics::AllLevelsCompleted(), expected);
        EXPECT_EQ(Settings::VibrationEnabled(), expected);
        EXPECT_EQ(flag.Value(), expected);
    }
}

TEST_F(SavedValuesTest, EachKindSavesUnderThePrefixedKeyWithoutFlushing) {
    IntDataValueSavable money("Money");
    // The value is assigned and saved with no read in between. Calling Value() at this point would
    // load from the empty store and replace 250 with 0 before the save.
    money.SetValue(250);
    money.Save();
    EXPECT_EQ(store->GetInt("DataValue Money"), 250);

    FloatDataValueSavable lastTry("lastTry_Level_2");
    lastTry.SetValue(0.457f);
    lastTry.Save();
    // Exact comparison of floats is fine here, because the same number is stored and fetched with
    // no arithmetic on the way.
    EXPECT_EQ(store->GetFloat("DataValue lastTry_Level_2"), 0.457f);

    StringDataValueSavable text("Greeting");
    // Both kinds of quote must come back unchanged, with no escaping left in the stored text.
    text.SetValue("it's \"here\"");
    text.Save();
    EXPECT_EQ(store->GetString("DataValue Greeting"), "it's \"here\"");

    BoolDataValueSavable flag("TutorialState");
    flag.SetValue(true);
    flag.Save();
    EXPECT_EQ(store->GetInt("DataValue TutorialState"), 1);
    // Saving false has to overwrite the 1 saved just before, under the same key, so the flag still
    // counts as one entry below.
    flag.SetValue(false);
    flag.Save();
    EXPECT_EQ(store->GetInt("DataValue TutorialState"), 0);

    // Exactly these four keys: one space after "DataValue", nothing else written.
    EXPECT_EQ(store->Size(), 4u);
    EXPECT_FALSE(store->HasKey("DataValueMoney"));
    EXPECT_FALSE(store->HasKey("Money"));
    EXPECT_EQ(store->FlushCount(), 0);
}

TEST_F(SavedValuesTest, ConstructionNeitherReadsNorWritesTheFirstReadLoads) {
    IntDataValueSavable money("Money");
    // Stored after construction: a constructor that read the store would miss it.
    PlayerPrefs::SetInt("DataValue Money", 40);
    EXPECT_EQ(money.Value(), 40);
}

TEST_F(SavedValuesTest, ValueLoadsOnlyOnceLaterStoreChangesAreNotSeen) {
    PlayerPrefs::SetInt("DataValue Money", 10);
    IntDataValueSavable money("Money");
    EXPECT_EQ(money.Value(), 10);
    PlayerPrefs::SetInt("DataValue Money", 99);
    // The 99 went past the object straight into the store. The copy loaded as 10 stays in use, and
    // only an object that has not loaded yet would pick up 99.
    EXPECT_EQ(money.Value(), 10);
}

TEST_F(SavedValuesTest, AssignmentBeforeTheFirstReadIsReplacedByTheStoredValue) {
    PlayerPrefs::SetInt("DataValue Money", 10);
    IntDataValueSavable money("Money");
    // Assigning does not mark the value as loaded, so the read below still goes to the store and
    // overwrites 500 with 10. Code that wants to assign and then read must read once first.
    money.SetValue(500);
    EXPECT_EQ(money.Value(), 10);

    // With nothing stored, the first read replaces the assignment with the default.
    FloatDataValueSavable lastTry("lastTry_Level_3");
    lastTry.SetValue(0.8f);
    EXPECT_EQ(lastTry.Value(), 0.0f);

    // Once loaded, assignments stick.
    money.SetValue(500);
    EXPECT_EQ(money.Value(), 500);
}

TEST_F(SavedValuesTest, OnChangeValueFollowsEveryAssignmentAndNeverTheLoad) {
    PlayerPrefs::SetInt("DataValue Money", 10);
    IntDataValueSavable money("Money");
    std::vector<int> seen;
    auto id = money.OnChangeValue.Subscribe([&](int v) { seen.push_back(v); });

    // The load moves the value from its initial 0 to 10 without telling subscribers, so a listener
    // that needs the starting value has to read it itself.
    EXPECT_EQ(money.Value(), 10);
    EXPECT_TRUE(seen.empty());
    money.SetValue(20);
    money.SetValue(20);  // the same value again still raises
    money.SetValue(5);
    EXPECT_EQ(seen, (std::vector<int>{20, 20, 5}));

    money.OnChangeValue.Unsubscribe(id);
    money.SetValue(6);
    // The list stays at three entries while the value moves on to 6: removing the handler stops
    // the notice, not the assignment.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(money.Value(), 6);
}

TEST_F(SavedValuesTest, HasSavingReportsTheStoreKeyExceptForBooleans) {
    BoolDataValueSavable flag("TutorialState");
    IntDataValueSavable count("BuyButtonPressedCount");
    FloatDataValueSavable lastTry("lastTry_Level_1");
    StringDataValueSavable text("Name");
    EXPECT_FALSE(flag.HasSaving());
    EXPECT_FALSE(count.HasSaving());
    EXPECT_FALSE(lastTry.HasSaving());
    EXPECT_FALSE(text.HasSaving());

    // Assigning is not saving.
    count.SetValue(3);
    EXPECT_FALSE(count.HasSaving());

    flag.SetValue(true);
    flag.Save();
    count.Save();
    // Neither this value nor the text was assigned, but saving a default still creates the key.
    // HasSaving therefore tells whether an entry exists, not whether the value differs from its
    // default.
    lastTry.Save();
    text.Save();
    EXPECT_TRUE(store->HasKey("DataValue TutorialState"));
    // The entry is in the store, as the line above proves, and the boolean kind still answers
    // false. Its HasSaving cannot be used to tell a saved false from no saving at all.
    EXPECT_FALSE(flag.HasSaving());
    EXPECT_TRUE(count.HasSaving());
    EXPECT_TRUE(lastTry.HasSaving());
    EXPECT_TRUE(text.HasSaving());
}

TEST_F(SavedValuesTest, GenericBaseOnlyMarksItselfLoaded) {
    PlayerPrefs::SetInt("DataValue Plain", 77);
    DataValueSavable<int> plain("Plain");
    EXPECT_EQ(plain.SaveKey, "Plain");
    // The first read yields the default 0 although 77 is stored, and it marks the object as
    // loaded, so the 3 assigned below is kept. Save leaves the 77 alone as well: reaching the
    // store is up to the derived kinds.
    EXPECT_EQ(plain.Value(), 0);
    EXPECT_FALSE(plain.HasSaving());
    plain.SetValue(3);
    plain.Save();
    EXPECT_EQ(store->GetInt("DataValue Plain"), 77);
    EXPECT_EQ(plain.Value(), 3);
}

TEST_F(SavedValuesTest, ANewValueForTheSameKeyReadsWhatThePreviousOneSaved) {
    // The level's best-try marker is created anew at every level start.
    {
        FloatDataValueSavable lost("lastTry_Level_1");
        EXPECT_EQ(lost.Value(), 0.0f);
        lost.SetValue(0.62f);
        lost.Save();
    }
    FloatDataValueSavable restarted("lastTry_Level_1");
    // The earlier object is gone, so only the store can carry the value over. HasSaving is asked
    // before the first read, which shows that it does not depend on the value being loaded.
    EXPECT_TRUE(restarted.HasSaving());
    EXPECT_EQ(restarted.Value(), 0.62f);
}

}  // namespace
}  // namespace horde
