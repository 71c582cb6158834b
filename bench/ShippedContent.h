#pragma once

#include <benchmark/benchmark.h>

#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "game/ContentTypes.h"

namespace horde::bench {

// Loads the shipped content into `content`, its types registered first. A bad file skips the benchmark with
// the loader's line and returns false.
inline bool LoadShippedContent(benchmark::State& state, ContentDatabase& content) {
    RegisterAllContentTypes(ContentRegistry::Instance());
    if (auto error = ContentLoader::LoadAll(HORDE_DEFAULT_CONTENT_DIR, content)) {
        state.SkipWithError(error->Line().c_str());
        return false;
    }
    return true;
}

}  // namespace horde::bench
