#include "engine/core/Session.h"

#include <atomic>

#include "engine/core/Engine.h"

namespace horde {

Session::~Session() {
    // The last made goes first: a part made by another's constructor may be used by its destructor.
    while (!_order.empty()) {
        _parts[_order.back()].reset();
        _order.pop_back();
    }
}

Session& Session::Current() {
    return Engine::Current().session();
}

size_t Session::NextSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

}  // namespace horde
