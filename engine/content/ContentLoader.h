#pragma once

#include <optional>
#include <string>

#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentError.h"
#include "engine/content/ContentRegistry.h"

namespace horde {

// Reads a content folder: build.json, every template under templates/ and levels/, every record under
// settings/, and every scene of the build list. Every file is checked fully (JSON, component and record
// types, fields, references, bounds, the record types' own checks, reference cycles) before anything is kept;
// on the first error `out` is left as it was and the error comes back as one line. Creates no object and
// needs no engine.
class ContentLoader {
public:
    static std::optional<ContentError> LoadAll(const std::string& contentDir, ContentDatabase& out,
                                               const ContentRegistry& registry = ContentRegistry::Instance());
};

}  // namespace horde
