#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace horde {

template <class... Args>
class EventView;

// A subscription that ends with whoever holds it: it unsubscribes when destroyed, reset or assigned over.
// Taken from an EventView that names the engine object owning the event, it does nothing once that object
// is gone, so the holder may outlive the event.
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    ~ScopedSubscription() { Reset(); }
    ScopedSubscription(const ScopedSubscription&) = delete;
    ScopedSubscription& operator=(const ScopedSubscription&) = delete;
    ScopedSubscription(ScopedSubscription&& other) noexcept { *this = std::move(other); }
    ScopedSubscription& operator=(ScopedSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _event = std::exchange(other._event, nullptr);
            _unsubscribe = std::exchange(other._unsubscribe, nullptr);
            _id = std::exchange(other._id, 0);
            _owner = std::exchange(other._owner, ObjectId{});
        }
        return *this;
    }

    // Unsubscribes now (safe while the event is raised); afterwards the subscription is empty.
    void Reset() {
        void* event = std::exchange(_event, nullptr);
        if (!event) return;
        if (!_owner || Object::IsAlive(_owner)) _unsubscribe(event, _id);
        _owner = ObjectId{};
    }
    bool Active() const { return _event != nullptr && (!_owner || Object::IsAlive(_owner)); }

private:
    template <class... Args>
    friend class EventView;
    ScopedSubscription(void* event, bool (*unsubscribe)(void*, uint64_t), uint64_t id, ObjectId owner)
        : _event(event), _unsubscribe(unsubscribe), _id(id), _owner(owner) {}

    void* _event = nullptr;
    bool (*_unsubscribe)(void*, uint64_t) = nullptr;
    uint64_t _id = 0;
    ObjectId _owner;  // the engine object that owns the event, if it lives in one
};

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
        Handler h = MemberHandler(object, method);
        if constexpr (std::is_base_of_v<Object, T>) {
            h.objectId = static_cast<Object*>(object)->Id();
        } else if constexpr (std::is_polymorphic_v<T>) {
            // Reached through an interface (a component subscribed as IListener*): still an engine object.
            if (auto* engineObject = dynamic_cast<Object*>(object)) h.objectId = engineObject->Id();
        }
        return Add(std::move(h));
    }
    // A member function of a plain object that lives inside an engine object (a state of a component's
    // state machine): skipped once `lifetime` is destroyed. Needs no callable, so subscribing allocates
    // nothing once the event's list has grown. Keep the id to unsubscribe.
    template <class T>
    Id Subscribe(T* object, void (T::*method)(Args...), const Object& lifetime) {
        Handler h = MemberHandler(object, method);
        h.objectId = lifetime.Id();
        return Add(std::move(h));
    }
    template <class T>
    bool Unsubscribe(T* object, void (T::*method)(Args...)) {
        MethodKey key = KeyOf(method);
        const void* target = object;
        return RemoveFirst([&](const Handler& h) {
            return h.hasKey && h.target == target && std::memcmp(&h.key, &key, sizeof key) == 0;
        });
    }

    // A free callable; keep the id to unsubscribe. `lifetime` (optional) ties the handler to an engine
    // object.
    Id Subscribe(std::function<void(Args...)> callable, const Object* lifetime = nullptr) {
        Handler h;
        h.callable = std::make_unique<std::function<void(Args...)>>(std::move(callable));
        h.invoke = &CallFunction;
        h.target = h.callable.get();
        if (lifetime) h.objectId = lifetime->Id();
        return Add(std::move(h));
    }
    bool Unsubscribe(Id id) {
        return RemoveFirst([id](const Handler& h) { return h.id == id; });
    }

    void Raise(Args... args) {
        if (_live == 0) return;
        ++_raising;
        // Handlers appended during the raise sit in _added and wait for the next raise; nothing here moves
        // while handlers run, so the list is walked in place, without a copy.
        const Handler* handlers = _handlers.data();
        const size_t end = _handlers.size();
        for (size_t i = 0; i < end; ++i) {
            const Handler& h = handlers[i];
            if (!h.alive) continue;
            if (h.objectId && !Object::IsAlive(h.objectId)) continue;
            h.invoke(h, args...);
        }
        if (--_raising == 0 && (_dead > 0 || !_added.empty())) Compact();
    }
    void operator()(Args... args) { Raise(args...); }

    // What outsiders may do with the event: subscribe and unsubscribe, never raise.
    EventView<Args...> View(const Object* owner = nullptr) { return EventView<Args...>(*this, owner); }

    // Room for `count` subscribers in all, made now, so that subscribing up to that many allocates nothing.
    void Reserve(size_t count) { _handlers.reserve(count); }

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
        alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};
    };
    struct Handler;
    // One plain call per handler: a member function is called straight from its key, with no callable
    // object in between.
    using Invoker = void (*)(const Handler&, Args...);
    struct Handler {
        Invoker invoke = nullptr;
        void* target = nullptr;  // the subscriber as its own type, or the callable below
        MethodKey key;
        ObjectId objectId;  // skipped once this engine object is destroyed
        Id id = 0;
        bool alive = true;
        bool hasKey = false;
        std::unique_ptr<std::function<void(Args...)>> callable;  // free callables only
    };

    template <class T, class Method>
    static void CallMember(const Handler& h, Args... args) {
        Method method;
        std::memcpy(&method, h.key.bytes, sizeof(Method));
        (static_cast<T*>(h.target)->*method)(std::forward<Args>(args)...);
    }
    static void CallFunction(const Handler& h, Args... args) {
        (*static_cast<std::function<void(Args...)>*>(h.target))(std::forward<Args>(args)...);
    }

    template <class T, class Method>
    static Handler MemberHandler(T* object, Method method) {
        Handler h;
        h.invoke = &CallMember<T, Method>;
        h.target = object;
        h.key = KeyOf(method);
        h.hasKey = true;
        return h;
    }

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

