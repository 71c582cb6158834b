#pragma once

#include <array>
#include <optional>

#include "app/AutoPlayer.h"
#include "app/ScenarioScript.h"
#include "game/horde/InfestedType.h"

// Where a script's or the bot's finger lands, read off the running game; shared by the headless runner and
// the benchmarks that play as it does.
namespace horde {

// A button's centre by its script name, or merge cell N's centre while it is on screen.
std::optional<std::array<float, 2>> ResolveTarget(const ScriptTarget& target);
// The same for the bot, which sees what a player sees: a game button whose look says it takes no tap is not
// offered.
std::optional<std::array<float, 2>> ResolveForBot(const ScriptTarget& target);
// Two infested of one type that can merge, as the board shows them: the later cell is dragged onto the
// earlier one. Only infested of a type below `below` are merged (a player who learnt one merge makes no
// other).
std::optional<AutoPlayer::MergeMove> FindMerge(InfestedType below = InfestedType::Super);

}  // namespace horde
