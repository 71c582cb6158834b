#pragma once

#include <cstddef>
#include <vector>

namespace horde {

class GameObject;
class PrefabInstance;

// Turns the node numbers of parsed references into the objects of one new copy. Node numbers count the nodes
// of the file the reference was read in, in pre-order; `base` is where that file's root sits in the copy.
class FieldResolver {
public:
    // Resolves nothing (records have no nodes).
    FieldResolver() = default;
    FieldResolver(const PrefabInstance& instance, size_t base) : _instance(&instance), _base(base) {}

    GameObject* ObjectAt(size_t node) const;

private:
    const PrefabInstance* _instance = nullptr;
    size_t _base = 0;
};

}  // namespace horde
