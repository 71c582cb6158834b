/*
 * Gives every load a ContentLoad of its own, so no state of one run, such as its reference graph
 * or object count, reaches the next.
 */
#include "engine/content/ContentLoader.h"

#include "engine/content/ContentLoad.h"

namespace horde {

std::optional<ContentError> ContentLoader::LoadAll(const std::string& contentDir, ContentDatabase& out,
                                                   const ContentRegistry& registry) {
    // Held by reference; it must already know every type the folder names.
    ContentLoad load(registry, contentDir);
    return load.Run(out);
}

std::vector<ContentError> ContentLoader::CheckAll(const std::string& contentDir,
                                                  const ContentRegistry& registry) {
    ContentLoad load(registry, contentDir, true);
    ContentDatabase unused;
    const std::optional<ContentError> first = load.Run(unused);
    if (!load.Errors().empty()) return load.Errors();
    if (first) return {*first};
    return {};
}

}  // namespace horde
