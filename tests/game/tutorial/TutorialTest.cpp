/*
 * Checks how the saved tutorial state is read: exactly 1 counts as done, while a missing entry or
 * another number counts as not done.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/tutorial/Tutorial.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

class TutorialTest : public testing::EngineFixture {
protected:
    TutorialTest() { PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>()); }
};

TEST_F(TutorialTest, SavedStateReadsDoneOnlyForTheStoredOne) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        bool done;
    };
    const Case cases[] = {{"fresh store", std::nullopt, false},
                          {"saved done", 1, true},
                          {"saved not done", 0, false},
                          {"damaged value 5", 5, false},
                          {"negative", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the value of the case before, so that an entry without a stored number really
        // tests a missing key and the result does not depend on the order of the cases.
        PlayerPrefs::DeleteAll();
        if (c.stored) PlayerPrefs::SetInt("DataValue TutorialState", *c.stored);
        EXPECT_EQ(Tutorial::IsDoneSaved(), c.done);
    }
}

}  // namespace
}  // namespace horde
