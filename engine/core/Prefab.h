#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace horde {

class PrefabInstance;

// A template of an object tree. Every Instantiate builds a fresh copy; references inside the template resolve
// to objects of that copy. Objects and components are created in the order they are listed, then configured,
// then woken (Awake, OnEnable) in the same order, so a pool listed before its user is ready when the user
// wakes.
class Prefab {
public:
    struct ComponentSpec {
        std::string type;
        std::function<Component*(GameObject&)> create;
        // Sets the fields of the new component; may resolve references through the instance.
        std::function<void(Component&, const PrefabInstance&)> configure;
    };
    struct Node {
        std::string name;
        bool active = true;
        int layer = 0;
        Vec3 position{0};  // local to the parent
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1};
        std::vector<ComponentSpec> components;
        std::vector<Node> children;
    };

    Prefab() = default;
    explicit Prefab(Node root) : _root(std::move(root)) {}
    // A template built by code: `build` fills the fresh root object (its name is the template's).
    static std::shared_ptr<Prefab> FromBuilder(std::string name, std::function<void(GameObject& root)> build);

    const std::string& name() const { return _root.name; }
    Node& root() { return _root; }
    const Node& root() const { return _root; }

    // The copy keeps the template's name. Placed at the parent's origin with the template's local pose.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    // The root is placed at the world pose before anything of the copy wakes, so Awake and OnEnable read it.
    GameObject* Instantiate(Transform* parent, const Vec3& worldPosition, const Quat& worldRotation) const;

    // Pre-order index of every node (root 0), the numbering PrefabInstance uses.
    size_t NodeCount() const;

    // Several trees created as one copy at the root of the scene being populated (a scene file): numbered in
    // pre-order across the roots in their order, so references may cross from one root's tree to another's.
    static std::vector<GameObject*> InstantiateRoots(const std::vector<Node>& roots);

private:
    struct Pose {
        Vec3 position;
        Quat rotation;
    };
    // Creates, configures, then wakes the trees of `roots` under `parent` as one copy; `rootPose` (world)
    // places the first root before it wakes.
    static std::vector<GameObject*> Build(const std::vector<const Node*>& roots, Transform* parent,
                                          const Pose* rootPose = nullptr);
    GameObject* InstantiateAt(Transform* parent, const Pose* pose) const;

    Node _root;
    std::function<void(GameObject&)> _builder;
};

// The objects of one copy while it is being configured, numbered as the template's nodes in pre-order.
class PrefabInstance {
public:
    GameObject* ObjectAt(size_t node) const { return node < _objects.size() ? _objects[node] : nullptr; }
    Component* ComponentAt(size_t node, size_t index) const {
        return node < _components.size() && index < _components[node].size() ? _components[node][index]
                                                                             : nullptr;
    }
    GameObject* root() const { return _objects.empty() ? nullptr : _objects.front(); }

private:
    friend class Prefab;
    std::vector<GameObject*> _objects;
    std::vector<std::vector<Component*>> _components;
};

// Adds a component of type T, with its lifecycle hooks detected from the type.
template <class T>
Component* CreateComponent(GameObject& object) {
    return object.AddComponent<T>();
}

}  // namespace horde
