#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {

// Writes every physics message its object gets as "<tag> <kind> <other object>" into the fixture's journal.
class ContactProbe : public Component {
    HORDE_COMPONENT(ContactProbe)
public:
    std::string tag;
    std::vector<std::string>* journal = nullptr;
    std::vector<Collision> collisions;

    void OnTriggerEnter(Collider& other) override { Note("enter", other); }
    void OnTriggerStay(Collider& other) override { Note("stay", other); }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        Note("hit", *c.collider);
    }

private:
    void Note(const char* kind, Collider& other) {
        if (journal) journal->push_back(tag + " " + kind + " " + other.name());
    }
};

// A fresh engine whose frames are exactly one physics step long, so that Steps(n) runs n steps.
class PhysicsFixture : public EngineFixture {
protected:
    void Steps(int n = 1) {
        for (int i = 0; i < n; ++i) engine->Step(engine->clock().fixedDeltaTime);
    }
    std::vector<std::string> Take() { return std::exchange(journal, {}); }
    // A fresh engine in place of the current one, for table tests that need an empty world per case.
    void Restart() {
        RestartEngine();
        journal.clear();
    }

    ContactProbe* Probe(GameObject* object, std::string tag = "") {
        auto* probe = object->AddComponent<ContactProbe>();
        probe->tag = tag.empty() ? object->name() : std::move(tag);
        probe->journal = &journal;
        return probe;
    }
    GameObject* At(const char* name, const Vec3& position) {
        GameObject* o = Make(name);
        o->transform().SetPosition(position);
        return o;
    }
    SphereCollider* Sphere(GameObject* o, float radius, bool trigger = false) {
        auto* s = o->AddComponent<SphereCollider>();
        s->SetRadius(radius);
        s->SetIsTrigger(trigger);
        return s;
    }
    BoxCollider* Box(GameObject* o, const Vec3& size, bool trigger = false) {
        auto* b = o->AddComponent<BoxCollider>();
        b->SetSize(size);
        b->SetIsTrigger(trigger);
        return b;
    }
    PhysicsWorld& physics() { return engine->Service<PhysicsWorld>(); }

    std::vector<std::string> journal;
};

using Lines = std::vector<std::string>;

}  // namespace horde::testing
