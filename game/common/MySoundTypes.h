/*
 * Defines the game's sound events, an array of all of them and their text names. The array and the
 * switch are kept by hand: a new event needs an entry in both, and a field, a Describe line and a
 * case in GameSounds.
 */
#pragma once

namespace horde {

// The events the game gives a sound to; which effect each plays is set in content (GameSounds).
enum class MySoundTypes {
    Button,
    Buy,
    Merge,
    PickUp,
    Drop,
    Leap,
    Turn,
    Hit,
    Shot,
    Death,
    CoinLanded,
    Win,
    Lose,
};

// Follows the declaration order, so an element's index equals its enumerator's value: Button is at
// 0 and Lose at 12. The compiler takes the length from the list and reports no forgotten event.
inline constexpr MySoundTypes kAllSoundTypes[] = {
    MySoundTypes::Button, MySoundTypes::Buy,   MySoundTypes::Merge,      MySoundTypes::PickUp,
    MySoundTypes::Drop,   MySoundTypes::Leap,  MySoundTypes::Turn,       MySoundTypes::Hit,
    MySoundTypes::Shot,   MySoundTypes::Death, MySoundTypes::CoinLanded, MySoundTypes::Win,
    MySoundTypes::Lose};

// The field name of the type in GameSounds.
inline const char* ToString(MySoundTypes type) {
    switch (type) {
        case MySoundTypes::Button:
            return "Button";
        case MySoundTypes::Buy:
            return "Buy";
        case MySoundTypes::Merge:
            return "Merge";
        case MySoundTypes::PickUp:
            return "PickUp";
        case MySoundTypes::Drop:
            return "Drop";
        case MySoundTypes::Leap:
            return "Leap";
        case MySoundTypes::Turn:
            return "Turn";
        case MySoundTypes::Hit:
            return "Hit";
        case MySoundTypes::Shot:
            return "Shot";
        case MySoundTypes::Death:
            return "Death";
        case MySoundTypes::CoinLanded:
            return "CoinLanded";
        case MySoundTypes::Win:
            return "Win";
        case MySoundTypes::Lose:
            return "Lose";
    }
    // Only a value cast from outside the enumeration, such as 13, gets here.
    return "Unknown";
}

}  // namespace horde
