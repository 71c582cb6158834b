#pragma once

#include <functional>

namespace horde {

// A component that a ComponentPool hands out and takes back: it keeps the pool's return callback and calls
// it with itself when it is done.
template <class T>
class IPoolable {
public:
    virtual ~IPoolable() = default;
    // One stored callback per object; a later call replaces it.
    virtual void SetReturnAction(std::function<void(T&)> returnAction) = 0;
    // Hands the object back through the stored callback; does nothing without one.
    virtual void ReturnToPool() = 0;
};

}  // namespace horde
