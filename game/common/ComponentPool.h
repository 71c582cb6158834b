#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/common/IPoolable.h"

namespace horde {

// A stack (last in, first out) of inactive, reusable components of one kind, made by the owner's factory.
// Objects made in advance are stacked inactive; Take hands out the most recently returned one, activated, or
// a new one from the factory when the stack is empty, so the pool grows to the most objects out at once and
// never shrinks. The pool keeps no list of the objects it handed out: they come back through their own
// ReturnToPool, which calls Push. Each hand-out begins a new lease of the object, so a Ref taken during an
// earlier one reads empty instead of following the object into its new use.
//
// T is a Component that implements IPoolable<T>.
template <class T>
class ComponentPool {
public:
    using Factory = std::function<T*()>;

    ComponentPool(Factory factoryMethod, int size)
        : _factoryMethod(std::move(factoryMethod)), _self(std::make_shared<ComponentPool*>(this)) {
        const int count = std::max(size, 0);
        _components.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) CreateObject();
    }
    ~ComponentPool() {
        // Objects still out outlive the pool: their return callback must find nothing to push to.
        *_self = nullptr;
    }
    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;

    // Deactivates the object and stacks it; the return callback of every object this pool made. An object
    // already on the stack is not stacked again, so a double return cannot hand one object to two takers.
    void Push(T& component) {
        component.gameObject().SetActive(false);
        if (Contains(component)) return;
        _components.emplace_back(&component);
    }

    // The most recently returned object, activated; or, with an empty stack, a new one as the factory made
    // it (not stacked until it is returned). Null only when the factory makes nothing.
    T* Take() {
        while (!_components.empty()) {
            if (T* component = Pop()) return component;
        }
        return ReturnNew();
    }

    // Objects waiting on the stack.
    size_t FreeCount() const { return _components.size(); }
    bool Contains(const T& component) const {
        // By id: every return looks through the whole stack, and reading each entry through its reference
        // would look every one of them up.
        const ObjectId id = component.Id();
        return std::any_of(_components.begin(), _components.end(),
                           [id](const Ref<T>& stacked) { return stacked.Id() == id; });
    }
    // The stacked object at `index` from the bottom (0 is the next-but-last to be taken, the top is
    // FreeCount() - 1); null if it was destroyed meanwhile.
    T* FreeAt(size_t index) const { return index < _components.size() ? _components[index].Get() : nullptr; }

private:
    void CreateObject() {
        T* component = _factoryMethod ? _factoryMethod() : nullptr;
        if (!component) return;
        GiveReturnAction(*component);
        Push(*component);
    }

    // Null for an object destroyed while it waited (its scene went first); the caller pops again.
    T* Pop() {
        T* component = _components.back().Get();
        _components.pop_back();
        if (component) {
            component->BeginLease();
            component->gameObject().SetActive(true);
        }
        return component;
    }

    T* ReturnNew() {
        T* component = _factoryMethod ? _factoryMethod() : nullptr;
        if (component) {
            GiveReturnAction(*component);
            component->BeginLease();
        }
        return component;
    }

    void GiveReturnAction(T& component) {
        std::shared_ptr<ComponentPool*> self = _self;
        static_cast<IPoolable<T>&>(component).SetReturnAction([self](T& returned) {
            if (*self) (*self)->Push(returned);
        });
    }

    Factory _factoryMethod;
    std::vector<Ref<T>> _components;
    // Shared with the return callbacks; cleared when the pool goes.
    std::shared_ptr<ComponentPool*> _self;
};

}  // namespace horde
