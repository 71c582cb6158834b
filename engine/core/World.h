#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace horde {

class Engine;

// The objects of one engine. Its jobs live in one source file each:
// - World.cpp: creating objects and components, and the batch that wakes a new tree in order;
// - WorldLifecycle.cpp: every change of the tree (activate, deactivate, enable, reparent, destroy), with the
//   rule below;
// - WorldUpdate.cpp: the update lists, Start, the frame's update phases and the queue of deferred destroys;
// - WorldScenes.cpp: scenes, loading and unloading them, the survivors of a load in place.
//
// Changing the tree from inside a callback. Every change runs in two phases: first the new state is set on
// the whole subtree at once (activeInHierarchy, enabled, destroying, the new parent), then the callbacks it
// causes (Awake, OnEnable, OnDisable, OnDestroy) are delivered from a list of ids, in order, each component
// at most once per transition. A change made from inside one of those callbacks, or from anything they call,
// is applied to the tree at once (so every read sees a consistent tree) and its callbacks join the end of the
// running pass. A callback is delivered only if it still matches the state when its turn comes: a component
// whose object was deactivated and reactivated again before its turn gets neither OnDisable nor OnEnable.
// Consequences a caller can rely on:
// - Moving or reactivating objects in OnDisable (the pool pattern) never makes a sibling miss its own
//   OnDisable, and the tree ends as the last change left it.
// - During a parent's OnEnable its active children already read as active (GetComponentsInChildren finds
//   them, routines start on them), though their own OnEnable may still be to come.
// - Destroy and DestroyImmediate of an object that is already being destroyed do nothing. OnDestroy runs
//   once per component, after its OnDisable.
// - DestroyImmediate from inside a pass takes effect when the pass ends: the objects get their callbacks in
//   it, then leave the tree and read as destroyed (Ref empty, Object::IsAlive false).
// - Memory of destroyed objects is released only once no callback can be running on it any more: after the
//   pass outside a frame, at the end of the frame's callbacks inside one. So a routine or handler that
//   destroys its own object goes on running on live memory until it returns or suspends (its routines are
//   stopped at their next suspension).
class World {
public:
    explicit World(Engine& engine);
    ~World();

    // --- creation (World.cpp)
    GameObject* CreateObject(std::string name, Transform* parent);
    Component* Attach(GameObject& object, std::unique_ptr<Component> component, uint8_t hooks);

    // Between BeginBatch and EndBatch, new components wait for their Awake and OnEnable, which then run in
    // creation order. Templates use it so that references inside the new tree are set before anyone wakes.
    void BeginBatch();
    void EndBatch();

    // --- tree changes (WorldLifecycle.cpp); the rule above
    void SetActive(GameObject& object, bool value);
    void SetEnabled(Component& component, bool value);
    void SetParent(GameObject& object, GameObject* parent);
    void SetSiblingIndex(GameObject& object, int index);
    void DestroyNow(GameObject& object);
    void DestroyNow(Component& component);
    void DontDestroyOnLoad(GameObject& object);
    void DestroyAll();

    // Keeps destroyed objects' memory while code that may be running on it is on the stack (the engine holds
    // it around a frame's callbacks and around every routine segment). Nestable.
    void HoldMemory() { ++_memoryHolds; }
    void ReleaseMemory();

    // Transforms whose world pose (or what their object carries for a watcher) changed since the last take,
    // as ids; the physics world takes them before each step and query. Transform::Watch decides who is noted.
    void NoteMoved(Transform& transform) { _movedTransforms.push_back(transform.Id()); }
    void TakeMovedTransforms(std::vector<ObjectId>& out) {
        out.clear();
        out.swap(_movedTransforms);
    }

    // --- frame phases, in the order the engine runs them (WorldUpdate.cpp)
    void MergeNewBehaviours();
    void RunFixedUpdate();
    void RunStart();
    void RunUpdate();
    void RunLateUpdate();
    void MarkForDestroy(Object& object, float delay);
    void ProcessDestroys(double now);
    void ProcessSceneLoads();

    // --- scenes (WorldScenes.cpp)
    void SetBuildScenes(std::vector<BuildScene> scenes) { _buildScenes = std::move(scenes); }
    const std::vector<BuildScene>& buildScenes() const { return _buildScenes; }
    void RequestLoad(int buildIndex);
    std::shared_ptr<AsyncOperation> RequestLoadAsync(int buildIndex, LoadSceneMode mode);
    std::shared_ptr<AsyncOperation> RequestUnloadAsync(int buildIndex);
    Scene* activeScene() const { return _active; }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return _scenes; }

    // Components of type T on active objects of every loaded scene, in creation order. A search of the whole
    // scene: for set-up, never per frame.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out) const {
        out.clear();
        for (const auto& scene : _scenes)
            for (const auto& root : scene->rootObjects()) root->GetComponentsInChildren<T>(out, false);
        std::sort(out.begin(), out.end(),
                  [](const T* a, const T* b) { return SequenceOf(*a) < SequenceOf(*b); });
    }
    static uint64_t SequenceOf(const Component& c) { return c._sequence; }

    size_t behaviourCount() const { return _behaviours.size(); }

