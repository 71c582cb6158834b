#include "engine/core/World.h"

#include "engine/core/Engine.h"

namespace horde {

namespace {
bool BehaviourBefore(const Component* a, const Component* b) {
    int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
    return oa != ob ? oa < ob : World::SequenceOf(*a) < World::SequenceOf(*b);
}
}  // namespace

void World::MergeNewBehaviours() {
    if (_newBehaviours.empty() && _holes == 0) return;
    std::stable_sort(_newBehaviours.begin(), _newBehaviours.end(), BehaviourBefore);
    _mergeScratch.clear();
    _mergeScratch.reserve(_behaviours.size() + _newBehaviours.size());
    size_t i = 0, j = 0;
    while (i < _behaviours.size() || j < _newBehaviours.size()) {
        if (i < _behaviours.size() && !_behaviours[i]) {
            ++i;
            continue;
        }
        bool takeNew = i == _behaviours.size() ||
                       (j < _newBehaviours.size() && BehaviourBefore(_newBehaviours[j], _behaviours[i]));
        _mergeScratch.push_back(takeNew ? _newBehaviours[j++] : _behaviours[i++]);
    }
    _behaviours.swap(_mergeScratch);
    for (size_t k = 0; k < _behaviours.size(); ++k) _behaviours[k]->_behaviourSlot = static_cast<int32_t>(k);
    _newBehaviours.clear();
    _holes = 0;
}

void World::RunFixedUpdate() {
    for (size_t i = 0; i < _behaviours.size(); ++i) {
        Component* c = _behaviours[i];
        if (c && (c->_hooks & kHookFixedUpdate) && c->_started && c->_enabledInHierarchy) c->FixedUpdate();
    }
}

void World::RunStart() {
    while (!_pendingStart.empty()) {
        _startBatch.clear();
        for (ObjectId id : _pendingStart)
            if (auto* c = static_cast<Component*>(Object::Resolve(id))) _startBatch.push_back(c);
        _pendingStart.clear();
        std::stable_sort(_startBatch.begin(), _startBatch.end(), BehaviourBefore);
        // Ids again, not pointers: a Start may destroy a component later in the batch.
        _startIds.clear();
        for (Component* c : _startBatch) _startIds.push_back(c->Id());
        for (ObjectId id : _startIds) {
            auto* c = static_cast<Component*>(Object::Resolve(id));
            if (!c) continue;
            c->_pendingStart = false;
            if (c->_started || !c->_enabledInHierarchy) continue;
            c->_started = true;
            c->Start();
        }
    }
}

void World::RunUpdate() {
    for (size_t i = 0; i < _behaviours.size(); ++i) {
        Component* c = _behaviours[i];
        if (c && (c->_hooks & kHookUpdate) && c->_started && c->_enabledInHierarchy) c->Update();
    }
}

void World::RunLateUpdate() {
    for (size_t i = 0; i < _behaviours.size(); ++i) {
        Component* c = _behaviours[i];
        if (c && (c->_hooks & kHookLateUpdate) && c->_started && c->_enabledInHierarchy) c->LateUpdate();
    }
}

// --- deferred destroys

void World::MarkForDestroy(Object& object, float delay) {
    if (auto* go = dynamic_cast<GameObject*>(&object)) go->_markedForDestroy = true;
    _destroyQueue.push_back({object.Id(), Time::time() + static_cast<double>(std::max(0.0f, delay))});
}

void World::ProcessDestroys(double now) {
    if (_destroyQueue.empty()) return;
    _destroyScratch.clear();
    _destroyScratch.swap(_destroyQueue);
    for (const DestroyRequest& r : _destroyScratch) {
        if (r.at > now + 1e-7) {
            _destroyQueue.push_back(r);
            continue;
        }
        Object* o = Object::Resolve(r.id);
        if (!o) continue;
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            DestroyNow(*go);
        } else if (auto* c = dynamic_cast<Component*>(o)) {
            DestroyNow(*c);
        }
    }
    _destroyScratch.clear();
}

}  // namespace horde
