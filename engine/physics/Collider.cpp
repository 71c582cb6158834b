#include "engine/physics/Collider.h"

#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace horde {

Rigidbody* Collider::attachedRigidbody() const {
    return _proxy >= 0 ? _attached : FindEnabledBody();
}

Rigidbody* Collider::FindEnabledBody() const {
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        for (const auto& c : o->components()) {
            auto* body = dynamic_cast<Rigidbody*>(c.get());
            if (body && body->isActiveAndEnabled()) return body;
        }
    }
    return nullptr;
}

int Collider::layer() const {
    return gameObject().layer();
}

void Collider::OnEnable() {
    Engine::Current().Service<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    if (Engine* engine = Engine::TryCurrent())
        if (auto* world = engine->FindService<PhysicsWorld>()) world->Unregister(*this);
}

Collider::~Collider() {
    // The engine always disables a component before it goes, so this only guards against a path that skipped
    // OnDisable: drop the collider silently, nobody may be told about a half-destroyed object.
    assert(_proxy < 0 &&
           "a collider was destroyed while still registered; destroy components through the engine");
    if (_proxy < 0) return;
    if (Engine* engine = Engine::TryCurrent())
        if (auto* world = engine->FindService<PhysicsWorld>()) world->Forget(*this);
}

}  // namespace horde
