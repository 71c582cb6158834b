// Every change of the scene tree, in two phases (the rule is in World.h): the state of the whole subtree
// first, then the callbacks from a list of ids.

#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace horde {

// --- passes

void World::EndPass() {
    // The depth stays at 1 while callbacks run, so a change made inside a callback opens a pass at
    // depth 2, takes the early return below and only adds to the list being delivered.
    assert(_passDepth > 0 && "EndPass without BeginPass");
    if (_passDepth > 1) {
        --_passDepth;  // an outer pass delivers what this change queued
        return;
    }
    // Callbacks may add components or children to objects that are already dying. MarkStragglers
    // finds and queues those, so the list is delivered again until nothing new turns up and Bury
    // sees the complete set.
    do {
        // Index loop over copies: deliveries queue more deliveries, and the list may grow under us.
        for (size_t i = 0; i < _deliveries.size(); ++i) {
            Delivery d = _deliveries[i];
            Deliver(d);
        }
        _deliveries.clear();
    } while (MarkStragglers());
    Bury();
    --_passDepth;
    // Freeing comes after the depth is back to 0, so a destructor that destroys something runs a
    // full pass of its own.
    if (_memoryHolds == 0) FreeBuried();
}

// A delivery carries only an id and a kind of call. What actually happens depends on the
// component's state now, not when it was queued, and an id that no longer resolves is dropped.
void World::Deliver(const Delivery& d) {
    auto* c = static_cast<Component*>(Object::Resolve(d.id));
    if (!c) return;
    switch (d.call) {
        case Call::Wake:
            if (!c->_awake && !c->_destroying) {
                // Set before the call, so a second Wake cannot run Awake twice. If Awake destroys
                // the component, the memory lasts until the end of the pass and the Refresh below
                // sees _destroying.
                c->_awake = true;
                c->Awake();
            }
            Refresh(*c);
            break;
        case Call::Refresh:
            Refresh(*c);
            break;
        case Call::Destroy:
            // Destroy can be queued twice, once for the component alone and once with its object;
            // the second is ignored.
            if (c->_destroyed) break;
            Refresh(*c);  // the OnDisable it is owed comes first
            c->_destroyed = true;
            c->StopAllRoutines();
            c->StopAllTimers();
            c->CancelInvoke();
            // A component that never woke gets no OnDestroy.
            if (c->_awake) c->OnDestroy();
            RemoveBehaviour(*c);
            break;
    }
}

// Compares the state the component should have with the one it was last told about, so repeated
// requests collapse. An object switched off and on again within one callback queues two Refreshes;
// both find want unchanged and neither OnDisable nor OnEnable runs.
void World::Refresh(Component& c) {
    const GameObject& o = *c._gameObject;
    // Only an inactive object or a dying component loses its routines and timers; clearing
    // _enabled alone leaves them running.
    if (!o._activeInHierarchy || c._destroying) {
        c.StopAllRoutines();
        c.StopAllTimers();
    }
    bool want = c._awake && !c._destroying && c._enabled && o._activeInHierarchy;
    if (want == c._enabledInHierarchy) return;
    c._enabledInHierarchy = want;
    NoteRunnable(c);
    if (want) {
        // _pendingStart stays set until RunStart takes the id, so switching off and on before that
        // does not queue it twice.
        if (!c._started && !c._pendingStart) {
            c._pendingStart = true;
            _pendingStart.push_back(c.Id());
        }
        c.OnEnable();
    } else {
        c.OnDisable();
    }
}

void World::ReleaseMemory() {
    assert(_memoryHolds > 0 && "ReleaseMemory without HoldMemory");
    // Inside a pass the freeing is left to EndPass, since deliveries may still be using the buried
    // objects.
    if (--_memoryHolds == 0 && _passDepth == 0) FreeBuried();
}

// --- activation

void World::PropagateActive(GameObject& object, bool parentActive) {
    bool now = parentActive && object._activeSelf;
    // The walk ends where the effective state does not change. A child with _activeSelf false
    // under a parent being switched on stays inactive, and nothing below it is visited or queued.
    if (now == object._activeInHierarchy) return;
    object._activeInHierarchy = now;
    // Components are queued before the children, so a parent's callbacks run before those of its
    // subtree.
    for (const auto& c : object._components) Enqueue(*c, Call::Refresh);
    for (const auto& child : object._children) PropagateActive(*child, now);
}

void World::SetActive(GameObject& object, bool value) {
    if (object._activeSelf == value) return;
    BeginPass();
    object._activeSelf = value;
    PropagateActive(object, object._parent ? object._parent->_activeInHierarchy : true);
    EndPass();
}

void World::SetEnabled(Component& c, bool value) {
    if (c._enabled == value) return;
    BeginPass();
    c._enabled = value;
    Enqueue(c, Call::Refresh);
    EndPass();
}

// --- the tree

