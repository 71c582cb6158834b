#pragma once

namespace horde {

class ContentRegistry;

// The game's settings records (infested and bullet numbers, the build-level switches of the developer panel,
// the policy and the rate-us pop-ups), under their type names as content/settings files name them.
void RegisterSettingsRecords(ContentRegistry& registry);

}  // namespace horde
