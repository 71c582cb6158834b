#pragma once

#include <cassert>
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace horde {

// A tween's callback: any callable taking no argument (its result is ignored). One whose captures fit in
// kInlineBytes (a few pointers, a Ref or two, a std::function) is kept inside the tween's pooled slot, so a
// tween made and finished every frame allocates nothing; a larger one goes to the heap. Move-only. An empty
// std::function or a null function pointer makes an empty callback.
class TweenCallback {
public:
    static constexpr std::size_t kInlineBytes = 64;

    TweenCallback() = default;
    TweenCallback(std::nullptr_t) {}  // NOLINT: implicit, as for std::function
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, TweenCallback> && std::is_invocable_v<D&>>>
    TweenCallback(F&& callable) {  // NOLINT: implicit, so lambdas pass where std::function did
        if constexpr (kNullable<std::remove_cvref_t<F>>) {
            if (!callable) return;
        }
        if constexpr (kFitsInline<D>) {
            ::new (static_cast<void*>(_storage)) D(std::forward<F>(callable));
            _ops = &kInlineOps<D>;
        } else {
            *reinterpret_cast<D**>(_storage) = new D(std::forward<F>(callable));
            _ops = &kHeapOps<D>;
        }
    }
    TweenCallback(TweenCallback&& other) noexcept { TakeFrom(other); }
    TweenCallback& operator=(TweenCallback&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    TweenCallback& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    TweenCallback(const TweenCallback&) = delete;
    TweenCallback& operator=(const TweenCallback&) = delete;
    ~TweenCallback() { Reset(); }

    explicit operator bool() const { return _ops != nullptr; }
    void operator()() {
        assert(_ops && "calling an empty tween callback");
        if (_ops) _ops->call(_storage);
    }

    // Whether a callable of type F is kept without a heap allocation.
    template <class F>
    static constexpr bool kFitsInline =
        sizeof(F) <= kInlineBytes &&
        alignof(F) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<F>;

private:
    struct Ops {
        void (*call)(void* storage);
        // Move-constructs the callable into `to` and destroys it in `from`.
        void (*move)(void* to, void* from);
        void (*destroy)(void* storage);
    };

    template <class D>
    static constexpr bool kNullable =
        std::is_pointer_v<D> || std::is_member_pointer_v<D> || std::is_same_v<D, std::function<void()>>;

    template <class D>
    static constexpr Ops kInlineOps = {
        [](void* s) { (*static_cast<D*>(s))(); },
        [](void* to, void* from) {
            D* source = static_cast<D*>(from);
            ::new (to) D(std::move(*source));
            source->~D();
        },
        [](void* s) { static_cast<D*>(s)->~D(); },
    };
    template <class D>
    static constexpr Ops kHeapOps = {
        [](void* s) { (**static_cast<D**>(s))(); },
        [](void* to, void* from) { *static_cast<D**>(to) = *static_cast<D**>(from); },
        [](void* s) { delete *static_cast<D**>(s); },
    };

    void Reset() {
        if (_ops) _ops->destroy(_storage);
        _ops = nullptr;
    }
    void TakeFrom(TweenCallback& other) {
        if (!other._ops) return;
        other._ops->move(_storage, other._storage);
        _ops = other._ops;
        other._ops = nullptr;
    }

    alignas(std::max_align_t) unsigned char _storage[kInlineBytes];
    const Ops* _ops = nullptr;
};

}  // namespace horde