std::vector<std::unique_ptr<GameObject>>& World::SiblingsOf(GameObject& object) {
    // An object without a parent must be in the _roots of its _scene; Detach relies on _parent and
    // _scene still naming the list that owns it.
    return object._parent ? object._parent->_children : object._scene->_roots;
}

// Hands ownership to the caller and keeps the order of the other siblings. _parent and _scene are
// left as they were, and dropping the result deletes the object with its subtree.
std::unique_ptr<GameObject> World::Detach(GameObject& object) {
    auto& siblings = SiblingsOf(object);
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == &object) {
            std::unique_ptr<GameObject> owned = std::move(*it);
            siblings.erase(it);
            return owned;
        }
    }
    assert(false && "object missing from its parent's children");
    return nullptr;
}

void World::SetScene(GameObject& object, Scene* scene) {
    object._scene = scene;
    for (const auto& child : object._children) SetScene(*child, scene);
}

void World::SetParent(GameObject& object, GameObject* parent) {
    if (object._parent == parent) return;
    // Walks up from the new parent. With A over B over C, putting A under C visits C, B, then A
    // and is refused; otherwise the branch would own itself. A null parent skips the walk.
    for (GameObject* p = parent; p; p = p->_parent) {
        if (p == &object) {
            assert(false &&
                   "cannot parent an object under itself or its own child; pick a parent outside its "
                   "subtree");
            return;
        }
    }
    BeginPass();
    // Has to come before _parent and _scene change, as they select the list to search.
    std::unique_ptr<GameObject> owned = Detach(object);
    object._parent = parent;
    // An object that becomes a root joins the active scene, even if it came from another one.
    Scene* scene = parent ? parent->_scene : _active;
    SetScene(object, scene);
    (parent ? parent->_children : scene->_roots).push_back(std::move(owned));
    object._transform->ParentChanged();
    PropagateActive(object, parent ? parent->_activeInHierarchy : true);
    EndPass();
}

void World::SetSiblingIndex(GameObject& object, int index) {
    auto& siblings = SiblingsOf(object);
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& o) { return o.get() == &object; });
    if (it == siblings.end()) return;
    // The index counts positions after the object is taken out. In A, B, C, moving A to 1 leaves
    // B, C and gives B, A, C; an index of 99 is clamped to 2, the end.
    std::unique_ptr<GameObject> owned = std::move(*it);
    siblings.erase(it);
    size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), std::move(owned));
}

void World::DontDestroyOnLoad(GameObject& object) {
    if (object._parent) {
        assert(false && "DontDestroyOnLoad works on root objects only; call it on the root");
        return;
    }
    if (!_survivors) _survivors = &NewScene("DontDestroyOnLoad", -1);
    if (object._scene == _survivors) return;
    // No pass is needed: a root stays a root, so its active state does not change and no callback
    // is due.
    std::unique_ptr<GameObject> owned = Detach(object);
    SetScene(object, _survivors);
    _survivors->_roots.push_back(std::move(owned));
}

// --- destroying

void World::MarkDying(GameObject& root) {
    if (root._destroying) return;
    // The stamp tells the objects marked by this call from children already dying through an
    // earlier one, which have their own Destroy deliveries queued.
    const uint32_t stamp = ++_deathStamp;
    // Pre-order, as activation: OnDisable of an object's components, then of its children.
    auto mark = [&](auto& self, GameObject& o) -> void {
        o._destroying = true;
        o._markedForDestroy = true;
        o._deathStamp = stamp;
        _dying.push_back(&o);
        for (const auto& c : o._components) {
            if (c->_destroying) continue;  // destroyed on its own earlier in this pass
            c->_destroying = true;
            Enqueue(*c, Call::Refresh);
        }
        for (const auto& child : o._children)
            if (!child->_destroying) self(self, *child);
    };
    mark(mark, root);
    // OnDestroy parents first, breadth first over what this call marked.
    _breadthScratch.clear();
    // With root R, children A and B, and C under A, the Refreshes above go R, A, C, B while the
    // Destroys go R, A, B, C.
    _breadthScratch.push_back(&root);
    for (size_t i = 0; i < _breadthScratch.size(); ++i)
        for (const auto& child : _breadthScratch[i]->_children)
            if (child->_deathStamp == stamp) _breadthScratch.push_back(child.get());
    for (GameObject* o : _breadthScratch)
        for (const auto& c : o->_components) Enqueue(*c, Call::Destroy);
}

bool World::MarkStragglers() {
    bool any = false;
    for (size_t i = 0; i < _dying.size(); ++i) {  // grows as children are marked
        // Refers to the object itself, not to the slot in _dying, so it stays valid when MarkDying
        // makes that vector grow.
        GameObject& o = *_dying[i];
        for (const auto& c : o._components) {
            if (c->_destroying) continue;
            c->_destroying = true;
            Enqueue(*c, Call::Refresh);
            Enqueue(*c, Call::Destroy);
            any = true;
        }
        for (const auto& child : o._children) {
            if (child->_destroying) continue;
            MarkDying(*child);
            any = true;
        }
    }
    return any;
}

