#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/Object.h"

namespace horde {

// A multicast event. Subscribers are identified by (object, member function) or by the id Subscribe returns,
// so the same pair can be removed again. Raising with no subscribers does nothing. A handler may subscribe or
// unsubscribe anyone while the event is raised: removed handlers are not called for the rest of that raise,
// handlers added during a raise are first called on the next one. Subscribers that are engine objects are
// skipped once destroyed, so a forgotten unsubscribe cannot call into freed memory.
template <class... Args>
class Event {
public:
    using Id = uint64_t;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <class T>
    Id Subscribe(T* object, void (T::*method)(Args...)) {
        Handler h;
        h.owner = object;
        h.key = KeyOf(method);
        h.hasKey = true;
        if constexpr (std::is_base_of_v<Object, T>) {
            h.objectId = static_cast<Object*>(object)->Id();
        } else if constexpr (std::is_polymorphic_v<T>) {
            // Reached through an interface (a component subscribed as IListener*): still an engine object.
            if (auto* engineObject = dynamic_cast<Object*>(object)) h.objectId = engineObject->Id();
        }
        h.call = [object, method](Args... args) { (object->*method)(args...); };
        return Add(std::move(h));
    }
    template <class T>
    bool Unsubscribe(T* object, void (T::*method)(Args...)) {
        MethodKey key = KeyOf(method);
        return RemoveFirst([&](const Handler& h) {
            return h.hasKey && h.owner == object && std::memcmp(&h.key, &key, sizeof key) == 0;
        });
    }

    // A free callable; keep the id to unsubscribe. `lifetime` (optional) ties the handler to an engine
    // object.
    Id Subscribe(std::function<void(Args...)> callable, const Object* lifetime = nullptr) {
        Handler h;
        h.call = std::move(callable);
        if (lifetime) h.objectId = lifetime->Id();
        return Add(std::move(h));
    }
    bool Unsubscribe(Id id) {
        return RemoveFirst([id](const Handler& h) { return h.id == id; });
    }

    void Raise(Args... args) {
        if (_live == 0) return;
        ++_raising;
        // Handlers appended during the raise sit past `end` and wait for the next raise.
        const size_t end = _handlers.size();
        for (size_t i = 0; i < end; ++i) {
            if (!_handlers[i].alive) continue;
            if (_handlers[i].objectId && !Object::IsAlive(_handlers[i].objectId)) continue;
            _handlers[i].call(args...);
        }
        if (--_raising == 0 && (_dead > 0 || !_added.empty())) Compact();
    }
    void operator()(Args... args) { Raise(args...); }

    bool HasSubscribers() const { return _live > 0; }
    size_t SubscriberCount() const { return _live; }
    void Clear() {
        // Marked first and compacted once: compacting inside the loop would move handlers under it.
        ++_raising;
        for (Handler& h : _handlers) Remove(h);
        for (Handler& h : _added) Remove(h);
        if (--_raising == 0) Compact();
    }

private:
    struct MethodKey {
        alignas(std::max_align_t) unsigned char bytes[2 * sizeof(void*)] = {};
    };
    struct Handler {
        std::function<void(Args...)> call;
        bool alive = true;
        const void* owner = nullptr;
        MethodKey key;
        bool hasKey = false;
        ObjectId objectId;
        Id id = 0;
    };

    template <class Pred>
    bool RemoveFirst(Pred pred) {
        for (auto* list : {&_handlers, &_added}) {
            for (Handler& h : *list) {
                if (h.alive && pred(h)) {
                    Remove(h);
                    return true;
                }
            }
        }
        return false;
    }

    template <class M>
    static MethodKey KeyOf(M method) {
        static_assert(sizeof(M) <= sizeof(MethodKey::bytes));
        MethodKey key;
        std::memcpy(key.bytes, &method, sizeof(M));
        return key;
    }

    Id Add(Handler h) {
        h.id = ++_nextId;
        ++_live;
        // During a raise the running handler lives in _handlers, so that vector must not reallocate.
        std::vector<Handler>& target = _raising > 0 ? _added : _handlers;
        target.push_back(std::move(h));
        return target.back().id;
    }
    void Remove(Handler& h) {
        if (!h.alive) return;
        // The slot and its callable stay until the raise ends: the handler may be the one running now.
        h.alive = false;
        --_live;
        ++_dead;
        if (_raising == 0) Compact();
    }
    void Compact() {
        std::erase_if(_handlers, [](const Handler& h) { return !h.alive; });
        for (Handler& h : _added)
            if (h.alive) _handlers.push_back(std::move(h));
        _added.clear();
        _dead = 0;
    }

    std::vector<Handler> _handlers;
    std::vector<Handler> _added;  // subscribed during a raise; joins _handlers after it
    size_t _live = 0;
    size_t _dead = 0;
    int _raising = 0;
    Id _nextId = 0;
};

}  // namespace horde
