#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace horde {

// The state of one engine's run that a game keeps beside its scene: stores, counters, gates, shared
// instances. Parts are keyed by type, each made on first use and destroyed with the engine after its
// objects, the last made first. Every engine owns one, so two engines in one process, one after the
// other, never see each other's state and nothing has to be reset by hand between them.
//
// A part is any default-constructible type; its constructor may ask for other parts.
class Session {
public:
    Session() = default;
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The current engine's session (asserts that an engine is running).
    static Session& Current();

    template <class T>
    T& Get() {
        const size_t slot = SlotOf<T>();
        if (slot < _parts.size() && _parts[slot]) return static_cast<Holder<T>&>(*_parts[slot]).value;
        // Made before it is stored: a constructor that asks for other parts may grow the table.
        auto part = std::make_unique<Holder<T>>();
        T& value = part->value;
        if (slot >= _parts.size()) _parts.resize(slot + 1);
        _parts[slot] = std::move(part);
        _order.push_back(slot);
        return value;
    }
    template <class T>
    T* Find() {
        const size_t slot = SlotOf<T>();
        return slot < _parts.size() && _parts[slot] ? &static_cast<Holder<T>&>(*_parts[slot]).value : nullptr;
    }

    // Destroys the part, if made; the next Get makes a fresh one (tests that replay a start).
    template <class T>
    void Reset() {
        const size_t slot = SlotOf<T>();
        if (slot >= _parts.size() || !_parts[slot]) return;
        std::erase(_order, slot);
        _parts[slot].reset();
    }

private:
    struct Part {
        virtual ~Part() = default;
    };
    template <class T>
    struct Holder : Part {
        T value{};
    };
    // One slot per part type for the whole process, so that finding a part is an index, not a search.
    static size_t NextSlot();
    template <class T>
    static size_t SlotOf() {
        static const size_t slot = NextSlot();
        return slot;
    }

    std::vector<std::unique_ptr<Part>> _parts;  // by slot; empty where the part was never made
    std::vector<size_t> _order;                 // slots in the order their parts were made
};

// The shared instance of a component type for one engine's run, kept as a session part:
// `Session::Current().Get<SessionInstance<TouchInput>>().instance`. Which component becomes it is the type's
// own rule (usually the first one woken).
template <class T>
struct SessionInstance {
    Ref<T> instance;
};

// A static event whose handlers live in the current engine's session: declared in a class as
// `static constexpr SessionEvent<&MoneyState::onValueAdded> OnValueAdded{};`, it keeps the call syntax of a
// static event while its subscribers go with the engine.
template <auto Member>
struct SessionEvent;

template <class PartType, class... Args, Event<Args...> PartType::*Member>
struct SessionEvent<Member> {
    using Id = typename Event<Args...>::Id;

    Event<Args...>& Get() const { return Session::Current().Get<PartType>().*Member; }

    template <class T>
    Id Subscribe(T* object, void (T::*method)(Args...)) const {
        return Get().Subscribe(object, method);
    }
    template <class T>
    Id Subscribe(T* object, void (T::*method)(Args...), const Object& lifetime) const {
        return Get().Subscribe(object, method, lifetime);
    }
    Id Subscribe(std::function<void(Args...)> callable, const Object* lifetime = nullptr) const {
        return Get().Subscribe(std::move(callable), lifetime);
    }
    template <class T>
    bool Unsubscribe(T* object, void (T::*method)(Args...)) const {
        return Get().Unsubscribe(object, method);
    }
    bool Unsubscribe(Id id) const { return Get().Unsubscribe(id); }
    void Raise(Args... args) const { Get().Raise(args...); }
    bool HasSubscribers() const { return Get().HasSubscribers(); }
    size_t SubscriberCount() const { return Get().SubscriberCount(); }
    void Clear() const { Get().Clear(); }
};

// A static value that lives in the current engine's session, for the few statics whose callers assign or
// call them (`MyAdsManager::InterstitialShowAction = ...`): reads and writes go to the part's member.
template <auto Member>
struct SessionValue;

template <class PartType, class T, T PartType::*Member>
struct SessionValue<Member> {
    T& Get() const { return Session::Current().Get<PartType>().*Member; }
    operator T&() const { return Get(); }
    template <class U>
    const SessionValue& operator=(U&& value) const {
        Get() = std::forward<U>(value);
        return *this;
    }
    explicit operator bool() const { return static_cast<bool>(Get()); }
    template <class... A>
    decltype(auto) operator()(A&&... args) const {
        return Get()(std::forward<A>(args)...);
    }
};

}  // namespace horde
