/*
 * Walks a loaded database and stops at the first mismatch, returned as an error that holds the
 * file, the place inside it and one message. The build list comes first, since the scene
 * comparison after it indexes that list and relies on its length being proven. Level templates and
 * then sound names follow, each read from the records of its own type. The database is only read,
 * so a run leaves no state behind.
 */
#include "game/ContentChecks.h"

#include <filesystem>

#include "engine/audio/MusicLoop.h"
#include "engine/audio/SoundEffect.h"
#include "game/common/GameSounds.h"
#include "game/flow/Loader.h"
#include "game/flow/PrefabsContainer.h"
#include "game/flow/ScenesContainer.h"

namespace horde {

namespace {

// Compares type names exactly and looks at the root's own components only: a match on a child
// object does not count.
bool HasRootComponent(const Prefab& level, const char* type) {
    for (const Prefab::ComponentSpec& component : level.root().components)
        if (component.type == type) return true;
    return false;
}

}  // namespace

std::optional<ContentError> CheckGameContent(const ContentDatabase& content, const std::string& contentDir) {
    // Normalised as text without touching the disk, so "content/./" gives "content/build.json" in
    // the error.
    const std::string buildFile =
        (std::filesystem::path(contentDir) / "build.json").lexically_normal().generic_string();
    // The size must exceed the index: for an index of 1, a list of one scene is refused and a list
    // of two passes. This also keeps the subscript below in range.
    if (content.buildScenes().size() <= static_cast<size_t>(Loader::kGameSceneBuildIndex))
        return ContentError{
            buildFile, "/scenes",
            "expected the game scene at build index " + std::to_string(Loader::kGameSceneBuildIndex) +
                " (after the loader scene), got a list of " + std::to_string(content.buildScenes().size())};

    // Level scenes follow the game scene in the build list: a list that lost the game scene would start a
    // level scene in its place, so a level scene at the game scene's index is refused too.
    const std::string& gamePath = content.buildScenes()[Loader::kGameSceneBuildIndex].path;
    for (const auto& [name, container] : content.Records<ScenesContainer>())
        for (const std::string& level : container->_allScenes)
            if (level == gamePath)
                return ContentError{buildFile, "/scenes/" + std::to_string(Loader::kGameSceneBuildIndex),
                                    "expected the game scene at build index " +
                                        std::to_string(Loader::kGameSceneBuildIndex) +
                                        " (after the loader scene), got the level scene \"" + level + "\""};

    for (const auto& [name, container] : content.Records<PrefabsContainer>()) {
        const std::vector<std::shared_ptr<Prefab>>& levels = container->Levels();
        // Null entries are skipped but still counted, so the reported index matches the position
        // in the list: a bad third entry is "/levels/2" even when the first is null.
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i] && !HasRootComponent(*levels[i], "Level"))
                return ContentError{content.RecordFile(name), "/levels/" + std::to_string(i),
                                    "expected a level template with a Level component on its root, got \"" +
                                        levels[i]->name() + "\""};
        // The debug level is optional; null passes.
        if (const auto& debug = container->DebugLevel(); debug && !HasRootComponent(*debug, "Level"))
            return ContentError{content.RecordFile(name), "/debugLevel",
                                "expected a level template with a Level component on its root, got \"" +
                                    debug->name() + "\""};
    }
    // The sounds name their records by name, checked here as references are by the loader.
    for (const auto& [name, sounds] : content.Records<GameSounds>()) {
        for (MySoundTypes type : kAllSoundTypes) {
            const std::string& effect = sounds->For(type);
            // An empty name passes, so a sound type may go without an effect.
            if (!effect.empty() && !content.Record<SoundEffect>(effect))
                return ContentError{content.RecordFile(name), "/" + std::string(ToString(type)),
                                    "expected the name of a SoundEffect record, got \"" + effect + "\""};
        }
        if (!sounds->Music.empty() && !content.Record<MusicLoop>(sounds->Music))
            return ContentError{content.RecordFile(name), "/Music",
                                "expected the name of a MusicLoop record, got \"" + sounds->Music + "\""};
    }
    return std::nullopt;
}

}  // namespace horde