// The subscribe-only side of an event, for outsiders: a class keeps its Event private and offers this, so
// only the class raises it. `owner` is the engine object the event lives in, if any; the scoped subscriptions
// taken here then outlive it safely.
//     Event<MergeCell*> _onMergeCellEnter;
//     const EventView<MergeCell*> OnMergeCellEnter{_onMergeCellEnter, this};
template <class... Args>
class EventView {
public:
    using Id = typename Event<Args...>::Id;

    EventView(Event<Args...>& event, const Object* owner = nullptr)
        : _event(&event), _owner(owner ? owner->Id() : ObjectId{}) {}

    template <class T>
    Id Subscribe(T* object, void (T::*method)(Args...)) const {
        return _event->Subscribe(object, method);
    }
    template <class T>
    Id Subscribe(T* object, void (T::*method)(Args...), const Object& lifetime) const {
        return _event->Subscribe(object, method, lifetime);
    }
    Id Subscribe(std::function<void(Args...)> callable, const Object* lifetime = nullptr) const {
        return _event->Subscribe(std::move(callable), lifetime);
    }
    template <class T>
    bool Unsubscribe(T* object, void (T::*method)(Args...)) const {
        return _event->Unsubscribe(object, method);
    }
    bool Unsubscribe(Id id) const { return _event->Unsubscribe(id); }

    // The same subscriptions, ended by the returned holder.
    template <class T>
    [[nodiscard]] ScopedSubscription SubscribeScoped(T* object, void (T::*method)(Args...)) const {
        return Scoped(_event->Subscribe(object, method));
    }
    [[nodiscard]] ScopedSubscription SubscribeScoped(std::function<void(Args...)> callable,
                                                     const Object* lifetime = nullptr) const {
        return Scoped(_event->Subscribe(std::move(callable), lifetime));
    }

    bool HasSubscribers() const { return _event->HasSubscribers(); }
    size_t SubscriberCount() const { return _event->SubscriberCount(); }

private:
    ScopedSubscription Scoped(Id id) const {
        return ScopedSubscription(
            _event,
            [](void* event, uint64_t sub) { return static_cast<Event<Args...>*>(event)->Unsubscribe(sub); },
            id, _owner);
    }

    Event<Args...>* _event;
    ObjectId _owner;
};

}  // namespace horde
