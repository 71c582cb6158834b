/*
 * Makes objects and components and decides when new components wake. CreateObject gives each
 * object its Transform through Attach, then hangs it under a parent or a scene's roots. Attach
 * wakes a component at once, or leaves its id for the outermost EndBatch to deliver in creation
 * order.
 */
#include "engine/core/World.h"

#include <cassert>

#include "engine/core/Engine.h"

namespace horde {

World::World(Engine& engine) : _engine(engine) {
    _active = &NewScene("Untitled", -1);
}

World::~World() {
    DestroyAll();
    // Drops any hold still counted, since a hold keeps destroyed objects' memory from being
    // released.
    _memoryHolds = 0;
    FreeBuried();
}

World& CurrentWorld() {
    return Engine::Current().world();
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* object = owned.get();
    // Objects and components draw on one counter: if the object gets 7, its Transform gets 8.
    object->_sequence = ++_sequence;
    auto transform = std::make_unique<Transform>();
    object->_transform = transform.get();
    Attach(*object, std::move(transform), kHookNone);
    if (parent) {
        GameObject& p = parent->gameObject();
        object->_parent = &p;
        object->_scene = p._scene;
        // A child made under an inactive parent starts inactive too.
        object->_activeInHierarchy = p._activeInHierarchy;
        p._children.push_back(std::move(owned));
    } else {
        Scene* scene = _populateTarget ? _populateTarget : _active;
        object->_scene = scene;
        scene->_roots.push_back(std::move(owned));
    }
    return object;
}

Component* World::Attach(GameObject& object, std::unique_ptr<Component> component, uint8_t hooks) {
    Component* c = component.get();
    c->_gameObject = &object;
    c->_hooks = hooks;
    c->_sequence = ++_sequence;
    if ((hooks & kLifecycleHooks) == kHookNone) c->_started = true;  // nothing to gate
    object._messageHooks |= hooks & kMessageHooks;
    object._components.push_back(std::move(component));
    if (hooks & (kHookUpdate | kHookLateUpdate | kHookFixedUpdate)) _newBehaviours.push_back(c);
    if (_batchDepth > 0) {
        _batchWake.push_back(c->Id());
    } else {
        // Woken at once even inside a pass: whoever creates a component may use it on the next line.
        BeginPass();
        Deliver({c->Id(), Call::Wake});
        EndPass();
    }
    return c;
}

void World::BeginBatch() {
    ++_batchDepth;
}

void World::EndBatch() {
    assert(_batchDepth > 0 && "EndBatch without BeginBatch");
    // With nested batches, depth 2 becomes 1 and returns; only 1 to 0 wakes.
    if (--_batchDepth > 0) return;
    std::vector<ObjectId> wake;
    // Emptied before any callback runs, so a batch opened inside an Awake fills its own list
    // without disturbing this loop.
    wake.swap(_batchWake);
    BeginPass();
    for (ObjectId id : wake) Deliver({id, Call::Wake});
    EndPass();
}

}  // namespace horde
