#pragma once

#include <cstddef>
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
    // Bounds on what one folder may ask for, so that hostile or broken content ends with one line instead of
    // exhausting the stack or memory. Each is far above what the shipped content uses.
    // Arrays and objects nested in one file.
    static constexpr std::size_t kMaxJsonDepth = 256;
    // Levels of objects in one template or scene, counting the levels that template copies bring in.
    static constexpr std::size_t kMaxObjectDepth = 100;
    // Template copies inside template copies (A copies B, which copies C, ...).
    static constexpr std::size_t kMaxTemplateNesting = 32;
    // Objects one template or scene creates, every copied tree included.
    static constexpr std::size_t kMaxObjects = 20000;
    // Objects of all templates and scenes of one folder together.
    static constexpr std::size_t kMaxObjectsPerLoad = 200000;
    // Objects of a template that the game copies while it runs (FieldOptions::CopiedAtRunTime): every copy
    // in a pool, on the merge grid or in flight carries them all.
    static constexpr std::size_t kMaxObjectsPerRunTimeCopy = 100;
    // Pairs of colliders of one template or scene that touch where the file places them and would pair in
    // the physics world (a trigger with anything its layer meets, a rigid body's collider with anything):
    // each costs work every physics step, and a few thousand volumes in one spot make millions. Measured on
    // bounding balls, over every collider (of inactive objects and switched off too), so it counts
    // generously.
    static constexpr std::size_t kMaxRestingPairs = 10000;
    // And those of a template copied while the game runs, since every copy in play brings its pairs.
    static constexpr std::size_t kMaxRestingPairsPerRunTimeCopy = 50;

    // Where objects and volumes may be placed. Far out, a float's steps grow past what the navigation bake
    // and the physics resolve (at 10,000 km the bake overran its buffers); 100 km keeps them under a
    // centimetre. Every coordinate of a node's position and of a collider's or bake box's centre, local
    // units.
    static constexpr double kMaxPosition = 100000;
    // Each factor of a node's scale, either sign, and each length of a collider or bake box.
    static constexpr double kMaxScale = 10000;
    static constexpr double kMaxLength = 100000;
    // Each Euler angle of a node's rotation: one turn either way is every orientation.
    static constexpr double kMaxDegrees = 360;
    static FieldOptions PositionBounds() { return FieldOptions::Between(-kMaxPosition, kMaxPosition); }
    static FieldOptions ScaleBounds() { return FieldOptions::Between(-kMaxScale, kMaxScale); }
    static FieldOptions LengthBounds() { return FieldOptions::Between(0, kMaxLength); }
    static FieldOptions RotationBounds() { return FieldOptions::Between(-kMaxDegrees, kMaxDegrees); }

    static std::optional<ContentError> LoadAll(const std::string& contentDir, ContentDatabase& out,
                                               const ContentRegistry& registry = ContentRegistry::Instance());
};

}  // namespace horde
