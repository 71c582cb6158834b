/*
 * Converts the parsed roots once; each Populate then instantiates all of them in one call.
 */
#include "engine/content/ContentScene.h"

namespace horde {

ContentScene::ContentScene(const std::vector<ParsedNode>& roots) {
    for (const ParsedNode& root : roots) _roots.push_back(root.ToPrefabNode());
}

void ContentScene::Populate() const {
    Prefab::InstantiateRoots(_roots);
}

}  // namespace horde
