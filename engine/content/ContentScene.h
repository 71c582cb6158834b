#pragma once

#include <vector>

#include "engine/content/ParsedNode.h"

namespace horde {

// The objects of a scene file, created when the scene is loaded. Unlike a template a scene has several roots,
// and references may cross from one root's tree to another's.
class ContentScene {
public:
    explicit ContentScene(const std::vector<ParsedNode>& roots);

    // Creates the objects at the root of the scene being populated; everything wakes together once all exist.
    void Populate() const;

private:
    std::vector<Prefab::Node> _roots;
};

}  // namespace horde
