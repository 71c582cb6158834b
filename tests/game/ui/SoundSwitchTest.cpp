/*
 * Drives the sound switch from the click through to what can be observed: the saved setting, the
 * button's picture and word, the mixer's music state and the effect lines written to the log. The
 * fixture attaches a bank and an in-memory store. MakeMenu then adds a handler, which supplies the
 * sound table, and a button, which flips the setting. Tests that need a setting in place from the
 * start save it before MakeMenu, and start a LogCapture just before the sounds they count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/MySound.h"
#include "game/common/Settings.h"
#include "game/ui/SoundButton.h"
#include "game/ui/SoundHandler.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

// Every event named after its field ("fx_Buy"), and a music loop the bank can play.
std::shared_ptr<GameSounds> NamedSounds() {
    auto s = std::make_shared<GameSounds>();
    s->Button = "fx_Button";
    s->Buy = "fx_Buy";
    s->Merge = "fx_Merge";
    s->PickUp = "fx_PickUp";
    s->Drop = "fx_Drop";
    s->Leap = "fx_Leap";
    s->Turn = "fx_Turn";
    s->Hit = "fx_Hit";
    s->Shot = "fx_Shot";
    s->Death = "fx_Death";
    s->CoinLanded = "fx_CoinLanded";
    s->Win = "fx_Win";
    s->Lose = "fx_Lose";
    s->Music = "theme";
    return s;
}

class SoundSwitchTest : public EngineFixture {
protected:
    SoundSwitchTest() {
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
        bank = std::make_shared<SoundBank>(AudioSettings{});
        MusicLoop loop;
        // The music must be registered under the same name the table's Music field holds, or
        // MusicPlaying could not turn true in these tests.
        loop.melody = {60, 64, 67};
        bank->AddMusic("theme", loop);
        Audio::Attach(bank);
    }
    void TearDown() override {
        // Undoes the constructor's attach before the base fixture tears down.
        Audio::Attach(nullptr);
        EngineFixture::TearDown();
    }
    void MakeMenu() {
        // The handler and button get their table, images and label inside one batch, and a frame
        // runs after it, so a test sees a menu that has already started.
        Engine::Current().world().BeginBatch();
        handler = Make("Sounds");
        handler->AddComponent<SoundHandler>()->SetSounds(NamedSounds());
        GameObject* object = Make("Sound");
        image = object->AddComponent<Image>();
        label = Make("State", &object->transform())->AddComponent<Text>();
        button = object->AddComponent<SoundButton>();
        button->SetImages(image, "sound_on", "sound_off");
        button->SetStateText(label);
        Engine::Current().world().EndBatch();
        Frames(1);
    }

    std::shared_ptr<SoundBank> bank;
    GameObject* handler = nullptr;
    Image* image = nullptr;
    Text* label = nullptr;
    SoundButton* button = nullptr;
};

TEST_F(SoundSwitchTest, TheSwitchIsSavedStopsAndStartsTheMusicAndClicksOnceEitherWay) {
    MakeMenu();
    EXPECT_TRUE(bank->mixer().MusicPlaying()) << "sound is on for a new player";
    EXPECT_EQ(image->sprite(), "sound_on");
    EXPECT_EQ(label->text(), "ON");

    // Capturing starts after the menu is up, so the counts below hold only what the clicks and
    // plays cause.
    LogCapture log;
    button->ClickButton();
    EXPECT_FALSE(Settings::SoundEnabled());
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", -1), 0) << "kept as the vibration switch is";
    EXPECT_FALSE(bank->mixer().MusicPlaying());
    EXPECT_EQ(image->sprite(), "sound_off");
    EXPECT_EQ(label->text(), "OFF");
    EXPECT_EQ(log.Count("Sound: fx_Button"), 1u) << "the click's, played before switching off";

    // The log keeps its one line, the click's, so neither the plain nor the positioned call got
    // through.
    MySound::Play(MySoundTypes::Buy);
    MySound::PlayAt(MySoundTypes::Shot, Vec3(0));
    EXPECT_EQ(log.lines().size(), 1u) << "nothing plays while off";

    button->ClickButton();
    EXPECT_TRUE(Settings::SoundEnabled());
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", -1), 1);
    EXPECT_TRUE(bank->mixer().MusicPlaying());
    EXPECT_EQ(label->text(), "ON");
    EXPECT_EQ(log.Count("Sound: fx_Button"), 2u) << "a new click after switching on";
}

TEST_F(SoundSwitchTest, ASavedOffKeepsAStartedGameSilent) {
    // Saved before the menu exists, so the music has to stay off from the start rather than be
    // stopped by a click.
    Settings::SetSoundEnabled(false);
    MakeMenu();
    EXPECT_FALSE(bank->mixer().MusicPlaying());
    EXPECT_EQ(image->sprite(), "sound_off");
    LogCapture log;
    MySound::Play(MySoundTypes::Win);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SoundSwitchTest, EachEventPlaysTheEffectContentGivesIt) {
    MakeMenu();
    LogCapture log;
    for (MySoundTypes type : kAllSoundTypes) {
        SCOPED_TRACE(ToString(type));
        log.Clear();
        MySound::Play(type);
        MySound::PlayAt(type, Vec3(1, 2, 3));
        // NamedSounds spells each name as the type's own, so Buy must log "Sound: fx_Buy" twice:
        // once from Play and once from PlayAt.
        const std::string expected = std::string("Sound: fx_") + ToString(type);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{expected, expected}));
    }

    // Only Buy is filled in. Use swaps this table in while the menu is running, so the music stops
    // without a click.
    auto partial = std::make_shared<GameSounds>();
    partial->Buy = "fx_Buy";
    MySound::Use(partial);
    EXPECT_FALSE(bank->mixer().MusicPlaying()) << "a table without music stops it";
    log.Clear();
    MySound::Play(MySoundTypes::Merge);
    MySound::Play(MySoundTypes::Buy);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Sound: fx_Buy"})) << "an empty name plays nothing";
}

// Covers both ways to have no table: before a handler was ever made, and after the one that
// brought it is destroyed.
TEST_F(SoundSwitchTest, WithoutATableTheGameIsSilent) {
    LogCapture log;
    MySound::Play(MySoundTypes::Button);
    MySound::UpdateMusic();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(bank->mixer().MusicPlaying());
    MakeMenu();
    Destroy(handler);
    // The destruction needs a frame to go through before the silence is checked.
    Frames(1);
    MySound::Play(MySoundTypes::Button);
    EXPECT_TRUE(log.lines().empty()) << "the handler took its table with it";
    EXPECT_FALSE(bank->mixer().MusicPlaying());
}

}  // namespace
}  // namespace horde::testing
