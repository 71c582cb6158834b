#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace horde {

class Scene;
class World;

// A node of the scene: a name, an active flag, a layer, a transform, components and children.
// Created with GameObject::Create or by instantiating a template; owned by its parent or its scene.
class GameObject : public Object {
public:
    ~GameObject() override;

    // A new empty object under `parent` (or at the root of the active scene).
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    Transform& transform() const { return *_transform; }
    Scene* scene() const { return _scene; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    // Deactivating disables the components of the whole subtree and stops their routines.
    void SetActive(bool value);

    // Layers 0..31, the physics collision matrix and ray masks use them.
    int layer() const { return _layer; }
    void SetLayer(int layer);

    // Set by Destroy until the end of the frame (the object still exists and is still found by searches).
    bool IsMarkedForDestroy() const { return _markedForDestroy; }

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto component = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component), HooksOf<T>());
        return raw;
    }
    // Type-erased form used by templates and content; `hooks` comes from HooksOf<T>().
    Component* AttachComponent(std::unique_ptr<Component> component, uint8_t hooks);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* t = detail::CastComponent<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components)
            if (auto* t = detail::CastComponent<T>(c.get())) out.push_back(t);
    }
    // Depth first, this object first; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : _children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return;
        GetComponents<T>(out);
        for (const auto& child : _children) child->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->_parent)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return _children; }
    GameObject* parent() const { return _parent; }
    uint64_t sequence() const { return _sequence; }

    // Physics delivers contacts through these, to every component of this object that handles the message.
    void SendTriggerEnter(Collider& other);
    void SendTriggerStay(Collider& other);
    void SendTriggerExit(Collider& other);
    void SendCollisionEnter(const Collision& collision);
    // Whether any component this object has had since its list last shrank handles `message` (a message bit
    // of ComponentHooks): most objects handle none, and a contact between two of them costs no loop.
    bool MayHandle(uint8_t message) const { return (_messageHooks & message) != 0; }

private:
    friend class World;
    friend class Transform;
    friend class Scene;
    GameObject(World& world, std::string name);

    World* _world;
    std::string _name;
    Transform* _transform = nullptr;
    Scene* _scene = nullptr;
    GameObject* _parent = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<std::unique_ptr<GameObject>> _children;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _markedForDestroy = false;
    bool _destroying = false;   // its destroy pass is running: callbacks still come, then it leaves the tree
    uint8_t _messageHooks = 0;  // the union of its components' message bits
    uint32_t _deathStamp = 0;
    int _layer = 0;
    uint64_t _sequence = 0;
};

template <class T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}

// Destroys at the end of this frame, or after `delay` seconds of game time.
void Destroy(GameObject* object, float delay = 0.0f);
void Destroy(Component* component, float delay = 0.0f);
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);
// Keeps a root object alive when a scene is loaded in place.
void DontDestroyOnLoad(GameObject* object);

}  // namespace horde
