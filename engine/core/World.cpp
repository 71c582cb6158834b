#include "engine/core/World.h"

#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace horde {

namespace {
bool BehaviourBefore(const Component* a, const Component* b) {
    int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
    return oa != ob ? oa < ob : World::SequenceOf(*a) < World::SequenceOf(*b);
}
}  // namespace

World::World(Engine& engine) : _engine(engine) {
    _active = &NewScene("Untitled", -1);
}

World::~World() {
    DestroyAll();
}

Scene& World::NewScene(std::string name, int buildIndex) {
    _scenes.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), buildIndex)));
    return *_scenes.back();
}

GameObject* World::CreateObject(std::string name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject* object = owned.get();
    object->_sequence = ++_sequence;
    auto transform = std::make_unique<Transform>();
    object->_transform = transform.get();
    Attach(*object, std::move(transform), kHookNone);
    if (parent) {
        GameObject& p = parent->gameObject();
        object->_parent = &p;
        object->_scene = p._scene;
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
    if (hooks == kHookNone) c->_started = true;  // nothing to gate
    object._components.push_back(std::move(component));
    if (hooks & (kHookUpdate | kHookLateUpdate | kHookFixedUpdate)) _newBehaviours.push_back(c);
    if (_batchDepth > 0) {
        _batchWake.push_back(c->Id());
    } else {
        Wake(*c);
    }
    return c;
}

void World::BeginBatch() {
    ++_batchDepth;
}

void World::EndBatch() {
    assert(_batchDepth > 0 && "EndBatch without BeginBatch");
    if (--_batchDepth > 0) return;
    std::vector<ObjectId> wake;
    wake.swap(_batchWake);
    for (ObjectId id : wake)
        if (auto* c = static_cast<Component*>(Object::Resolve(id))) Wake(*c);
}

void World::Wake(Component& c) {
    if (c._awake || c._destroying) return;
    c._awake = true;
    c.Awake();
    if (Object::IsAlive(c.Id())) RefreshEnabled(c);
}

void World::RefreshEnabled(Component& c) {
    bool want = c._awake && !c._destroying && c._enabled && c._gameObject->_activeInHierarchy;
    if (want == c._enabledInHierarchy) return;
    c._enabledInHierarchy = want;
    if (want) {
        if (!c._started && !c._pendingStart) {
            c._pendingStart = true;
            _pendingStart.push_back(c.Id());
        }
        c.OnEnable();
    } else {
        c.OnDisable();
    }
}

void World::SetEnabled(Component& c, bool value) {
    if (c._enabled == value) return;
    c._enabled = value;
    RefreshEnabled(c);
}

void World::SetActive(GameObject& object, bool value) {
    if (object._activeSelf == value) return;
    object._activeSelf = value;
    bool parentActive = object._parent ? object._parent->_activeInHierarchy : true;
    RefreshHierarchy(object, parentActive);
}

void World::RefreshHierarchy(GameObject& object, bool parentActive) {
    bool now = parentActive && object._activeSelf;
    if (now == object._activeInHierarchy) return;
    object._activeInHierarchy = now;
    ObjectId id = object.Id();
    // Index loops: a callback may add components or children.
    for (size_t i = 0; i < object._components.size(); ++i) {
        Component& c = *object._components[i];
        if (!now) c.StopAllRoutines();
        RefreshEnabled(c);
        if (!Object::IsAlive(id)) return;
    }
    for (size_t i = 0; i < object._children.size(); ++i) {
        RefreshHierarchy(*object._children[i], now);
        if (!Object::IsAlive(id)) return;
    }
}

std::vector<std::unique_ptr<GameObject>>& World::SiblingsOf(GameObject& object) {
    return object._parent ? object._parent->_children : object._scene->_roots;
}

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

namespace {
void SetSceneRecursive(GameObject& object, Scene* scene, auto& self) {
    self(object, scene);
    for (const auto& child : object.children()) SetSceneRecursive(*child, scene, self);
}
}  // namespace

void World::SetParent(GameObject& object, GameObject* parent) {
    if (object._parent == parent) return;
    for (GameObject* p = parent; p; p = p->_parent) {
        assert(p != &object && "cannot parent an object under its own child");
        if (p == &object) return;
    }
    std::unique_ptr<GameObject> owned = Detach(object);
    object._parent = parent;
    Scene* scene = parent ? parent->_scene : _active;
    auto setScene = [](GameObject& o, Scene* s) { o._scene = s; };
    SetSceneRecursive(object, scene, setScene);
    if (parent) {
        parent->_children.push_back(std::move(owned));
    } else {
        scene->_roots.push_back(std::move(owned));
    }
    RefreshHierarchy(object, parent ? parent->_activeInHierarchy : true);
}

void World::SetSiblingIndex(GameObject& object, int index) {
    auto& siblings = SiblingsOf(object);
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& o) { return o.get() == &object; });
    if (it == siblings.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    siblings.erase(it);
    size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(siblings.size())));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), std::move(owned));
}

