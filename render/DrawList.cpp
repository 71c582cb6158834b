/*
 * Empties one frame's lists for the next; matrices, camera vectors and sky colours keep their last
 * values until overwritten.
 */
#include "render/DrawList.h"

namespace horde {

void DrawList::Clear() {
    hasCamera = false;
    for (auto* lists : {&plain, &outlined, &hulls})
        for (auto& list : *lists) list.clear();
    shadows.clear();
    trails.clear();
    particles.clear();
    glows.clear();
    additiveParticles.clear();
    overlayParticles.clear();
    uiVertices.clear();
    worldUiQuads = 0;
}

}  // namespace horde
