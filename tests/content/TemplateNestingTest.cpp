#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/content/ContentFixture.h"

namespace horde {
namespace {

using contenttest::Leader;
using contenttest::Sphere;
using contenttest::Walker;

// A node that copies another template takes its tree; its own keys override the copied root's, its components
// set fields of components the root has (or add new ones), its children come after the copied ones.
class TemplateNestingTest : public testing::ContentFixture {
protected:
    TemplateNestingTest() {
        Write("templates/Base.json", R"({
            "position": [9, 9, 9],
            "components": [{"type": "Walker", "_speed": 2, "_label": "base", "_anchor": "#slot"}],
            "children": [{"name": "Slot", "id": "slot", "position": [0, 0, 1]}]
        })");
        Write("templates/Variant.json", R"({
            "template": "Base", "id": "self", "position": [1, 2, 3],
            "components": [{"type": "Walker", "_speed": 5, "_target": "#extra"},
                           {"type": "Sphere", "radius": 2}],
            "children": [{"name": "Extra", "id": "extra"}]
        })");
    }
};

TEST_F(TemplateNestingTest, VariantOverridesTheCopiedRootAndAddsToIt) {
    ASSERT_TRUE(LoadOk());
    GameObject* v = db.Template("Variant")->Instantiate();
    EXPECT_EQ(v->name(), "Variant");  // the file's root is named after the file, not after its base
    EXPECT_EQ(v->transform().localPosition(), Vec3(1, 2, 3));

    std::vector<Walker*> walkers;
    v->GetComponents(walkers);
    ASSERT_EQ(walkers.size(), 1u) << "a component type the base root has is overridden, not added again";
    Walker* w = walkers[0];
    EXPECT_EQ(w->_speed, 5);
    EXPECT_EQ(w->_label, "base");
    ASSERT_NE(v->GetComponent<Sphere>(), nullptr);
    EXPECT_EQ(v->GetComponent<Sphere>()->radius(), 2.0f);

    ASSERT_EQ(v->children().size(), 2u);
    EXPECT_EQ(v->children()[0]->name(), "Slot");
    EXPECT_EQ(v->children()[1]->name(), "Extra");
    // The base's reference names the variant copy's own slot; the variant's names its own added child.
    EXPECT_EQ(w->_anchor.Get(), &v->children()[0]->transform());
    EXPECT_EQ(w->_target.Get(), v->children()[1].get());

    // The base itself is unchanged.
    GameObject* base = db.Template("Base")->Instantiate();
    EXPECT_EQ(base->name(), "Base");
    EXPECT_EQ(base->GetComponent<Walker>()->_speed, 2);
    EXPECT_FALSE(base->GetComponent<Walker>()->_target);
    EXPECT_EQ(base->GetComponent<Sphere>(), nullptr);
    EXPECT_EQ(base->children().size(), 1u);
}

// References count nodes from the root of the file they were written in; nesting a file at another position
// must move them with it, twice over for a copy of a copy.
TEST_F(TemplateNestingTest, ReferencesStayInsideTheirCopyWhenNestedDeepInAnotherTree) {
    Write("levels/Level.json", R"({
        "components": [{"type": "Leader", "_walker": "#second"}],
        "children": [
            {"name": "Ground", "children": [{"name": "Rock"}, {"name": "Tree"}]},
            {"template": "Variant", "name": "First"},
            {"name": "Holder", "children": [{"template": "Variant", "id": "second", "name": "Second"}]}
        ]
    })");
    ASSERT_TRUE(LoadOk());
    GameObject* level = db.Template("Level")->Instantiate();
    ASSERT_EQ(level->children().size(), 3u);
    GameObject* first = level->children()[1].get();
    GameObject* second = level->children()[2]->children()[0].get();
    EXPECT_EQ(first->name(), "First");
    EXPECT_EQ(second->name(), "Second");
    for (GameObject* copy : {first, second}) {
        SCOPED_TRACE(copy->name());
        Walker* w = copy->GetComponent<Walker>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->_anchor.Get(), &copy->children()[0]->transform());
        EXPECT_EQ(w->_target.Get(), copy->children()[1].get());
    }
    EXPECT_EQ(level->GetComponent<Leader>()->_walker.Get(), second->GetComponent<Walker>());
}