// Called from a callback, this only marks and queues; OnDestroy then comes later in the outer
// pass, after the deliveries already in the list.
void World::DestroyNow(GameObject& object) {
    if (object._destroying || !Object::IsAlive(object.Id())) return;
    BeginPass();
    MarkDying(object);
    EndPass();
}

void World::DestroyNow(Component& c) {
    if (&c == c._gameObject->_transform) {
        assert(false && "a Transform cannot be destroyed; destroy its GameObject instead");
        return;
    }
    if (c._destroying || !Object::IsAlive(c.Id())) return;
    BeginPass();
    c._destroying = true;
    // The component stays in its object's list until Bury, so loops over that list are not
    // disturbed during the pass.
    _dyingComponents.push_back(&c);
    Enqueue(c, Call::Refresh);
    Enqueue(c, Call::Destroy);
    EndPass();
}

// Everything destroyed in the pass leaves the tree and reads as destroyed; the memory stays until FreeBuried.
void World::Bury() {
    // Only the top of each dying branch is detached; its descendants move along, owned by their
    // parents. The pointers in _dying stay valid because _buriedObjects now owns those tops.
    for (GameObject* o : _dying)
        if (!o->_parent || !o->_parent->_destroying) _buriedObjects.push_back(Detach(*o));
    for (GameObject* o : _dying) {
        for (const auto& c : o->_components) c->Retire();
        o->Retire();
    }
    for (Component* c : _dyingComponents) {
        GameObject& o = *c->_gameObject;
        if (o._destroying) continue;  // went with its object
        auto& list = o._components;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() == c) {
                _buriedComponents.push_back(std::move(*it));
                list.erase(it);
                break;
            }
        }
        // Rebuilt from the components that are left, since another one may use the same hook as
        // the one removed.
        o._messageHooks = 0;
        for (const auto& left : list) o._messageHooks |= left->_hooks & kMessageHooks;
        c->Retire();
    }
    _dying.clear();
    _dyingComponents.clear();
}

void World::FreeBuried() {
    if (_freeing) return;  // a destructor destroyed something: the loop below frees it too
    _freeing = true;
    while (!_buriedObjects.empty() || !_buriedComponents.empty()) {
        // Swapped out first, so a destructor that buries more appends to the _buried lists and not
        // to the vector being cleared. The loop then takes another round.
        _freeComponents.swap(_buriedComponents);
        _freeObjects.swap(_buriedObjects);
        _freeComponents.clear();
        _freeObjects.clear();
    }
    _freeing = false;
}

// Entries are blanked, not erased, because RunHookList may be walking the list by index. _holes
// makes the next MergeNewBehaviours close the gaps. The pointer comparisons keep an outdated slot
// from blanking another component's entry.
void World::RemoveBehaviour(Component& c) {
    if (c._behaviourSlot >= 0 && static_cast<size_t>(c._behaviourSlot) < _behaviours.size() &&
        _behaviours[static_cast<size_t>(c._behaviourSlot)] == &c) {
        _behaviours[static_cast<size_t>(c._behaviourSlot)] = nullptr;
        ++_holes;
    }
    c._behaviourSlot = -1;
    for (int k = 0; k < kHookLists; ++k) {
        const auto slot = static_cast<size_t>(c._hookSlots[k]);
        if (c._hookSlots[k] >= 0 && slot < _hookLists[k].size() && _hookLists[k][slot].component == &c)
            _hookLists[k][slot] = {nullptr, false};
        c._hookSlots[k] = -1;
    }
    std::erase(_newBehaviours, &c);
}

void World::DestroyRoots(Scene& scene) {
    assert(_passDepth == 0 &&
           "scenes are emptied between frames, not from inside a lifecycle callback; load or unload scenes "
           "through SceneManager");
    // The callbacks may create roots in the scene again: repeat until it stays empty.
    while (!scene._roots.empty() && _passDepth == 0) {
        BeginPass();
        // Marking leaves _roots untouched until Bury, so the index walk is sound. All roots share
        // one pass: each is marked before the first callback runs, the last root first.
        for (size_t i = scene._roots.size(); i-- > 0;) MarkDying(*scene._roots[i]);
        EndPass();
    }
}

void World::DestroyAll() {
    _loads.clear();
    while (!_scenes.empty()) {
        Scene& scene = *_scenes.back();
        DestroyRoots(scene);
        _scenes.pop_back();
    }
    _active = nullptr;
    _survivors = nullptr;
    _behaviours.clear();
    for (auto& list : _hookLists) list.clear();
    _newBehaviours.clear();
    _pendingStart.clear();
    _holes = 0;
}

}  // namespace horde
