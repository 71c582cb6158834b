#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/fx/Renderer.h"

namespace horde {

// A renderer of one of the built-in meshes, named by kind, drawn in the object's transform with a base
// colour; the material's colours ("_Color" tints, "_EmissionColor" adds, as a hit flash does) come on top of
// it. Kinds (sizes at scale 1): "box" 1 x 1 x 1, "sphere" 1 across, "capsule" and "cylinder" 2 high and 1
// across, "cone" 1 high, all centred; "plane" and "disc" 1 across lying flat; "humanoid" and "humanoidReach"
// (arms forward) figures about 1.75 high standing on their origin, facing +Z; "bush" a clump of leaves about
// 2 across on its origin; "checker" a box with a checkered finish of 1-unit squares; "tile" a rounded slab 1
// x 0.2 x 1 with a rim; "glow" a soft disc of light 1 across lying flat, added to what is under it. The
// detail colour paints the second part of a kind (a figure's head, the checker's dark squares, a tile's rim,
// a bush's alternate lumps); left clear, the renderer derives one from the base colour.
class MeshRenderer : public Renderer {
    HORDE_COMPONENT(MeshRenderer)
public:
    const std::string& meshKind() const { return _meshKind; }
    void SetMeshKind(std::string kind) { _meshKind = std::move(kind); }
    Color baseColor() const { return _baseColor; }
    void SetBaseColor(const Color& color) { _baseColor = color; }
    Color detailColor() const { return _detailColor; }
    void SetDetailColor(const Color& color) { _detailColor = color; }

private:
    std::string _meshKind = "box";
    Color _baseColor = Color::White();
    Color _detailColor = Color::Clear();
};

}  // namespace horde
