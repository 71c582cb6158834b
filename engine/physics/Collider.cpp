#include "engine/physics/Collider.h"

#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace horde {

Rigidbody* Collider::attachedRigidbody() const {
    return _active ? _attached : FindEnabledBody();
}

void Collider::NoteChanged() {
    if (_active) transform().NoteChanged();
}

Rigidbody* Collider::FindEnabledBody() const {
    for (const GameObject* o = &gameObject(); o; o = o->parent()) {
        for (const auto& c : o->components()) {
            auto* body = detail::CastComponent<Rigidbody>(c.get());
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
    // The engine always disables a component before it goes, so the proxy is parked by now; an active one
    // means a path skipped OnDisable: drop it silently, nobody may be told about a half-destroyed object.
    assert(!_active &&
           "a collider was destroyed while still taking part; destroy components through the engine");
    if (_proxy < 0) return;
    if (Engine* engine = Engine::TryCurrent())
        if (auto* world = engine->FindService<PhysicsWorld>()) world->Forget(*this);
}

}  // namespace horde
