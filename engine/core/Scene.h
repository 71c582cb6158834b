#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace horde {

class GameObject;

// A loaded scene: the root objects that came with it or were created while it was the active scene.
class Scene {
public:
    const std::string& name() const { return _name; }
    // -1 for scenes that are not in the build list (the engine's own scene of survivors).
    int buildIndex() const { return _buildIndex; }
    const std::vector<std::unique_ptr<GameObject>>& rootObjects() const { return _roots; }

private:
    friend class World;
    friend class GameObject;
    friend class Transform;
    Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex) {}
    std::string _name;
    int _buildIndex;
    std::vector<std::unique_ptr<GameObject>> _roots;
    bool _unloading = false;
};

// One entry of the build list; `populate` creates the scene's objects (from content or code).
struct BuildScene {
    std::string name;
    std::string path;
    std::function<void(Scene&)> populate;
};

// Progress of an asynchronous scene load or unload, from 0 to 1; `completed` is raised once when done.
class AsyncOperation {
public:
    float progress() const { return _progress; }
    bool isDone() const { return _done; }
    Event<> completed;

private:
    friend class World;
    float _progress = 0;
    bool _done = false;
};

enum class LoadSceneMode { Single, Additive };

// Scene loading of the running engine. A load in place happens at the end of the current frame and destroys
// every object that was not kept with DontDestroyOnLoad. Additive loads take a few frames and report
// progress.
class SceneManager {
public:
    static void SetBuildScenes(std::vector<BuildScene> scenes);
    static int sceneCountInBuildSettings();
    static const BuildScene* GetBuildScene(int buildIndex);

    static void LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(int buildIndex);

    static Scene* GetActiveScene();
    static size_t sceneCount();
    static Scene* GetSceneAt(size_t index);
    static Scene* GetSceneByBuildIndex(int buildIndex);
};

}  // namespace horde
