#pragma once

#include <string>
#include <typeindex>
#include <vector>

#include "engine/content/FieldInfo.h"
#include "engine/core/Math.h"

namespace horde {

class Component;
class GameObject;
struct ParsedApplier;

// A collider as configured by a file, at rest: a ball around its volume (the centre in its object's space,
// the radius in world units for the object's scale) and whether it is a trigger.
struct RestingVolume {
    Vec3 center{0};
    float radius = 0;
    bool trigger = false;
};

// What content knows about one registered component type.
struct ContentComponentType {
    std::string name;
    std::type_index type = typeid(void);
    Component* (*create)(GameObject& object) = nullptr;
    // The described object inside a component of this type (not always at the same address: multiple bases).
    void* (*cast)(Component& component) = nullptr;
    // Throws a null pointer of the type, so that a catch clause can tell whether it derives from another type
    // without any object existing (references are checked when the file is read, before anything is created).
    void (*throwPointer)() = nullptr;
    std::vector<FieldInfo> fields;
    // For the loader's bound on the pairs a file's colliders make at rest (ContentLoader::kMaxRestingPairs):
    // a collider type gives its volume for the parsed fields and the object's lossy scale; a body type (a
    // rigid body) makes the colliders at and below its object pair with the solid colliders they touch.
    RestingVolume (*restingVolume)(const std::vector<ParsedApplier>& fields,
                                   const Vec3& lossyScale) = nullptr;
    bool body = false;

    const FieldInfo* FindField(std::string_view fieldName) const {
        for (const FieldInfo& f : fields)
            if (f.name == fieldName) return &f;
        return nullptr;
    }
};

// Whether components of `type` are C or derive from it.
template <class C>
bool ComponentTypeIs(const ContentComponentType& type) {
    if (!type.throwPointer) return false;
    try {
        type.throwPointer();
    } catch (C*) {
        return true;
    } catch (...) {
    }
    return false;
}

}  // namespace horde
