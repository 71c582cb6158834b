#pragma once

#include <array>
#include <concepts>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace horde {

struct PointerEventData;

// Small generic utilities. Random draws come from the engine's seeded source, so runs replay.
class ToolProvider {
public:
    ToolProvider() = delete;

    // True when an interface element lies under the mouse, or under the first touch on the frame it began;
    // false without an event system.
    static bool IsPointerOverUI();

    // The finger id of the first touch at the event's position (within 1e-5 pixels); the event's pointer id
    // if no touch is there.
    static int GetTouchID(const PointerEventData& eventData);

    // A uniformly random element; T's default value for a null or empty list.
    template <class T>
    static T GetRandomElement(const std::vector<T>& list) {
        if (list.empty()) return T{};
        return list[static_cast<size_t>(Random::Global().Range(0, static_cast<int>(list.size())))];
    }
    template <class T>
    static T GetRandomElement(const std::vector<T>* list) {
        return list ? GetRandomElement(*list) : T{};
    }
    template <class T, size_t N>
    static T GetRandomElement(const std::array<T, N>& array) {
        if constexpr (N == 0) {
            return T{};
        } else {
            return array[static_cast<size_t>(Random::Global().Range(0, static_cast<int>(N)))];
        }
    }

    // An integer in [x, y) as a float (x when the range is empty).
    static float RandomFromVector(IVec2 range) {
        return static_cast<float>(Random::Global().Range(range.x, range.y));
    }
    // A float in [x, y].
    static float RandomFromVector(Vec2 range) { return Random::Global().Range(range.x, range.y); }

    // Calls `set(self)` (when set) and returns `self`, for building a value in one expression.
    template <class T>
    static T& With(T& self, const std::type_identity_t<std::function<void(T&)>>& set) {
        if (set) set(self);
        return self;
    }
    // Evaluates `when` first, then calls `apply(self)` if it is set and `when` returned true.
    template <class T, std::predicate Pred>
    static T& With(T& self, const std::type_identity_t<std::function<void(T&)>>& apply, Pred&& when) {
        const bool condition = std::invoke(when);
        if (apply && condition) apply(self);
        return self;
    }
    template <class T, std::same_as<bool> B>
    static T& With(T& self, const std::type_identity_t<std::function<void(T&)>>& apply, B when) {
        if (apply && when) apply(self);
        return self;
    }
};

}  // namespace horde
