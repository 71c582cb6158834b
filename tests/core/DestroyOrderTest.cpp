/*
 * Records the OnDisable and OnDestroy calls of a small object tree in one shared log and compares
 * their order for delayed, immediate and whole-world destruction. The fixture builds the tree,
 * runs a frame so that everything has started, and empties the log. Take hands over the log and
 * empties it, so each check covers just the calls since the previous one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

// Global, so that it outlives the components and the engine whose last calls it records.
std::vector<std::string> gCalls;

class Goodbye : public Component {
    HORDE_COMPONENT(Goodbye)
public:
    std::string tag = "?";
    void OnDisable() override { gCalls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(tag + ".OnDestroy"); }
};

// An active parent with two components and an active child with one, all started.
class DestroyOrderTest : public testing::EngineFixture {
protected:
    DestroyOrderTest() {
        parent = Make("parent");
        Tag(parent, "p1");
        Tag(parent, "p2");
        child = Make("child", &parent->transform());
        Tag(child, "c");
        Frames(1);
        // Also drops calls left over from the teardown of an earlier test, since the log is
        // shared.
        gCalls.clear();
    }
    static Goodbye* Tag(GameObject* o, const char* tag) {
        auto* g = o->AddComponent<Goodbye>();
        g->tag = tag;
        return g;
    }
    std::vector<std::string> Take() { return std::exchange(gCalls, {}); }

    GameObject* parent = nullptr;
    GameObject* child = nullptr;
};

// Every component of the tree is switched off before any of them hears OnDestroy, so that an OnDestroy never
// meets a neighbour that is still enabled (still in the physics world, still subscribed).
const std::vector<std::string> kTreeOrder{"p1.OnDisable", "p2.OnDisable", "c.OnDisable",
                                          "p1.OnDestroy", "p2.OnDestroy", "c.OnDestroy"};

TEST_F(DestroyOrderTest, DestroyingAnActiveTreeDisablesAllOfItThenDestroysItParentsFirstAtTheEndOfTheFrame) {
    Destroy(parent);
    EXPECT_TRUE(Take().empty()) << "Destroy waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(Take(), kTreeOrder) << "OnDisable must come before OnDestroy for every component of the tree";
}

TEST_F(DestroyOrderTest, DestroyImmediateKeepsTheSameOrderAtOnce) {
    DestroyImmediate(parent);
    EXPECT_EQ(Take(), kTreeOrder) << "OnDisable must come before OnDestroy for every component of the tree";
}

TEST_F(DestroyOrderTest, TearingTheWorldDownDisablesBeforeItDestroys) {
    // Destroys the world with all its objects; parent and child dangle from here on.
    engine.reset();
    EXPECT_EQ(Take(), kTreeOrder) << "OnDisable must come before OnDestroy for every component of the tree";
}

TEST_F(DestroyOrderTest, DestroyingOneEnabledComponentDisablesThenDestroysOnlyIt) {
    Goodbye* lone = Tag(Make("lone"), "x");
    // Both components sit on one object, so destroying x must leave the object and y alone.
    Goodbye* other = Tag(&lone->gameObject(), "y");
    Take();
    Destroy(lone);
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"x.OnDisable", "x.OnDestroy"}));
    EXPECT_TRUE(other->isActiveAndEnabled());
    DestroyImmediate(other);
    EXPECT_EQ(Take(), (std::vector<std::string>{"y.OnDisable", "y.OnDestroy"}));
}

TEST_F(DestroyOrderTest, WhatIsAlreadySwitchedOffOnlyHearsOnDestroy) {
    child->SetActive(false);
    EXPECT_EQ(Take(), std::vector<std::string>{"c.OnDisable"});
    // GetComponent returns the first of the two components, p1.
    parent->GetComponent<Goodbye>()->SetEnabled(false);
    EXPECT_EQ(Take(), std::vector<std::string>{"p1.OnDisable"});
    Destroy(parent);
    Frames(1);
    // The child was switched off through its object and p1 by itself, so only p2 is still enabled
    // and hears OnDisable. The OnDestroy order is the usual one.
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"p2.OnDisable", "p1.OnDestroy", "p2.OnDestroy", "c.OnDestroy"}));
}

}  // namespace
}  // namespace horde
