#pragma once

#include <string>

#include "engine/content/Fields.h"
#include "game/common/MySoundTypes.h"

namespace horde {

// Which effect plays on which event, and the music (a settings record, content/settings/GameSounds.json):
// each is the name of a SoundEffect record, or of a MusicLoop record for `Music`; empty plays nothing.
struct GameSounds {
    std::string Button;
    std::string Buy;
    std::string Merge;
    std::string PickUp;
    std::string Drop;
    std::string Leap;
    std::string Turn;
    std::string Hit;
    std::string Shot;
    std::string Death;
    std::string CoinLanded;
    std::string Win;
    std::string Lose;
    std::string Music;

    const std::string& For(MySoundTypes type) const;

    static void Describe(Fields<GameSounds>& f);
};

}  // namespace horde
