#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/content/FieldInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Prefab.h"

namespace horde {

class Component;
class GameObject;
struct ContentComponentType;

// One parsed field value, with the position (pre-order node number) in the tree being built of the root of
// the file it was read in: its references count nodes from there.
struct ParsedApplier {
    FieldApplier apply;
    size_t base = 0;
};

struct ParsedComponent {
    const ContentComponentType* type = nullptr;  // while loading only: the registry may go before the content
    std::string typeName;
    Component* (*create)(GameObject&) = nullptr;
    void* (*cast)(Component&) = nullptr;
    std::vector<ParsedApplier> appliers;
    bool enabled = true;  // "enabled": false places the component switched off (it still wakes)

    // Sets the fields, then the enabled flag, on a new component; `resolve(base)` gives the copy's resolver.
    template <class MakeResolver>
    void Configure(Component& component, const MakeResolver& resolve) const {
        void* object = cast(component);
        for (const ParsedApplier& a : appliers) a.apply(object, resolve(a.base));
        if (!enabled) component.SetEnabled(false);
    }
};

// A node of a template or scene file as read, before anything exists: what Prefab::Node holds, with the
// configuration kept as parsed fields so that trees can be nested into other files' trees.
struct ParsedNode {
    std::string name = "GameObject";
    bool active = true;
    int layer = 0;
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    std::vector<ParsedComponent> components;
    std::vector<ParsedNode> children;

    size_t CountNodes() const;
    // Moves the tree to pre-order position `offset` of a larger tree.
    void ShiftBases(size_t offset);
    Prefab::Node ToPrefabNode() const;
};

}  // namespace horde
