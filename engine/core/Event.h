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

// Room for `more` subscriptions tied to engine objects, over all events, beyond those held now: each such
// handler is chained to its subscriber, and the chains share one table.
inline void ReserveSubscriptions(size_t more) {
    detail::ReserveSubscriptionLinks(more);
}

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
// handlers added during a raise are first called on the next one. A handler that an engine object stands
// behind (the subscriber itself, or the lifetime given) is dropped when that object is destroyed, so a
// forgotten unsubscribe cannot call into freed memory; the raise itself checks nothing per handler.
template <class... Args>
class Event {
public:
    using Id = uint64_t;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() {
        for (std::vector<Handler>* list : {&_handlers, &_added}) {
            for (Handler& h : *list) {
                if (h.link != 0) detail::UnlinkSubscription(h.link);
                if (h.ownsCallable) delete static_cast<Function*>(h.target);
            }
        }
    }

    template <class T>
    Id Subscribe(T* object, void (T::*method)(Args...)) {
        return Add(MemberHandler(object, method), LifetimeOf(object));
    }
    // The same with the member function named at compile time, `Subscribe<&Listener::OnValue>(listener)`:
    // the raise then calls it directly, inlined into the walk over a run of such handlers, where a member
    // function given at run time costs an indirect call. Unsubscribe(object, method) finds either form.
    template <auto Method>
    Id Subscribe(detail::MemberClassOf<Method>* object) {
        using T = detail::MemberClassOf<Method>;
        Handler h;
        h.invoke = &CallBound<T, Method>;
        h.target = object;
        h.key = KeyOf(Method);
        h.hasKey = true;
        return Add(h, LifetimeOf(object));
    }
    // A member function of a plain object that lives inside an engine object (a state of a component's
    // state machine): dropped once `lifetime` is destroyed. Needs no callable, so subscribing allocates
    // nothing once the event's list has grown. Keep the id to unsubscribe.
    template <class T>
    Id Subscribe(T* object, void (T::*method)(Args...), const Object& lifetime) {
        return Add(MemberHandler(object, method), lifetime.Id());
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
        h.invoke = &CallFunctions;
        h.target = new Function(std::move(callable));
        h.ownsCallable = true;
        return Add(h, lifetime ? lifetime->Id() : ObjectId{});
    }
    bool Unsubscribe(Id id) {
        return RemoveFirst([id](const Handler& h) { return h.id == id; });
    }

    void Raise(Args... args) {
        if (_live == 0) return;
        ++_raising;
        // Handlers appended during the raise sit in _added and wait for the next raise, and removed ones stay
        // in place until it ends, so the list is walked in place, without a copy. Each invoker calls the run
        // of handlers of its kind that starts here and says where the run ended: a removed handler's invoker
        // changes as it is removed, which ends the run before it.
        const Handler* at = _handlers.data();
        const Handler* const end = at + _handlers.size();
        while (at != end) at = at->invoke(at, end, args...);
        if (--_raising == 0 && (_dead > 0 || !_added.empty())) Compact();
    }
    void operator()(Args... args) { Raise(args...); }

    // What outsiders may do with the event: subscribe and unsubscribe, never raise.
    EventView<Args...> View(const Object* owner = nullptr) { return EventView<Args...>(*this, owner); }

