#pragma once

#include <string>
#include <typeindex>
#include <vector>

#include "engine/content/FieldInfo.h"

namespace horde {

class Component;
class GameObject;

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