void World::MarkForDestroy(Object& object, float delay) {
    if (auto* go = dynamic_cast<GameObject*>(&object)) go->_markedForDestroy = true;
    _destroyQueue.push_back({object.Id(), Time::time() + static_cast<double>(std::max(0.0f, delay))});
}

void World::BeginDestroy(GameObject& object, bool& changed) {
    object._markedForDestroy = true;
    for (size_t i = 0; i < object._components.size(); ++i) {
        Component& c = *object._components[i];
        if (c._destroying) continue;
        c._destroying = true;
        bool was = c._enabledInHierarchy;
        RefreshEnabled(c);  // OnDisable
        changed |= was;
    }
    for (size_t i = 0; i < object._children.size(); ++i) BeginDestroy(*object._children[i], changed);
}

void World::FinishDestroy(Component& c) {
    c.StopAllRoutines();
    c.CancelInvoke();
    c.OnDestroy();
    RemoveBehaviour(c);
}

void World::RemoveBehaviour(Component& c) {
    if (c._behaviourSlot >= 0 && static_cast<size_t>(c._behaviourSlot) < _behaviours.size() &&
        _behaviours[static_cast<size_t>(c._behaviourSlot)] == &c) {
        _behaviours[static_cast<size_t>(c._behaviourSlot)] = nullptr;
        ++_holes;
    }
    c._behaviourSlot = -1;
    std::erase(_newBehaviours, &c);
}

void World::DestroyNow(GameObject& object) {
    if (!Object::IsAlive(object.Id())) return;
    ObjectId id = object.Id();
    bool changed = false;
    BeginDestroy(object, changed);
    if (!Object::IsAlive(id)) return;  // an OnDisable destroyed it already
    // OnDestroy for the whole subtree, parents first.
    std::vector<GameObject*> order{&object};
    for (size_t i = 0; i < order.size(); ++i)
        for (const auto& child : order[i]->_children) order.push_back(child.get());
    for (GameObject* o : order)
        for (size_t i = 0; i < o->_components.size(); ++i) FinishDestroy(*o->_components[i]);
    if (!Object::IsAlive(id)) return;
    std::unique_ptr<GameObject> owned = Detach(object);
    owned.reset();
}

void World::DestroyNow(Component& c) {
    if (&c == c._gameObject->_transform) {
        assert(false && "a Transform cannot be destroyed; destroy its GameObject instead");
        return;
    }
    if (c._destroying) return;
    c._destroying = true;
    ObjectId id = c.Id();
    RefreshEnabled(c);
    if (!Object::IsAlive(id)) return;
    FinishDestroy(c);
    auto& list = c._gameObject->_components;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &c) {
            std::unique_ptr<Component> owned = std::move(*it);
            list.erase(it);
            return;
        }
    }
}

void World::DontDestroyOnLoad(GameObject& object) {
    if (object._parent) {
        assert(false && "DontDestroyOnLoad works on root objects only");
        return;
    }
    if (!_survivors) _survivors = &NewScene("DontDestroyOnLoad", -1);
    if (object._scene == _survivors) return;
    std::unique_ptr<GameObject> owned = Detach(object);
    auto setScene = [this](GameObject& o, Scene*) { o._scene = _survivors; };
    SetSceneRecursive(object, _survivors, setScene);
    _survivors->_roots.push_back(std::move(owned));
}