    // Room for `count` subscribers in all, made now, so that subscribing up to that many allocates nothing
    // (with ReserveSubscriptions for the handlers tied to engine objects).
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
    using Function = std::function<void(Args...)>;
    struct MethodKey {
        alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};
    };
    struct Handler;
    // Calls the handlers from `first` on that share this invoker, up to `end`; returns the first it did not
    // call.
    using Invoker = const Handler* (*)(const Handler* first, const Handler* end, Args...);
    // One plain call per handler: a member function is called straight from its key, with no callable object
    // in between. Kept trivially copyable (a free callable is owned through `target`) so that the list moves
    // as plain memory and subscribing allocates nothing once it has grown.
    struct Handler {
        Invoker invoke = nullptr;
        void* target = nullptr;  // the subscriber as its own type, or the owned callable
        MethodKey key;
        Id id = 0;
        uint32_t link = 0;  // the subscriber's link (dropped when it is destroyed), 0 for none
        bool hasKey = false;
        bool ownsCallable = false;
    };
    // Where a link finds its handler: an index in _handlers, or one in _added with this bit.
    static constexpr uint32_t kInAdded = 0x80000000u;

    template <class T>
    static ObjectId LifetimeOf(T* object) {
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<Object*>(object)->Id();
        } else if constexpr (std::is_polymorphic_v<T>) {
            // Reached through an interface (a component subscribed as IListener*): still an engine object.
            if (auto* engineObject = dynamic_cast<Object*>(object)) return engineObject->Id();
        }
        return {};
    }

    template <class T, auto Method>
    static const Handler* CallBound(const Handler* h, const Handler* end, Args... args) {
        do {
            (static_cast<T*>(h->target)->*Method)(args...);
            ++h;
        } while (h != end && h->invoke == &CallBound<T, Method>);
        return h;
    }
    template <class T, class Method>
    static const Handler* CallMembers(const Handler* h, const Handler* end, Args... args) {
        // Read again before each call: the call may remove the handlers after it.
        do {
            Method method;
            std::memcpy(&method, h->key.bytes, sizeof(Method));
            (static_cast<T*>(h->target)->*method)(args...);
            ++h;
        } while (h != end && h->invoke == &CallMembers<T, Method>);
        return h;
    }
    static const Handler* CallFunctions(const Handler* h, const Handler* end, Args... args) {
        do {
            (*static_cast<Function*>(h->target))(args...);
            ++h;
        } while (h != end && h->invoke == &CallFunctions);
        return h;
    }
    static const Handler* SkipRemoved(const Handler* h, const Handler* end, Args...) {
        do ++h;
        while (h != end && h->invoke == &SkipRemoved);
        return h;
    }

    template <class T, class Method>
    static Handler MemberHandler(T* object, Method method) {
        Handler h;
        h.invoke = &CallMembers<T, Method>;
        h.target = object;
        h.key = KeyOf(method);
        h.hasKey = true;
        return h;
    }

    template <class Pred>
    bool RemoveFirst(Pred pred) {
        for (std::vector<Handler>* list : {&_handlers, &_added}) {
            for (Handler& h : *list) {
                if (h.invoke != &SkipRemoved && pred(h)) {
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

    Id Add(Handler h, ObjectId lifetime) {
        const Id id = h.id = ++_nextId;
        ++_live;
        // During a raise the running handler lives in _handlers, so that vector must not reallocate.
        std::vector<Handler>& list = _raising > 0 ? _added : _handlers;
        const auto position =
            static_cast<uint32_t>(_raising > 0 ? (_added.size() | kInAdded) : _handlers.size());
        const bool dead = lifetime && !Object::IsAlive(lifetime);
        if (lifetime && !dead) h.link = detail::LinkSubscription(lifetime, this, &DropLinked, position);
        list.push_back(h);
        // A subscriber already destroyed would never be called: it is taken off at once.
        if (dead) Remove(list.back());
        return id;
    }
    // The subscriber behind a handler is being destroyed; its link is already gone.
    static void DropLinked(void* event, uint32_t position) {
        auto& self = *static_cast<Event*>(event);
        Handler& h = (position & kInAdded) ? self._added[position & ~kInAdded] : self._handlers[position];
        h.link = 0;
        self.Remove(h);
    }
    void Remove(Handler& h) {
        if (h.invoke == &SkipRemoved) return;
        // The slot and its callable stay until the raise ends: the handler may be the one running now.
        h.invoke = &SkipRemoved;
        if (h.link != 0) detail::UnlinkSubscription(std::exchange(h.link, 0));
        --_live;
        ++_dead;
        if (_raising == 0) Compact();
    }
    static void Release(Handler& h) {
        if (h.ownsCallable) delete static_cast<Function*>(h.target);
    }
    void Compact() {
        size_t kept = 0;
        for (size_t i = 0; i < _handlers.size(); ++i) {
            Handler& h = _handlers[i];
            if (h.invoke == &SkipRemoved) {
                Release(h);
                continue;
            }
            if (kept != i) {
                _handlers[kept] = h;
                if (h.link != 0) detail::MoveSubscription(h.link, static_cast<uint32_t>(kept));
            }
            ++kept;
        }
        _handlers.resize(kept);
        for (Handler& h : _added) {
            if (h.invoke == &SkipRemoved) {
                Release(h);
                continue;
            }
            if (h.link != 0) detail::MoveSubscription(h.link, static_cast<uint32_t>(_handlers.size()));
            _handlers.push_back(h);
        }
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
    template <auto Method>
    Id Subscribe(detail::MemberClassOf<Method>* object) const {
        return _event->template Subscribe<Method>(object);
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
