#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/fx/Renderer.h"

namespace horde {

// A renderer of one of the built-in meshes, named by kind ("box", "capsule", "sphere", "cylinder", "plane",
// ...), drawn in the object's transform with a base colour; the material's colours ("_Color",
// "_EmissionColor") come on top of it.
class MeshRenderer : public Renderer {
    HORDE_COMPONENT(MeshRenderer)
public:
    const std::string& meshKind() const { return _meshKind; }
    void SetMeshKind(std::string kind) { _meshKind = std::move(kind); }
    Color baseColor() const { return _baseColor; }
    void SetBaseColor(const Color& color) { _baseColor = color; }

private:
    std::string _meshKind = "box";
    Color _baseColor = Color::White();
};

}  // namespace horde