private:
    // --- lifecycle passes
    enum class Call : uint8_t {
        Wake,     // Awake if not yet awake, then as Refresh
        Refresh,  // OnEnable or OnDisable if the state calls for it; routines stop on inactive objects
        Destroy,  // OnDestroy once, after the OnDisable that Refresh owes
    };
    struct Delivery {
        ObjectId id;
        Call call;
    };
    void BeginPass() { ++_passDepth; }
    void EndPass();
    void Enqueue(Component& c, Call call) { _deliveries.push_back({c.Id(), call}); }
    void Deliver(const Delivery& d);
    void Refresh(Component& c);
    // Phase one of activation changes: sets activeInHierarchy below `object` and queues the components whose
    // object changed.
    void PropagateActive(GameObject& object, bool parentActive);
    // Phase one of a destroy: marks the subtree and queues OnDisable (pre-order) then OnDestroy (parents
    // first).
    void MarkDying(GameObject& object);
    // Objects that joined a dying tree during the pass (created or moved under it) die with it.
    bool MarkStragglers();
    void Bury();
    void FreeBuried();
    void RemoveBehaviour(Component& c);
    std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject& object);
    std::unique_ptr<GameObject> Detach(GameObject& object);
    static void SetScene(GameObject& object, Scene* scene);
    void DestroyRoots(Scene& scene);

    // --- scenes
    struct PendingLoad {
        int buildIndex;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> op;
        int framesLeft;
        bool unload;
    };
    Scene& NewScene(std::string name, int buildIndex);
    void Populate(Scene& scene, int buildIndex);
    void UnloadScene(Scene& scene);
    void LoadSingle(int buildIndex);

    Engine& _engine;

    // Scenes and their loading.
    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _active = nullptr;
    Scene* _survivors = nullptr;
    Scene* _populateTarget = nullptr;
    std::vector<BuildScene> _buildScenes;
    std::vector<PendingLoad> _loads;
    int _requestedSingleLoad = -1;

    // Creation and waking.
    uint64_t _sequence = 0;
    int _batchDepth = 0;
    std::vector<ObjectId> _batchWake;

    // Lifecycle passes and the memory of destroyed objects.
    int _passDepth = 0;
    uint32_t _deathStamp = 0;
    std::vector<GameObject*> _breadthScratch;
    std::vector<Delivery> _deliveries;  // of the running pass; grows while it runs
    std::vector<GameObject*> _dying;    // objects destroyed in the running pass
    std::vector<Component*> _dyingComponents;
    int _memoryHolds = 0;
    bool _freeing = false;
    std::vector<std::unique_ptr<GameObject>> _buriedObjects;  // out of the tree, ids retired, memory kept
    std::vector<std::unique_ptr<Component>> _buriedComponents;
    std::vector<std::unique_ptr<GameObject>> _freeObjects;  // scratch of FreeBuried
    std::vector<std::unique_ptr<Component>> _freeComponents;

    std::vector<ObjectId> _movedTransforms;

    // Update lists. Each hook has a dense list of what to call, in order, with the one flag the frame loop
    // needs beside it (started and enabled), kept by the lifecycle as it changes; holes are {nullptr, false}.
    struct HookEntry {
        Component* component;
        bool runnable;
    };
    enum HookList : uint8_t { kUpdateList, kLateUpdateList, kFixedUpdateList, kHookLists };
    void NoteRunnable(Component& c);
    void RebuildHookLists();
    template <void (Component::*Hook)()>
    void RunHookList(HookList list);
    std::vector<HookEntry> _hookLists[kHookLists];
    std::vector<Component*> _behaviours;  // sorted on (execution order, creation); holes are nullptr
    std::vector<Component*> _newBehaviours;
    std::vector<Component*> _mergeScratch;
    size_t _holes = 0;
    std::vector<ObjectId> _pendingStart;
    std::vector<Component*> _startBatch;
    std::vector<ObjectId> _startIds;

    // Deferred destroys.
    struct DestroyRequest {
        ObjectId id;
        double at;
    };
    std::vector<DestroyRequest> _destroyQueue;
    std::vector<DestroyRequest> _destroyScratch;
};

// The world of the running engine.
World& CurrentWorld();

// Components of type T on active objects of the loaded scenes, in creation order. Searches the whole scene:
// for set-up, never per frame.
template <class T>
std::vector<T*> FindObjectsOfType() {
    std::vector<T*> out;
    CurrentWorld().FindObjectsOfType(out);
    return out;
}
template <class T>
T* FindObjectOfType() {
    std::vector<T*> all = FindObjectsOfType<T>();
    return all.empty() ? nullptr : all.front();
}

}  // namespace horde
