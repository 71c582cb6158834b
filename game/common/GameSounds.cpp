/*
 * Turns a sound event into the name of the effect that plays for it, and binds the record's text
 * field names to its members. For covers the thirteen event fields; Music belongs to no event, so
 * it is bound in Describe but never returned by For.
 */
#include "game/common/GameSounds.h"

namespace horde {

// The result refers to a member of this record, so it is valid only while the record lives and the
// field is unchanged.
const std::string& GameSounds::For(MySoundTypes type) const {
    switch (type) {
        case MySoundTypes::Button:
            return Button;
        case MySoundTypes::Buy:
            return Buy;
        case MySoundTypes::Merge:
            return Merge;
        case MySoundTypes::PickUp:
            return PickUp;
        case MySoundTypes::Drop:
            return Drop;
        case MySoundTypes::Leap:
            return Leap;
        case MySoundTypes::Turn:
            return Turn;
        case MySoundTypes::Hit:
            return Hit;
        case MySoundTypes::Shot:
            return Shot;
        case MySoundTypes::Death:
            return Death;
        case MySoundTypes::CoinLanded:
            return CoinLanded;
        case MySoundTypes::Win:
            return Win;
        case MySoundTypes::Lose:
            return Lose;
    }
    // Reached only by a value outside the enumeration. It is static because the function returns a
    // reference, which a local string would leave dangling.
    static const std::string none;
    return none;
}

void GameSounds::Describe(Fields<GameSounds>& f) {
    f.Field("Button", &GameSounds::Button)
        .Field("Buy", &GameSounds::Buy)
        .Field("Merge", &GameSounds::Merge)
        .Field("PickUp", &GameSounds::PickUp)
        .Field("Drop", &GameSounds::Drop)
        .Field("Leap", &GameSounds::Leap)
        .Field("Turn", &GameSounds::Turn)
        .Field("Hit", &GameSounds::Hit)
        .Field("Shot", &GameSounds::Shot)
        .Field("Death", &GameSounds::Death)
        .Field("CoinLanded", &GameSounds::CoinLanded)
        .Field("Win", &GameSounds::Win)
        .Field("Lose", &GameSounds::Lose)
        .Field("Music", &GameSounds::Music);
}

}  // namespace horde
