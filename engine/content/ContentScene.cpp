#include "engine/content/ContentScene.h"

#include "engine/content/FieldResolver.h"
#include "engine/core/Engine.h"

namespace horde {

namespace {
struct Created {
    std::vector<GameObject*> objects;
    std::vector<const ParsedNode*> nodes;
    std::vector<std::vector<Component*>> components;
};

// The same order as a template copy: objects and components as listed, depth first.
void CreateTree(const ParsedNode& node, Transform* parent, Created& out) {
    GameObject* object = GameObject::Create(node.name, parent);
    object->SetLayer(node.layer);
    Transform& t = object->transform();
    t.SetLocalPosition(node.position);
    t.SetLocalRotation(node.rotation);
    t.SetLocalScale(node.scale);
    out.objects.push_back(object);
    out.nodes.push_back(&node);
    std::vector<Component*> components;
    for (const ParsedComponent& c : node.components) components.push_back(c.create(*object));
    out.components.push_back(std::move(components));
    for (const ParsedNode& child : node.children) CreateTree(child, &t, out);
}
}  // namespace

void ContentScene::Populate() const {
    World& world = Engine::Current().world();
    world.BeginBatch();
    Created created;
    for (const ParsedNode& root : _roots) CreateTree(root, nullptr, created);
    for (size_t n = 0; n < created.nodes.size(); ++n) {
        const auto& specs = created.nodes[n]->components;
        for (size_t i = 0; i < specs.size(); ++i) {
            Component* component = created.components[n][i];
            if (!component) continue;
            specs[i].Configure(*component,
                               [&created](size_t base) { return FieldResolver(created.objects, base); });
        }
    }
    // Inactive flags last, as in a template copy, so that configuration saw the whole tree.
    for (size_t n = 0; n < created.nodes.size(); ++n)
        if (!created.nodes[n]->active) created.objects[n]->SetActive(false);
    world.EndBatch();
}

}  // namespace horde