void World::DestroyAll() {
    _loads.clear();
    while (!_scenes.empty()) {
        Scene& scene = *_scenes.back();
        while (!scene._roots.empty()) DestroyNow(*scene._roots.back());
        _scenes.pop_back();
    }
    _active = nullptr;
    _survivors = nullptr;
    _behaviours.clear();
    _newBehaviours.clear();
    _pendingStart.clear();
}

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

// --- scenes
// ------------------------------------------------------------------------------------------------------

void World::RequestLoad(int buildIndex) {
    _requestedSingleLoad = buildIndex;
}

std::shared_ptr<AsyncOperation> World::RequestLoadAsync(int buildIndex, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    // Two frames of loading, so that progress is seen below 1 before the scene appears.
    _loads.push_back({buildIndex, mode, op, 2, false});
    return op;
}

std::shared_ptr<AsyncOperation> World::RequestUnloadAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    _loads.push_back({buildIndex, LoadSceneMode::Additive, op, 1, true});
    return op;
}

void World::Populate(Scene& scene, int buildIndex) {
    const BuildScene* def = nullptr;
    if (buildIndex >= 0 && static_cast<size_t>(buildIndex) < _buildScenes.size())
        def = &_buildScenes[static_cast<size_t>(buildIndex)];
    if (!def) {
        Log::Error("scene {} is not in the build list", buildIndex);
        return;
    }
    Scene* previous = _populateTarget;
    _populateTarget = &scene;
    if (def->populate) def->populate(scene);
    _populateTarget = previous;
}

void World::UnloadScene(Scene& scene) {
    while (!scene._roots.empty()) DestroyNow(*scene._roots.back());
    if (_active == &scene) _active = nullptr;
    std::erase_if(_scenes, [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
    if (!_active) {
        for (const auto& s : _scenes)
            if (s.get() != _survivors) _active = s.get();
        if (!_active) _active = &NewScene("Untitled", -1);
    }
}

void World::LoadSingle(int index) {
    // Everything but the survivors goes.
    std::vector<Scene*> old;
    for (const auto& s : _scenes)
        if (s.get() != _survivors) old.push_back(s.get());
    for (Scene* s : old)
        while (!s->_roots.empty()) DestroyNow(*s->_roots.back());
    std::erase_if(_scenes, [&](const std::unique_ptr<Scene>& s) { return s.get() != _survivors; });
    const BuildScene* def = SceneManager::GetBuildScene(index);
    Scene& scene = NewScene(def ? def->name : "Missing", index);
    _active = &scene;
    Populate(scene, index);
}

void World::ProcessSceneLoads() {
    if (_requestedSingleLoad >= 0) {
        int index = _requestedSingleLoad;
        _requestedSingleLoad = -1;
        // Pending additive loads are dropped with the scenes they would have joined.
        for (auto& load : _loads) {
            load.op->_progress = 1;
            load.op->_done = true;
        }
        _loads.clear();
        LoadSingle(index);
    }
    for (size_t i = 0; i < _loads.size();) {
        PendingLoad& load = _loads[i];
        if (--load.framesLeft > 0) {
            load.op->_progress = 0.9f * (1.0f - static_cast<float>(load.framesLeft) / 3.0f);
            ++i;
            continue;
        }
        PendingLoad done = std::move(load);
        _loads.erase(_loads.begin() + static_cast<std::ptrdiff_t>(i));
        if (done.unload) {
            for (const auto& s : _scenes) {
                if (s->buildIndex() == done.buildIndex && s.get() != _survivors) {
                    UnloadScene(*s);
                    break;
                }
            }
        } else {
            if (done.mode == LoadSceneMode::Single) {
                LoadSingle(done.buildIndex);
            } else {
                const BuildScene* def = SceneManager::GetBuildScene(done.buildIndex);
                Populate(NewScene(def ? def->name : "Missing", done.buildIndex), done.buildIndex);
            }
        }
        done.op->_progress = 1;
        done.op->_done = true;
        done.op->completed.Raise();
    }
}

}  // namespace horde
