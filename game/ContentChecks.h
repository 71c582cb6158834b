#pragma once

#include <optional>
#include <string>

#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentError.h"

namespace horde {

// What the game needs of a content folder beyond what the loader checks, asked right after the load so that
// a folder the game cannot play is refused with one line before anything runs: the build list has the game
// scene the loader scene moves on to, and every level template of a level list carries its Level component
// on its root.
std::optional<ContentError> CheckGameContent(const ContentDatabase& content, const std::string& contentDir);

}  // namespace horde
