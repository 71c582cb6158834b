#include "game/ContentChecks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "game/ContentTypes.h"
#include "tests/support/LogCapture.h"

namespace horde {
namespace {

namespace fs = std::filesystem;

// A copy of the shipped content, changed one file at a time: what the loader accepts but the game could not
// play must be refused when the content loads, not when the run gets there.
class ContentChecksTest : public ::testing::Test {
protected:
    ContentChecksTest() {
        dir = fs::temp_directory_path() / ("horde-checks-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::copy(HORDE_DEFAULT_CONTENT_DIR, dir, fs::copy_options::recursive);
        RegisterAllContentTypes(ContentRegistry::Instance());
    }
    ~ContentChecksTest() override { fs::remove_all(dir); }

    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(dir / relative) << text;
    }
    std::string Check() {
        ContentDatabase content;
        if (auto error = ContentLoader::LoadAll(dir.string(), content)) return "load: " + error->Line();
        auto error = CheckGameContent(content, dir.string());
        return error ? error->Line() : "";
    }

    fs::path dir;
};

TEST_F(ContentChecksTest, TheShippedContentPasses) {
    EXPECT_EQ(Check(), "");
}

TEST_F(ContentChecksTest, ALevelTemplateWithoutItsLevelComponentIsRefused) {
    Write("levels/Level_3.json", R"({"name": "Level_3", "children": [{"name": "Ground"}]})");
    EXPECT_EQ(Check(), (dir / "settings/PrefabsContainer.json").string() +
                           ": /levels/2: expected a level template with a Level component on its root, got "
                           "\"Level_3\"");
}

TEST_F(ContentChecksTest, ABuildListWithoutTheGameSceneIsRefused) {
    std::ifstream in(dir / "build.json");
    std::string build((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t from = build.find("\"scenes\": ["), to = build.find(']', from);
    ASSERT_NE(to, std::string::npos);
    build.replace(from, to + 1 - from, R"("scenes": ["scenes/loader.json"])");
    Write("build.json", build);
    EXPECT_EQ(Check(),
              (dir / "build.json").string() +
                  ": /scenes: expected the game scene at build index 1 (after the loader scene), got a "
                  "list of 1");
}

// The shipped list goes on with the level scenes: without the game scene the first level would take its
// place.
TEST_F(ContentChecksTest, ALevelSceneInTheGameScenesPlaceIsRefused) {
    std::ifstream in(dir / "build.json");
    std::string build((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string game = ", \"scenes/game.json\"";
    ASSERT_NE(build.find(game), std::string::npos);
    build.replace(build.find(game), game.size(), "");
    Write("build.json", build);
    EXPECT_EQ(Check(),
              (dir / "build.json").string() +
                  ": /scenes/1: expected the game scene at build index 1 (after the loader scene), got "
                  "the level scene \"scenes/levels/Level_1.json\"");
}

// The full set of types goes into every registry once: a second call adds nothing (and logs nothing), and a
// registry made where a destroyed one lived still gets all of them.
TEST(ContentTypes, EveryRegistryGetsTheFullSetOnce) {
    alignas(ContentRegistry) unsigned char storage[sizeof(ContentRegistry)];
    auto* first = new (storage) ContentRegistry();
    RegisterAllContentTypes(*first);
    const size_t components = first->components().size();
    const size_t records = first->records().size();
    {
        testing::LogCapture log;
        RegisterAllContentTypes(*first);
        EXPECT_EQ(log.lines().size(), 0u) << log.lines().front();
    }
    EXPECT_EQ(first->components().size(), components);
    first->~ContentRegistry();

    auto* second = new (storage) ContentRegistry();
    RegisterAllContentTypes(*second);
    EXPECT_EQ(second->components().size(), components);
    EXPECT_EQ(second->records().size(), records);
    EXPECT_NE(second->FindComponent("Infested"), nullptr);
    second->~ContentRegistry();
}

// An event's sound or the music named by a record that is not there, or is of another kind, would play
// nothing without a word.
TEST_F(ContentChecksTest, ASoundNamingNoEffectOrNoMusicIsRefused) {
    const std::string file = (dir / "settings/GameSounds.json").string();
    struct Case {
        const char* json;
        std::string expected;
    };
    const Case cases[] = {
        {R"({"type": "GameSounds", "Shot": "Sfx_Nope"})",
         file + ": /Shot: expected the name of a SoundEffect record, got \"Sfx_Nope\""},
        {R"({"type": "GameSounds", "Win": "Music_Theme"})",
         file + ": /Win: expected the name of a SoundEffect record, got \"Music_Theme\""},
        {R"({"type": "GameSounds", "Music": "Sfx_Win"})",
         file + ": /Music: expected the name of a MusicLoop record, got \"Sfx_Win\""},
        {R"({"type": "GameSounds", "Buy": "Sfx_Buy", "Hit": ""})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Write("settings/GameSounds.json", c.json);
        EXPECT_EQ(Check(), c.expected);
    }
}

}  // namespace
}  // namespace horde
