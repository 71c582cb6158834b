// Scenes: the build list, loads in place and additive ones, unloads, and the scene of survivors.

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace horde {

Scene& World::NewScene(std::string name, int buildIndex) {
    // Each Scene is allocated on its own, so the returned reference and pointers such as _active
    // stay valid when _scenes grows.
    _scenes.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), buildIndex)));
    return *_scenes.back();
}

void World::RequestLoad(int buildIndex) {
    // Only noted here: ProcessSceneLoads acts on it, the last request before that wins, and a
    // negative index is ignored there.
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
    // With one frame left, the next ProcessSceneLoads already carries it out. The mode is not read
    // for an unload.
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
    // Put back afterwards, so a Populate nested in another returns to the outer target.
    Scene* previous = _populateTarget;
    _populateTarget = &scene;
    if (def->populate) def->populate(scene);
    _populateTarget = previous;
}

void World::UnloadScene(Scene& scene) {
    DestroyRoots(scene);
    if (_active == &scene) _active = nullptr;
    std::erase_if(_scenes, [&](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
    if (!_active) {
        // Without a break the last match wins, so the newest remaining scene becomes active. If
        // only survivors are left, an empty scene is made so that there is an active one.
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
    // Walks a copy because a callback may call DontDestroyOnLoad, whose first use adds a scene to
    // _scenes.
    for (Scene* s : old) DestroyRoots(*s);
    std::erase_if(_scenes, [&](const std::unique_ptr<Scene>& s) { return s.get() != _survivors; });
    const BuildScene* def = SceneManager::GetBuildScene(index);
    // An index outside the build list still gives a scene, empty and named "Missing"; Populate
    // logs the error.
    Scene& scene = NewScene(def ? def->name : "Missing", index);
    _active = &scene;
    Populate(scene, index);
}

void World::ProcessSceneLoads() {
    if (_requestedSingleLoad >= 0) {
        int index = _requestedSingleLoad;
        // Reset before loading, so a load requested by the callbacks or by populate is kept for
        // the next call.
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
            // A load queued with 2 frames has 1 left after the first call and shows 0.9 * (1 -
            // 1/3) = 0.6; the second call loads it.
            load.op->_progress = 0.9f * (1.0f - static_cast<float>(load.framesLeft) / 3.0f);
            ++i;
            continue;
        }
        // Taken out of the list first, since the callbacks below may add loads and invalidate the
        // reference. The index stays, because the next entry has moved into this place.
        PendingLoad done = std::move(load);
        _loads.erase(_loads.begin() + static_cast<std::ptrdiff_t>(i));
        if (done.unload) {
            for (const auto& s : _scenes) {
                if (s->buildIndex() == done.buildIndex && s.get() != _survivors) {
                    UnloadScene(*s);
                    // UnloadScene erases from _scenes, so the loop must not go on. Of several
                    // scenes with this index, the first goes.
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
        // Raised last, so handlers see the operation as done.
        done.op->completed.Raise();
    }
}

}  // namespace horde
