/*
 * Gives a renderer its own material on first request and drops it when the shared one is set.
 */
#include "engine/fx/Renderer.h"

namespace horde {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    _shared = std::move(material);
    _instance.reset();
}

Material& Renderer::material() {
    if (!_instance) {
        _instance = _shared ? _shared->Clone() : Material::Create("Default (Instance)");
        ++_instancesMade;
    }
    return *_instance;
}

// Null removes the own material, so the shared one is current again.
void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    _instance = std::move(material);
}

}  // namespace horde
