#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace horde {

class Engine;

// The objects of one engine: scenes, the lifecycle of components, the update lists and the destroy queue.
class World {
public:
    explicit World(Engine& engine);
    ~World();

    GameObject* CreateObject(std::string name, Transform* parent);
    Component* Attach(GameObject& object, std::unique_ptr<Component> component, uint8_t hooks);

    // Between BeginBatch and EndBatch, new components wait for their Awake and OnEnable, which then run in
    // creation order. Templates use it so that references inside the new tree are set before anyone wakes.
    void BeginBatch();
    void EndBatch();

    void SetActive(GameObject& object, bool value);
    void SetEnabled(Component& component, bool value);
    void SetParent(GameObject& object, GameObject* parent);
    void SetSiblingIndex(GameObject& object, int index);

    void MarkForDestroy(Object& object, float delay);
    void DestroyNow(GameObject& object);
    void DestroyNow(Component& component);
    void DontDestroyOnLoad(GameObject& object);
    void DestroyAll();

    // Frame phases, in the order the engine runs them.
    void MergeNewBehaviours();
    void RunFixedUpdate();
    void RunStart();
    void RunUpdate();
    void RunLateUpdate();
    void ProcessDestroys(double now);
    void ProcessSceneLoads();

    // Scenes.
    void SetBuildScenes(std::vector<BuildScene> scenes) { _buildScenes = std::move(scenes); }
    const std::vector<BuildScene>& buildScenes() const { return _buildScenes; }
    void RequestLoad(int buildIndex);
    std::shared_ptr<AsyncOperation> RequestLoadAsync(int buildIndex, LoadSceneMode mode);
    std::shared_ptr<AsyncOperation> RequestUnloadAsync(int buildIndex);
    Scene* activeScene() const { return _active; }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return _scenes; }

    // Components of type T on active objects of every loaded scene, in creation order.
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
    struct PendingLoad {
        int buildIndex;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> op;
        int framesLeft;
        bool unload;
    };

    void Wake(Component& c);
    void RefreshEnabled(Component& c);
    void RefreshHierarchy(GameObject& object, bool parentActive);
    void BeginDestroy(GameObject& object, bool& anyEnabledChanged);
    void FinishDestroy(Component& c);
    void RemoveBehaviour(Component& c);
    std::vector<std::unique_ptr<GameObject>>& SiblingsOf(GameObject& object);
    std::unique_ptr<GameObject> Detach(GameObject& object);
    Scene& NewScene(std::string name, int buildIndex);
    void Populate(Scene& scene, int buildIndex);
    void UnloadScene(Scene& scene);
    void LoadSingle(int buildIndex);

    Engine& _engine;
    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _active = nullptr;
    Scene* _survivors = nullptr;
    Scene* _populateTarget = nullptr;
    std::vector<BuildScene> _buildScenes;

    uint64_t _sequence = 0;
    std::vector<Component*> _behaviours;  // sorted on (execution order, creation); holes are nullptr
    std::vector<Component*> _newBehaviours;
    std::vector<Component*> _mergeScratch;
    size_t _holes = 0;
    std::vector<ObjectId> _pendingStart;
    std::vector<Component*> _startBatch;
    std::vector<ObjectId> _startIds;

    int _batchDepth = 0;
    std::vector<ObjectId> _batchWake;

    struct DestroyRequest {
        ObjectId id;
        double at;
    };
    std::vector<DestroyRequest> _destroyQueue;
    std::vector<DestroyRequest> _destroyScratch;

    std::vector<PendingLoad> _loads;
    int _requestedSingleLoad = -1;
};

// Components of type T on active objects of the loaded scenes, in creation order.
template <class T>
std::vector<T*> FindObjectsOfType();
template <class T>
T* FindObjectOfType();

}  // namespace horde
