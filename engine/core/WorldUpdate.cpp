/*
 * Calls the start, fixed, normal and late update callbacks of components in execution order, and
 * carries out timed destroys. New components wait in _newBehaviours until MergeNewBehaviours folds
 * them into the sorted _behaviours and rebuilds the hook lists; until then they get no update
 * callbacks. A hook entry runs only while its component is started and enabled in the hierarchy, a
 * flag NoteRunnable keeps current. Destroy requests are held as ids with a due time until
 * ProcessDestroys passes them to DestroyNow.
 */
#include "engine/core/World.h"

#include "engine/core/Engine.h"

namespace horde {

namespace {
// A total order (creation breaks every tie), so std::sort puts a list of distinct components in the one order a
// stable sort would, without the buffer a stable sort allocates on each call.
bool BehaviourBefore(const Component* a, const Component* b) {
    int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
    return oa != ob ? oa < ob : World::SequenceOf(*a) < World::SequenceOf(*b);
}
}  // namespace

void World::MergeNewBehaviours() {
    if (_newBehaviours.empty() && _holes == 0) return;
    std::sort(_newBehaviours.begin(), _newBehaviours.end(), BehaviourBefore);
    _mergeScratch.clear();
    _mergeScratch.reserve(_behaviours.size() + _newBehaviours.size());
    size_t i = 0, j = 0;
    while (i < _behaviours.size() || j < _newBehaviours.size()) {
        if (i < _behaviours.size() && !_behaviours[i]) {
            ++i;
            continue;
        }
        // Merges two sorted lists. Orders 0, hole, 10 with a new 5 give 0, 5, 10. Once i reaches
        // the end, the loop condition guarantees that a new one is left.
        bool takeNew = i == _behaviours.size() ||
                       (j < _newBehaviours.size() && BehaviourBefore(_newBehaviours[j], _behaviours[i]));
        _mergeScratch.push_back(takeNew ? _newBehaviours[j++] : _behaviours[i++]);
    }
    _behaviours.swap(_mergeScratch);
    for (size_t k = 0; k < _behaviours.size(); ++k) _behaviours[k]->_behaviourSlot = static_cast<int32_t>(k);
    _newBehaviours.clear();
    _holes = 0;
    // Merging moves components to other positions, so the hook lists and their slots are made
    // again in the new order.
    RebuildHookLists();
}

void World::RebuildHookLists() {
    static constexpr uint8_t kHookOf[kHookLists] = {kHookUpdate, kHookLateUpdate, kHookFixedUpdate};
    for (auto& list : _hookLists) list.clear();
    for (Component* c : _behaviours) {
        const bool runnable = c->_started && c->_enabledInHierarchy;
        for (int k = 0; k < kHookLists; ++k) {
            if (!(c->_hooks & kHookOf[k])) continue;
            c->_hookSlots[k] = static_cast<int32_t>(_hookLists[k].size());
            _hookLists[k].push_back({c, runnable});
        }
    }
}

void World::NoteRunnable(Component& c) {
    const bool runnable = c._started && c._enabledInHierarchy;
    for (int k = 0; k < kHookLists; ++k) {
        const auto slot = static_cast<size_t>(c._hookSlots[k]);
        if (c._hookSlots[k] >= 0 && slot < _hookLists[k].size() && _hookLists[k][slot].component == &c)
            _hookLists[k][slot].runnable = runnable;
    }
}

template <void (Component::*Hook)()>
void World::RunHookList(HookList which) {
    // The list itself changes only between the phases (MergeNewBehaviours); during them callbacks only flip
    // flags, so an index walk sees every change a callback makes to a later entry.
    const std::vector<HookEntry>& list = _hookLists[which];
    for (size_t i = 0; i < list.size(); ++i) {
        const HookEntry& e = list[i];
        if (e.runnable) (e.component->*Hook)();
    }
}

void World::RunFixedUpdate() {
    RunHookList<&Component::FixedUpdate>(kFixedUpdateList);
}

void World::RunStart() {
    // A Start may enable further components; they queue themselves again and are started in this
    // same call.
    while (!_pendingStart.empty()) {
        _startBatch.clear();
        for (ObjectId id : _pendingStart)
            if (auto* c = static_cast<Component*>(Object::Resolve(id))) _startBatch.push_back(c);
        _pendingStart.clear();
        std::sort(_startBatch.begin(), _startBatch.end(), BehaviourBefore);
        // Ids again, not pointers: a Start may destroy a component later in the batch.
        _startIds.clear();
        for (Component* c : _startBatch) _startIds.push_back(c->Id());
        for (ObjectId id : _startIds) {
            auto* c = static_cast<Component*>(Object::Resolve(id));
            if (!c) continue;
            // Cleared even if the component is disabled now, so that Refresh can queue it again
            // when it is next enabled.
            c->_pendingStart = false;
            if (c->_started || !c->_enabledInHierarchy) continue;
            c->_started = true;
            NoteRunnable(*c);
            c->Start();
        }
    }
}

void World::RunUpdate() {
    RunHookList<&Component::Update>(kUpdateList);
}

void World::RunLateUpdate() {
    RunHookList<&Component::LateUpdate>(kLateUpdateList);
}

// --- deferred destroys

void World::MarkForDestroy(Object& object, float delay) {
    // The object reads as marked at once, even when the delay puts the destroy itself off.
    if (auto* go = dynamic_cast<GameObject*>(&object)) go->_markedForDestroy = true;
    _destroyQueue.push_back({object.Id(), Time::time() + static_cast<double>(std::max(0.0f, delay))});
}

void World::ProcessDestroys(double now) {
    if (_destroyQueue.empty()) return;
    _destroyScratch.clear();
    // Callbacks run by DestroyNow may request more destroys. Those land in the emptied
    // _destroyQueue and wait for the next call, leaving the list walked here unchanged.
    _destroyScratch.swap(_destroyQueue);
    for (const DestroyRequest& r : _destroyScratch) {
        // The margin absorbs rounding: a request due at 2.0 is carried out at 1.99999995.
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
