#pragma once

#include <type_traits>

#include "engine/core/Object.h"

namespace horde {

// What a tween works on, for kill-by-target and for lifetime: the address of the most derived object (so a
// component reached through any of its bases is one target) and, when that object is an engine Object, its
// id. A tween whose target Object is destroyed dies silently. Two targets match when both the address and the
// id do, so a new object built where a destroyed one lived is never mistaken for it.
class TweenTarget {
public:
    TweenTarget() = default;

    template <class T>
    static TweenTarget Of(const T& target) {
        static_assert(!std::is_pointer_v<T>, "pass the target itself (*pointer), not a pointer to it");
        TweenTarget out;
        if constexpr (std::is_polymorphic_v<T>) {
            out._key = dynamic_cast<const void*>(&target);
            if constexpr (std::is_base_of_v<Object, T>) {
                out._lifetime = static_cast<const Object&>(target).Id();
            } else if (const auto* object = dynamic_cast<const Object*>(&target)) {
                out._lifetime = object->Id();
            }
        } else {
            out._key = static_cast<const void*>(&target);
        }
        return out;
    }
    // A reference that is already empty gives no target.
    template <class T>
    static TweenTarget Of(const Ref<T>& ref) {
        T* p = ref.Get();
        return p ? Of(*p) : TweenTarget();
    }

    const void* key() const { return _key; }
    ObjectId lifetime() const { return _lifetime; }
    bool empty() const { return _key == nullptr; }
    // True for targets that are not Objects (their owner answers for them) and for live Objects.
    bool IsAlive() const { return !_lifetime || Object::IsAlive(_lifetime); }
    bool Matches(const TweenTarget& other) const {
        return _key != nullptr && _key == other._key && _lifetime == other._lifetime;
    }

private:
    const void* _key = nullptr;
    ObjectId _lifetime;
};

}  // namespace horde