TEST_F(TemplateNestingTest, ACopyMayAddASecondComponentOnlyOfATypeItsRootLacks) {
    Write("templates/Twice.json", R"({
        "template": "Base", "components": [{"type": "Sphere", "radius": 1}, {"type": "Sphere", "radius": 3}]
    })");
    ASSERT_TRUE(LoadOk());
    GameObject* twice = db.Template("Twice")->Instantiate();
    std::vector<Sphere*> spheres;
    twice->GetComponents(spheres);
    ASSERT_EQ(spheres.size(), 2u);
    EXPECT_EQ(spheres[0]->radius(), 1.0f);
    EXPECT_EQ(spheres[1]->radius(), 3.0f);
}

// A level says only what differs from its base: a child entry naming a node of the copied template by its id
// sets that node's keys and component fields in place, and the copy's own references may name it.
TEST_F(TemplateNestingTest, AChildNamingACopiedNodeByIdOverridesItInPlace) {
    Write("templates/Board.json", R"({
        "children": [
            {"name": "Cells", "id": "cells", "position": [1, 1, 1]},
            {"name": "Brain", "id": "brain", "components": [{"type": "Walker", "_speed": 2, "_anchor": "#cells"}]}
        ]
    })");
    Write("levels/Tutorial.json", R"({
        "template": "Board",
        "components": [{"type": "Leader", "_walker": "#brain"}],
        "children": [
            {"name": "Guide", "id": "guide"},
            {"id": "brain", "active": false, "components": [{"type": "Walker", "_label": "taught", "_target": "#guide"},
                                                              {"type": "Sphere", "radius": 4}]}
        ]
    })");
    ASSERT_TRUE(LoadOk());
    GameObject* level = db.Template("Tutorial")->Instantiate();
    ASSERT_EQ(level->children().size(), 3u) << "the override adds no child";
    GameObject* brain = level->children()[1].get();
    GameObject* guide = level->children()[2].get();
    EXPECT_EQ(brain->name(), "Brain");
    EXPECT_FALSE(brain->activeSelf());
    std::vector<Walker*> walkers;
    brain->GetComponents(walkers);
    ASSERT_EQ(walkers.size(), 1u) << "a type the copied node has is set, not added";
    EXPECT_EQ(walkers[0]->_speed, 2);
    EXPECT_EQ(walkers[0]->_label, "taught");
    EXPECT_EQ(walkers[0]->_anchor.Get(), &level->children()[0]->transform())
        << "the template's own reference";
    EXPECT_EQ(walkers[0]->_target.Get(), guide) << "the override's reference, in the copying file";
    ASSERT_NE(brain->GetComponent<Sphere>(), nullptr);
    EXPECT_EQ(level->GetComponent<Leader>()->_walker.Get(), walkers[0])
        << "the copy names the node by its id";

    GameObject* plain = db.Template("Board")->Instantiate();
    EXPECT_TRUE(plain->children()[1]->activeSelf()) << "the template itself is unchanged";
    EXPECT_NE(plain->children()[1]->GetComponent<Walker>()->_label, "taught");
    EXPECT_EQ(plain->children()[1]->GetComponent<Sphere>(), nullptr);
}

TEST_F(TemplateNestingTest, AnOverrideThatWouldAddNodesOrNamesTheRootIsRefusedWithItsPointer) {
    struct Case {
        const char* name;
        const char* child;
        const char* line;
    };
    const Case cases[] = {
        {"children", R"({"id": "slot", "children": [{"name": "More"}]})",
         "/children/0/children: a child that overrides a node of the copied template by its id"},
        {"a template", R"({"id": "slot", "template": "Base"})",
         "/children/0/template: a child that overrides a node of the copied template by its id"},
        {"the root", R"({"id": "root"})", "/children/0/id: the id names the copied template's root"},
    };
    Write("templates/Rooted.json", R"({"id": "root", "children": [{"name": "Slot", "id": "slot"}]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("levels/Bad.json", std::string(R"({"template": "Rooted", "children": [)") + c.child + "]}");
        const auto error = Load();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->Line().rfind(In("levels/Bad.json", c.line), 0), 0u) << error->Line();
    }
}

}  // namespace
}  // namespace horde
