/*
 * Shifts a file's node number by its base: base 5 and node 2 give object 7.
 */
#include "engine/content/FieldResolver.h"

#include "engine/core/Prefab.h"

namespace horde {

GameObject* FieldResolver::ObjectAt(size_t node) const {
    size_t index = _base + node;
    if (_instance) return _instance->ObjectAt(index);
    return nullptr;
}

}  // namespace horde
