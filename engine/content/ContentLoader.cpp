/*
 * Gives every call its own ContentLoad, so nothing recorded in one run, such as its error, carries
 * into the next.
 */
#include "engine/content/ContentLoader.h"

#include "engine/content/ContentLoad.h"

namespace horde {

std::optional<ContentError> ContentLoader::LoadAll(const std::string& contentDir, ContentDatabase& out,
                                                   const ContentRegistry& registry) {
    ContentLoad load(registry, contentDir);
    return load.Run(out);
}

}  // namespace horde
