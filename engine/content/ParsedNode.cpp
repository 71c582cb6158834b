/*
 * Converts a parsed content tree, node by node and recursively, into the prefab form that copies
 * are made from. Field values stay as appliers and run only when a new component is configured.
 */
#include "engine/content/ParsedNode.h"

#include "engine/content/FieldResolver.h"

namespace horde {

size_t ParsedNode::CountNodes() const {
    size_t count = 1;
    for (const ParsedNode& child : children) count += child.CountNodes();
    return count;
}

void ParsedNode::ShiftBases(size_t offset) {
    // Appliers from trees nested earlier move along: bases 0 and 3 shifted by 5 become 5 and 8.
    for (ParsedComponent& component : components)
        for (ParsedApplier& applier : component.appliers) applier.base += offset;
    for (ParsedNode& child : children) child.ShiftBases(offset);
}

Prefab::Node ParsedNode::ToPrefabNode() const {
    Prefab::Node node;
    node.name = name;
    node.active = active;
    node.layer = layer;
    node.position = position;
    node.rotation = rotation;
    node.scale = scale;
    for (const ParsedComponent& component : components) {
        Prefab::ComponentSpec spec;
        spec.type = component.typeName;
        spec.create = component.create;
        // The lambda owns a copy of the component, so the prefab does not depend on this tree
        // staying alive.
        if (!component.appliers.empty() || !component.enabled)
            spec.configure = [component](Component& c, const PrefabInstance& copy) {
                component.Configure(c, [&copy](size_t base) { return FieldResolver(copy, base); });
            };
        node.components.push_back(std::move(spec));
    }
    for (const ParsedNode& child : children) node.children.push_back(child.ToPrefabNode());
    return node;
}

}  // namespace horde
