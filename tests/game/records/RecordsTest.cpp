/*
 * Loads the shipped settings records through the real content loader and checks both the values
 * they carry and the errors that broken ones give. The fixture copies the records, with the
 * templates and trail records they need, into a temporary folder and registers the content types;
 * a test then loads that folder into the fixture's database. The shipped records are checked as
 * they stand, while the bad-file test swaps one file at a time for a broken text and compares the
 * whole error line. The address test at the end calls a static check and needs no folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/content/EngineContent.h"
#include "game/SettingsRecordsContent.h"
#include "game/horde/HordeContent.h"
#include "game/horde/InfestedSettings.h"
#include "game/merge/MergeContent.h"
#include "game/opposition/BulletSettings.h"
#include "game/opposition/OppositionContent.h"
#include "game/services/PoliciesSettings.h"
#include "game/services/RateUsSettings.h"
#include "game/ui/DevPanelSettings.h"
#include "game/views/ViewsContent.h"

namespace horde::testing {
namespace {

namespace fs = std::filesystem;

// Each name serves twice: as the file name without .json when copying, and as the key a test looks
// the record up by. A new shipped record stays unseen by these tests, including their record
// counts, until it is listed here.
const char* const kShippedRecords[] = {
    "Infested_Weak", "Infested_Average", "Infested_Strong", "Infested_Super",
    "Bullet_Police", "Bullet_SWAT",      "Bullet_Military", "Bullet_Tutorial",
    "DevPanel",      "Policies",         "RateUs",
};

// The shipped settings files, copied into a content folder of their own (with the layer names of the shipped
// build.json) so that the load sees these records, the infested templates they name, and nothing else.
class RecordsTest : public ::testing::Test {
protected:
    RecordsTest() {
        // mkdtemp replaces the six X characters in place, which is why it gets the string's own
        // writable buffer. Afterwards the string holds the path of the new folder. The checks in
        // this constructor are EXPECT, because GoogleTest's ASSERT macros return from the function
        // and cannot be used in a constructor.
        std::string pattern = (fs::temp_directory_path() / "horde_records_XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a temporary folder";
        dir = pattern;
        fs::create_directories(fs::path(dir) / "settings");
        // The shipped layer names (templates use them) without the scene list.
        nlohmann::json build =
            nlohmann::json::parse(std::ifstream(fs::path(HORDE_DEFAULT_CONTENT_DIR) / "build.json"));
        // The scenes themselves are not copied, so the list that names them must go too.
        build.erase("scenes");
        // The unnamed stream closes at the end of the statement, so the text is on disk before any
        // load reads it.
        std::ofstream(fs::path(dir) / "build.json") << build.dump();
        // The infested and bullet records name their templates.
        fs::create_directories(fs::path(dir) / "templates");
        for (const char* folder : {"infested", "opposition"}) {
            // With an error code the copy reports a failure instead of throwing, so the message
            // below can name the folder.
            std::error_code copied;
            fs::copy(fs::path(HORDE_DEFAULT_CONTENT_DIR) / "templates" / folder,
                     fs::path(dir) / "templates" / folder, fs::copy_options::recursive, copied);
            EXPECT_FALSE(copied) << folder << " templates: " << copied.message();
        }
        const fs::path shipped = fs::path(HORDE_DEFAULT_CONTENT_DIR) / "settings";
        for (const char* name : kShippedRecords) {
            // A fresh error code for each file keeps one failed copy from being blamed on the next
            // file.
            std::error_code ec;
            fs::copy_file(shipped / (std::string(name) + ".json"),
                          fs::path(dir) / "settings" / (std::string(name) + ".json"), ec);
            EXPECT_FALSE(ec) << name << ": " << ec.message();
        }
        // The bullet records name their trail records.
        for (const char* kind : {"Police", "SWAT", "Military", "Tutorial"}) {
            std::error_code ec;
            // Built from the same kind names as the bullet records, so a new bullet kind needs an
            // entry here as well as in the list of shipped records.
            const std::string trail = std::string("BulletTrail_") + kind + ".json";
            fs::copy_file(shipped / trail, fs::path(dir) / "settings" / trail, ec);
            EXPECT_FALSE(ec) << trail << ": " << ec.message();
        }
        // Registration has to come before a test calls Load, since the loader is handed this
        // registry to make sense of the types that the copied files name.
        RegisterEngineContent(registry);
        RegisterHordeContent(registry);
        RegisterMergeContent(registry);
        RegisterViewsContent(registry);
        RegisterOppositionContent(registry);
        RegisterSettingsRecords(registry);
    }
    ~RecordsTest() override {
        // The error code overload keeps a failed clean-up from throwing out of the destructor,
        // which would end the whole test program. A folder that cannot be removed is simply left
        // behind.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void Write(const std::string& name, const std::string& text) {
        // Replaces whatever the file held. Binary mode writes the bytes exactly as given, with no
        // translation of line ends.
        std::ofstream(fs::path(dir) / "settings" / (name + ".json"), std::ios::binary) << text;
    }
    // An empty result means success. Repeated calls within one test load into the same database.
    std::optional<ContentError> Load() { return ContentLoader::LoadAll(dir, db, registry); }
    bool LoadOk() {
        std::optional<ContentError> error = Load();
        // GoogleTest evaluates the streamed message only when the check fails, so the error is
        // read only when there is one.
        EXPECT_FALSE(error.has_value()) << error->Line();
        return !error;
    }
    // The line an error in settings/<name>.json reads as.
    std::string In(const std::string& name, const std::string& rest) const {
        // The expected path is brought to one spelling, without redundant parts and with forward
        // slashes, because the tests compare the full error line character by character.
        return (fs::path(dir) / "settings" / (name + ".json")).lexically_normal().generic_string() + ": " +
               rest;
    }

    std::string dir;
    ContentRegistry registry;
    ContentDatabase db;
};

TEST_F(RecordsTest, EachInfestedTypeHasOneRecordOfItsOwnTypeAndMergingGivesAStrongerOne) {
    ASSERT_TRUE(LoadOk());
    // The order matters: the loop compares each record with the one before it, so the types must
    // run from weakest to strongest.
    const std::pair<const char*, InfestedType> byType[] = {{"Infested_Weak", InfestedType::Weak},
                                                           {"Infested_Average", InfestedType::Average},
                                                           {"Infested_Strong", InfestedType::Strong},
                                                           {"Infested_Super", InfestedType::Super}};
    std::shared_ptr<const InfestedSettings> weaker;
    for (const auto& [name, type] : byType) {
        SCOPED_TRACE(name);
        std::shared_ptr<const InfestedSettings> settings = db.Record<InfestedSettings>(name);
        ASSERT_NE(settings, nullptr);
        // The pool keys its stacks by Type: a copied file left with its source's type would shadow that pool.
        EXPECT_EQ(settings->Type, type);
        // The first record has nothing to be compared with. After that both values must rise
        // strictly; equal hit points or equal damage fail the test.
        if (weaker) {
            EXPECT_GT(settings->HitPoints, weaker->HitPoints);
            EXPECT_GT(settings->Damage, weaker->Damage);
        }
        weaker = settings;
    }
    // Catches a surplus record, which the lookups by name above would not notice.
    EXPECT_EQ(db.Records<InfestedSettings>().size(), 4u) << "one record per infested type";
}

TEST_F(RecordsTest, EachBulletKindHasOneRecordOfItsOwnKind) {
    ASSERT_TRUE(LoadOk());
    const std::pair<const char*, BulletType> byType[] = {{"Bullet_Police", BulletType::Police},
                                                         {"Bullet_SWAT", BulletType::SWAT},
                                                         {"Bullet_Military", BulletType::Military},
                                                         {"Bullet_Tutorial", BulletType::Tutorial}};
    for (const auto& [name, type] : byType) {
        SCOPED_TRACE(name);
        std::shared_ptr<const BulletSettings> settings = db.Record<BulletSettings>(name);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->Type, type);
        // A size of zero passes the lookup and the type check above, so it needs a check of its
        // own.
        EXPECT_GT(settings->AmountInPool, 0) << "a gun's first shot should not have to make its bullet";
    }
    EXPECT_EQ(db.Records<BulletSettings>().size(), 4u) << "one record per bullet kind";
}

TEST_F(RecordsTest, BuildSwitchesShipWithTheDocumentedDefaults) {
    ASSERT_TRUE(LoadOk());
    std::shared_ptr<const DevPanelSettings> devPanel = db.Record<DevPanelSettings>("DevPanel");
    std::shared_ptr<const PoliciesSettings> policies = db.Record<PoliciesSettings>("Policies");
    std::shared_ptr<const RateUsSettings> rateUs = db.Record<RateUsSettings>("RateUs");
    // These stop the test on a missing record, since the checks below read through the pointers.
    ASSERT_NE(devPanel, nullptr);
    ASSERT_NE(policies, nullptr);
    ASSERT_NE(rateUs, nullptr);

    EXPECT_FALSE(devPanel->DevPanel) << "a shipped build carries no developer panel";
    EXPECT_TRUE(policies->Policies);
    EXPECT_TRUE(policies->android) << "off, the policy pop-up could never be shown";
    EXPECT_TRUE(policies->iOS);
    // Catches one address pasted into both fields, which a check of each address alone would
    // accept.
    EXPECT_NE(policies->privacyPolicyURL, policies->termsOfServictyURL);
    EXPECT_TRUE(rateUs->RateUs);
    EXPECT_EQ(rateUs->numberOfSessionsToShow, 3) << "the pop-up is offered after every third win";
}

// One broken settings file and the error it must give. The name has to be one of the copied
// records, because the test moves that file aside first. The text replaces the whole file, so
// anything not under test should be valid, or the loader may report something else.
struct BadFile {
    const char* what;
    const char* name;
    const char* text;
    const char* error;  // what follows "<file>: "
};

// Errors that begin with a slash point at a field whose own value is refused. Those that begin
// with "expected" concern the record as a whole: a left-out HitPoints, for example, is reported as
// 0. The terms page case needs the longer raw string delimiter because its text contains a closing
// bracket followed by a quote, which would end a plain raw string early. In the store address, \n
// reaches the JSON parser as an escape and becomes a real line break, which the error line shows
// as a question mark.
const BadFile kBadFiles[] = {
    {"negative hit points", "Infested_Weak",
     R"({"type": "InfestedSettings", "Type": "Weak", "AttackRadius": 3, "Damage": 1, "HitPoints": -5, "Speed": 5})",
     "/HitPoints: expected an integer >= 1, got -5"},
    {"hit points left out", "Infested_Weak",
     R"({"type": "InfestedSettings", "Type": "Weak", "AttackRadius": 3, "Damage": 1, "Speed": 5})",
     "expected HitPoints >= 1, got 0"},
    {"a fractional speed where designers set whole numbers", "Infested_Strong",
     R"({"type": "InfestedSettings", "Type": "Strong", "AttackRadius": 3, "Damage": 1, "HitPoints": 2, "Speed": 2.5})",
     "/Speed: expected an integer >= 1, got 2.5"},
    {"a zero sensor radius", "Infested_Super",
     R"({"type": "InfestedSettings", "Type": "Super", "AttackRadius": 0, "Damage": 1, "HitPoints": 2, "Speed": 5})",
     "/AttackRadius: expected a number > 0, got 0"},
    {"an unknown infested type", "Infested_Super",
     R"({"type": "InfestedSettings", "Type": "Mega", "AttackRadius": 3, "Damage": 1, "HitPoints": 2, "Speed": 5})",
     "/Type: expected one of Weak, Average, Strong, Super (values of InfestedType), got \"Mega\""},
    {"a negative pool size", "Infested_Average",
     R"({"type": "InfestedSettings", "Type": "Average", "AttackRadius": 3, "Damage": 1, "HitPoints": 2,
         "Speed": 5, "CountInPool": -1})",
     "/CountInPool: expected an integer from 0 to 100, got -1"},
    {"a bullet that does not move", "Bullet_SWAT",
     R"({"type": "BulletSettings", "Type": "SWAT", "Cooldown": 1, "Speed": 0, "FlyTime": 1})",
     "/Speed: expected a number > 0, got 0"},
    {"a bullet whose flight time is left out", "Bullet_Police",
     R"({"type": "BulletSettings", "Type": "Police", "Cooldown": 1, "Speed": 20})",
     "expected FlyTime > 0, got 0"},
    {"a negative bullet damage", "Bullet_Military",
     R"({"type": "BulletSettings", "Type": "Military", "Damage": -1, "Cooldown": 1, "Speed": 20, "FlyTime": 1})",
     "/Damage: expected an integer >= 0, got -1"},
    {"an empty privacy address", "Policies",
     R"({"type": "PoliciesSettings", "privacyPolicyURL": "", "termsOfServictyURL": "https://example.com/t"})",
     "expected privacyPolicyURL to be an http:// or https:// address, got \"\""},
    {"a script where the terms page belongs", "Policies",
     R"json({"type": "PoliciesSettings", "privacyPolicyURL": "https://example.com/p",
         "termsOfServictyURL": "javascript:alert(1)"})json",
     "expected termsOfServictyURL to be an http:// or https:// address, got \"javascript:alert(1)\""},
    {"a line break inside the store address is shown on the same line", "RateUs",
     R"({"type": "RateUsSettings", "storePageURL": "https://example.com/app\nid"})",
     "expected storePageURL to be an http:// or https:// address, got \"https://example.com/app?id\""},
    {"a rate-us threshold of zero", "RateUs",
     R"({"type": "RateUsSettings", "numberOfSessionsToShow": 0, "storePageURL": "https://example.com/app"})",
     "/numberOfSessionsToShow: expected an integer >= 1, got 0"},
    {"a misspelt field", "DevPanel", R"({"type": "DevPanelSettings", "Devpanel": true})",
     "/Devpanel: unknown field of DevPanelSettings (its fields: DevPanel)"},
};

TEST_F(RecordsTest, ABadFileIsRefusedWithItsFileAndPointer) {
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.what);
        const fs::path file = fs::path(dir) / "settings" / (std::string(bad.name) + ".json");
        // The good file stays in the same folder, but under a name that no longer ends in .json.
        const fs::path kept = file.string() + ".kept";
        // This overload throws if the file is missing, so a mistyped record name in the table
        // shows up at once.
        fs::rename(file, kept);
        Write(bad.name, bad.text);
        std::optional<ContentError> error = Load();
        // Stops at the first bad file that loads without an error, because the next line reads the
        // error. The remaining cases are then not run.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->Line(), In(bad.name, bad.error));
        // Infested_Weak is looked up whichever file is broken. When the bad file is Bullet_SWAT,
        // for example, the infested record is valid on disk and still must not be in the database.
        EXPECT_EQ(db.Record<InfestedSettings>("Infested_Weak"), nullptr) << "a failed load keeps nothing";
        // Putting the good file back keeps the cases apart: each load sees exactly one broken
        // file, so the error can only come from the case being tried.
        fs::remove(file);
        fs::rename(kept, file);
    }
}

TEST(PoliciesSettingsAddress, OnlyAbsoluteWebAddressesMadeOfAddressCharactersPass) {
    // The refused addresses fail for different reasons: no scheme, no host after the slashes, a
    // missing colon, a scheme other than http or https, or a character that may not stand in an
    // address. A space passes only when written as %20. The last entry holds the two UTF-8 bytes
    // of an accented letter, so bytes outside ASCII are refused as well.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/privacy-policy", true},
        {"http://example.com", true},
        {"https://play.example.com/store/apps/details?id=com.example.horde&hl=en#top", true},
        {"https://example.com/a%20b", true},
        {"", false},
        {"example.com/privacy", false},
        {"https://", false},
        {"https:///privacy", false},
        {"HTTPS//example.com", false},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.com/a b", false},
        {"https://example.com/\"onclick", false},
        {"https://example.com/<script>", false},
        {"https://example.com/caf\xc3\xa9", false},
    };
    for (const auto& [address, valid] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(PoliciesSettings::IsWebAddress(address), valid);
    }
}

}  // namespace
}  // namespace horde::testing
