#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/fx/Material.h"

namespace horde {

// Draws its object with a material; the base of MeshRenderer. Whether it draws is the component's enabled
// flag.
//
// sharedMaterial is the asset shared with other renderers. material() gives this renderer its own copy, made
// from the shared material the first time it is asked for and returned by every later call, so a flash on one
// body leaves the others alone. Setting a new shared material drops the copy.
class Renderer : public Component {
    HORDE_COMPONENT(Renderer)
public:
    const std::shared_ptr<Material>& sharedMaterial() const { return _shared; }
    void SetSharedMaterial(std::shared_ptr<Material> material);

    // This renderer's own material (copied from the shared one, or a fresh default when there is none).
    Material& material();
    // Uses `material` as this renderer's own material.
    void SetMaterial(std::shared_ptr<Material> material);
    bool hasOwnMaterial() const { return _instance != nullptr; }
    // What the renderer draws with: its own material if it has one, else the shared one (may be null).
    const std::shared_ptr<Material>& currentMaterial() const { return _instance ? _instance : _shared; }

    // How many own copies material() has made, for headless checks.
    int instancesMade() const { return _instancesMade; }

private:
    std::shared_ptr<Material> _shared;
    std::shared_ptr<Material> _instance;
    int _instancesMade = 0;
};

}  // namespace horde
