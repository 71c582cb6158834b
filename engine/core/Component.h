#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace horde {

class GameObject;
class Transform;
class Collider;
struct Collision;

// What a component type overrides; computed from the type when it is added, so the frame loop only visits
// components that have something to do.
enum ComponentHooks : uint8_t {
    kHookNone = 0,
    kHookStart = 1 << 0,
    kHookUpdate = 1 << 1,
    kHookLateUpdate = 1 << 2,
    kHookFixedUpdate = 1 << 3,
    // The physics messages: an object offers each only to the components that handle it.
    kHookTriggerEnter = 1 << 4,
    kHookTriggerStay = 1 << 5,
    kHookTriggerExit = 1 << 6,
    kHookCollisionEnter = 1 << 7,
    kLifecycleHooks = kHookStart | kHookUpdate | kHookLateUpdate | kHookFixedUpdate,
    kMessageHooks = kHookTriggerEnter | kHookTriggerStay | kHookTriggerExit | kHookCollisionEnter,
};

// Base of every scene component. Lifecycle: Awake (on creation), OnEnable (when enabled and the object is
// active), Start (before the first Update), Update, LateUpdate, FixedUpdate (each physics step), trigger and
// collision callbacks, OnDisable, OnDestroy. Deterministic order: execution-order key, then creation order.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    // Between its OnEnable and its OnDisable (inside a tree change, a component may still be owed its
    // OnDisable while its object already reads inactive).
    bool isActiveAndEnabled() const;
    // Whether this component's type overrides a hook or message (a bit of ComponentHooks).
    bool Handles(uint8_t hook) const { return (_hooks & hook) != 0; }

    template <class T>
    T* GetComponent() const;

    // Starts a routine on this component: its first segment runs now. Stopped with its handle, by
    // StopAllRoutines, when this component is destroyed or its object deactivated (not when only this
    // component is disabled).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();
    // Room for `count` routines of this component running at once, made now: a component that starts its
    // routines in play calls it when it wakes, so that the first start allocates nothing.
    void ReserveRoutines(size_t count) { _routines.reserve(count); }

    // Calls `method` on this component every `period` seconds of game time (every frame for 0), the first
    // time one period from now: what `for (;;) { co_await Helper::GetWait(period); Method(); }` does, without
    // a coroutine to resume. Stopped with its handle, by StopAllTimers, when this component is destroyed or
    // its object deactivated (not when only this component is disabled); an inactive object starts none.
    // The member function is a template argument, `StartTimer<&Unit::MeasureSpread>(0.1f)`, so that the
    // walk calls it directly.
    template <auto Method>
    TimerHandle StartTimer(float period) {
        using T = detail::MemberClassOf<Method>;
        static_assert(std::is_base_of_v<Component, T>, "a timer calls a member function of this component");
        return StartTimerRun(&detail::RunTimersOf<T, Method>, period);
    }
    void StopTimer(TimerHandle& handle);
    void StopAllTimers();

    // Calls `method` on this component after `delay` seconds of game time, unless it has been destroyed.
    template <class T>
    void Invoke(void (T::*method)(), float delay) {
        static_assert(std::is_base_of_v<Component, T>, "Invoke calls a member function of this component");
        detail::MethodBytes bytes;
        static_assert(sizeof method <= sizeof bytes.bytes);
        std::memcpy(bytes.bytes, &method, sizeof method);
        InvokeMethod(&CallInvoked<T>, bytes, delay);
    }
    void InvokeCallable(std::function<void()> call, float delay);
    void CancelInvoke();
    bool IsInvoking() const;

    // Higher keys run later; types whose relative order matters override this.
    virtual int ExecutionOrder() const { return 0; }
    // The registered type name (for logs and snapshots).
    virtual const char* TypeName() const { return "Component"; }

    // Delivered by the physics world to every component of both objects that overrides it.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

    // Lifecycle hooks, called by the engine only; public so that hook detection and tests can name them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    void InvokeMethod(detail::InvokeThunk thunk, const detail::MethodBytes& method, float delay);
    TimerHandle StartTimerRun(detail::TimerRun run, float period);
    template <class T>
    static void CallInvoked(Component& self, const detail::MethodBytes& bytes) {
        void (T::*method)();
        std::memcpy(&method, bytes.bytes, sizeof method);
        (static_cast<T&>(self).*method)();
    }

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awake = false;
    bool _started = false;
    bool _enabledInHierarchy = false;  // OnEnable ran and OnDisable has not
    bool _destroying = false;
    bool _destroyed = false;  // OnDestroy delivered
    bool _pendingStart = false;
    uint8_t _hooks = 0;
    uint64_t _sequence = 0;       // creation order
    int32_t _behaviourSlot = -1;  // index in the world's list of components with frame hooks
    // Index in the world's Update, LateUpdate and FixedUpdate lists, -1 where it has no such hook.
    int32_t _hookSlots[3] = {-1, -1, -1};
    std::vector<RoutineHandle> _routines;
    std::vector<TimerHandle> _timers;
};

template <class T>
uint8_t HooksOf() {
    uint8_t hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) hooks |= kHookStart;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) hooks |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) hooks |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
        hooks |= kHookFixedUpdate;
    using OnCollider = void (Component::*)(Collider&);
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), OnCollider>) hooks |= kHookTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), OnCollider>) hooks |= kHookTriggerStay;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), OnCollider>) hooks |= kHookTriggerExit;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)>)
        hooks |= kHookCollisionEnter;
    return hooks;
}

namespace detail {
// dynamic_cast from a component to T, remembered per concrete type: a cast that fails walks the component's
// whole class tree comparing type names, and a GetComponent casts every component of its object until one
// fits. For one concrete type the way from its Component part to its T part never changes, so each
// (concrete type, T) pair is cast once per thread and then found by the address of its type_info.
template <class T>
T* CastComponent(Component* c) {
    if (!c) return nullptr;
    struct Known {
        const std::type_info* type;
        std::ptrdiff_t offset;  // from the Component part to the T part; kNotA when it is no T
    };
    static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
    static thread_local std::vector<Known> known;
    const std::type_info* type = &typeid(*c);
    for (const Known& k : known) {
        if (k.type != type) continue;
        if (k.offset == kNotA) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + k.offset);
    }
    T* cast = dynamic_cast<T*>(c);
    known.push_back(
        {type, cast ? reinterpret_cast<const char*>(cast) - reinterpret_cast<const char*>(c) : kNotA});
    return cast;
}
}  // namespace detail

// Gives a component type its registered name: `HORDE_COMPONENT(Level)` inside the class body.
#define HORDE_COMPONENT(TypeName_)                       \
public:                                                  \
    static constexpr const char* kTypeName = #TypeName_; \
    const char* TypeName() const override {              \
        return #TypeName_;                               \
    }                                                    \
                                                         \
private:

}  // namespace horde
