/*
 * Turns a template into live objects, either from a tree of nodes or by handing a fresh root to a
 * builder callback. Both paths run between the world's BeginBatch and EndBatch. The node path
 * makes three passes: create the objects and components, configure the components, then switch off
 * inactive nodes. The passes share lists indexed by pre-order node number, which is also how a
 * configure callback finds other objects of the copy.
 */
#include "engine/core/Prefab.h"

#include "engine/core/Engine.h"

namespace horde {

std::shared_ptr<Prefab> Prefab::FromBuilder(std::string name, std::function<void(GameObject& root)> build) {
    auto prefab = std::make_shared<Prefab>();
    prefab->_root.name = std::move(name);
    prefab->_builder = std::move(build);
    return prefab;
}

size_t Prefab::NodeCount() const {
    size_t count = 0;
    std::function<void(const Node&)> walk = [&](const Node& n) {
        ++count;
        for (const Node& c : n.children) walk(c);
    };
    walk(_root);
    return count;
}

namespace {
// Appends one entry per node to all three lists before descending, so an index means the same node
// in each. A root with children A and B, where A has child C, gives root 0, A 1, C 2, B 3.
void CreateNodes(const Prefab::Node& node, Transform* parent, std::vector<GameObject*>& objects,
                 std::vector<std::vector<Component*>>& components, std::vector<const Prefab::Node*>& nodes) {
    GameObject* object = GameObject::Create(node.name, parent);
    object->SetLayer(node.layer);
    Transform& t = object->transform();
    t.SetLocalPosition(node.position);
    t.SetLocalRotation(node.rotation);
    t.SetLocalScale(node.scale);
    size_t index = objects.size();
    objects.push_back(object);
    nodes.push_back(&node);
    components.emplace_back();
    // A null result is stored too, keeping component indices equal to spec indices; Build skips it
    // when configuring.
    for (const auto& spec : node.components) components[index].push_back(spec.create(*object));
    for (const auto& child : node.children)
        CreateNodes(child, &object->transform(), objects, components, nodes);
}
}  // namespace

std::vector<GameObject*> Prefab::Build(const std::vector<const Node*>& roots, Transform* parent,
                                       const Pose* rootPose) {
    World& world = Engine::Current().world();
    world.BeginBatch();
    PrefabInstance instance;
    std::vector<const Node*> nodes;
    std::vector<GameObject*> created;
    for (const Node* root : roots) {
        created.push_back(nullptr);
        // This tree's root lands at the current list size: trees of 3 and 2 nodes start at 0 and
        // 3.
        size_t first = instance._objects.size();
        CreateNodes(*root, parent, instance._objects, instance._components, nodes);
        created.back() = instance._objects[first];
    }
    if (rootPose && !created.empty()) {
        Transform& t = created.front()->transform();
        t.SetPosition(rootPose->position);
        t.SetRotation(rootPose->rotation);
    }
    // Runs after all trees exist, so a configure callback can reach nodes numbered after its own.
    for (size_t n = 0; n < nodes.size(); ++n) {
        const auto& specs = nodes[n]->components;
        for (size_t i = 0; i < specs.size(); ++i)
            if (specs[i].configure && instance._components[n][i])
                specs[i].configure(*instance._components[n][i], instance);
    }
    // Inactive flags last, so configuring sees a complete tree; Awake still runs for inactive objects.
    for (size_t n = 0; n < nodes.size(); ++n)
        if (!nodes[n]->active) instance._objects[n]->SetActive(false);
    world.EndBatch();
    return created;
}

std::vector<GameObject*> Prefab::InstantiateRoots(const std::vector<Node>& roots) {
    std::vector<const Node*> pointers;
    for (const Node& root : roots) pointers.push_back(&root);
    return Build(pointers, nullptr);
}

GameObject* Prefab::InstantiateAt(Transform* parent, const Pose* pose) const {
    if (!_builder) return Build({&_root}, parent, pose).front();
    World& world = Engine::Current().world();
    world.BeginBatch();
    GameObject* root = GameObject::Create(_root.name, parent);
    if (pose) {
        root->transform().SetPosition(pose->position);
        root->transform().SetRotation(pose->rotation);
    }
    // The pose is already set, so the builder can read it. Only the name of the template's root
    // node is used on this path.
    _builder(*root);
    world.EndBatch();
    return root;
}

GameObject* Prefab::Instantiate(Transform* parent) const {
    return InstantiateAt(parent, nullptr);
}

GameObject* Prefab::Instantiate(Transform* parent, const Vec3& worldPosition,
                                const Quat& worldRotation) const {
    Pose pose{worldPosition, worldRotation};
    return InstantiateAt(parent, &pose);
}

}  // namespace horde
