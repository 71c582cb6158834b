#pragma once

namespace horde {

class ContentRegistry;

// SphereCollider, BoxCollider, CapsuleCollider and Rigidbody, with the fields of their public setters.
void RegisterEnginePhysicsContent(ContentRegistry& registry);

}  // namespace horde
