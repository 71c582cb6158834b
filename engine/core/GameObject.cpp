#include "engine/core/GameObject.h"

#include <cassert>

#include "engine/core/Engine.h"

namespace horde {

// The transform is still null here; SetLayer dereferences it, so it must be set before that call.
GameObject::GameObject(World& world, std::string name) : _world(&world), _name(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then components in reverse order of creation (the transform last).
    _children.clear();
    while (!_components.empty()) _components.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return Engine::Current().world().CreateObject(std::move(name), parent);
}

void GameObject::SetActive(bool value) {
    _world->SetActive(*this, value);
}

void GameObject::SetLayer(int layer) {
    assert(layer >= 0 && layer < 32 && "layers are 0..31");
    // With asserts compiled out the layer still ends up in range: 40 becomes 31 and -1 becomes 0.
    _layer = std::clamp(layer, 0, 31);
    _transform->NoteChanged();
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component, uint8_t hooks) {
    return _world->Attach(*this, std::move(component), hooks);
}

namespace {
// Skipping a component that does not handle the message changes nothing a handler can see: the others are
// called in the same order, and the list is walked by index as it was, so one added meanwhile is reached.
template <class F>
void ForEachComponent(const GameObject& object, uint8_t message, F&& f) {
    if (!object.MayHandle(message)) return;
    ObjectId id = object.Id();
    const auto& list = object.components();
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (!c->Handles(message)) continue;
        if (c->isActiveAndEnabled()) f(*c);
        if (!Object::IsAlive(id)) return;  // a handler destroyed the object
    }
}
}  // namespace

void GameObject::SendTriggerEnter(Collider& other) {
    ForEachComponent(*this, kHookTriggerEnter, [&](Component& c) { c.OnTriggerEnter(other); });
}
void GameObject::SendTriggerStay(Collider& other) {
    ForEachComponent(*this, kHookTriggerStay, [&](Component& c) { c.OnTriggerStay(other); });
}
void GameObject::SendTriggerExit(Collider& other) {
    ForEachComponent(*this, kHookTriggerExit, [&](Component& c) { c.OnTriggerExit(other); });
}
void GameObject::SendCollisionEnter(const Collision& collision) {
    ForEachComponent(*this, kHookCollisionEnter, [&](Component& c) { c.OnCollisionEnter(collision); });
}

// Null is ignored before the current engine is looked up.
void Destroy(GameObject* object, float delay) {
    if (object) Engine::Current().world().MarkForDestroy(*object, delay);
}
void Destroy(Component* component, float delay) {
    if (component) Engine::Current().world().MarkForDestroy(*component, delay);
}
void DestroyImmediate(GameObject* object) {
    if (object) Engine::Current().world().DestroyNow(*object);
}
void DestroyImmediate(Component* component) {
    if (component) Engine::Current().world().DestroyNow(*component);
}
void DontDestroyOnLoad(GameObject* object) {
    if (object) Engine::Current().world().DontDestroyOnLoad(*object);
}

}  // namespace horde
