/*
 * Loads small JSON templates and levels and checks the live objects built from them: references,
 * node keys, defaults, names and inherited fields. A test writes its files first, then loads them
 * into the fixture's database, then fetches a template by name and instantiates it. Loading only
 * yields templates; objects appear at Instantiate, where fields are set before the components
 * wake. The tests hold raw pointers into the instantiated trees, so these are good only while the
 * tree lives.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/content/ContentFixture.h"

namespace horde {
namespace {

using contenttest::Leader;
using contenttest::Walker;

class TemplateLoadTest : public testing::ContentFixture {
protected:
    // A squad: the leader on the root refers forward to its walker, the walker to a slot and to the root.
    void WriteSquad() {
        // A reference is # plus a node's id. The root's own id comes last, after its child has
        // already referred to it, so ids cannot be resolved in one pass from top to bottom. Hidden
        // comes second, which keeps the walker at children()[0] for the tests.
        Write("templates/Squad.json", R"({
            "components": [{"type": "Leader", "_walker": "#walker", "_number": 3}],
            "children": [
                {"name": "Walker", "id": "walker", "position": [1, 2, 3], "scale": 2,
                 "components": [{"type": "Walker", "_speed": 4, "_target": "#root", "_anchor": "#slot",
                                 "_slots": ["#slot", "#walker", ""]}],
                 "children": [{"name": "Slot", "id": "slot", "rotation": [0, 90, 0], "scale": [1, 2, 3]}]},
                {"name": "Hidden", "active": false}
            ],
            "id": "root"
        })");
    }
};

TEST_F(TemplateLoadTest, TwoCopiesAreIndependentAndEachResolvesItsOwnReferences) {
    WriteSquad();
    ASSERT_TRUE(LoadOk());
    std::shared_ptr<Prefab> squad = db.Template("Squad");
    ASSERT_NE(squad, nullptr);

    // Both copies exist before either is checked, so a reference bound to the wrong copy shows up
    // as a wrong pointer below.
    GameObject* a = squad->Instantiate();
    GameObject* b = squad->Instantiate();
    ASSERT_NE(a, b);
    for (GameObject* copy : {a, b}) {
        SCOPED_TRACE(copy == a ? "first copy" : "second copy");
        EXPECT_EQ(copy->name(), "Squad");  // a copy keeps the template's name
        Leader* leader = copy->GetComponent<Leader>();
        ASSERT_NE(leader, nullptr);
        GameObject* walkerObject = copy->children()[0].get();
        GameObject* slotObject = walkerObject->children()[0].get();
        Walker* walker = walkerObject->GetComponent<Walker>();
        ASSERT_NE(walker, nullptr);
        // The reference names a node, and the field's type decides what it yields: here the node's
        // Walker component, for _target the GameObject, for _anchor and _slots the Transform.
        EXPECT_EQ(leader->_walker.Get(), walker);
        EXPECT_EQ(walker->_target.Get(), copy);
        EXPECT_EQ(walker->_anchor.Get(), &slotObject->transform());
        ASSERT_EQ(walker->_slots.size(), 3u);
        EXPECT_EQ(walker->_slots[0].Get(), &slotObject->transform());
        EXPECT_EQ(walker->_slots[1].Get(), &walkerObject->transform());
        // The third entry refers to nothing but still keeps its place in the list, hence the size
        // of 3 above.
        EXPECT_FALSE(walker->_slots[2]);
        // Fields are set before anything wakes.
        EXPECT_EQ(leader->walkerAtAwake, walker);
        EXPECT_EQ(leader->numberAtAwake, 3);
    }
    EXPECT_NE(a->GetComponent<Leader>()->_walker.Get(), b->GetComponent<Leader>()->_walker.Get());

    // Changing or destroying one copy leaves the other alone.
    a->children()[0]->GetComponent<Walker>()->_speed = 99;
    EXPECT_EQ(b->children()[0]->GetComponent<Walker>()->_speed, 4);
    // The whole tree of a is gone after this call, so a must not be used again; b's references
    // have to stay live.
    DestroyImmediate(a);
    Leader* survivor = b->GetComponent<Leader>();
    EXPECT_TRUE(survivor->_walker);
    EXPECT_EQ(survivor->_walker->_target.Get(), b);
}

// A layer may be given by name or by number. A name becomes its index in the layers list, so Horde
// is 2; the number 5 is taken as it is, although the list has only three entries.
TEST_F(TemplateLoadTest, NodeKeysSetTheTransformNameLayerAndActiveFlag) {
    Write("build.json", R"({"layers": ["Default", "", "Horde"]})");
    Write("templates/Pose.json", R"({
        "name": "Posed", "layer": "Horde", "position": [1, 2, 3], "rotation": [90, 0, 0], "scale": [2, 3, 4],
        "children": [{"name": "Off", "active": false, "layer": 5}, {"scale": 0.5}]
    })");
    ASSERT_TRUE(LoadOk());
    GameObject* root = db.Template("Pose")->Instantiate();
    EXPECT_EQ(root->name(), "Posed");  // a root given a name keeps it
    EXPECT_EQ(root->layer(), 2);
    const Transform& t = root->transform();
    EXPECT_EQ(t.localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(t.localScale(), Vec3(2, 3, 4));
    // 90 degrees about X turns +Y into +Z.
    Vec3 up = t.localRotation() * Vec3(0, 1, 0);
    // The rotation is computed in floating point, so the turned vector is compared with a
    // tolerance.
    EXPECT_NEAR(up.x, 0, 1e-5);
    EXPECT_NEAR(up.y, 0, 1e-5);
    EXPECT_NEAR(up.z, 1, 1e-5);
    GameObject* off = root->children()[0].get();
    EXPECT_EQ(off->name(), "Off");
    EXPECT_FALSE(off->activeSelf());
    EXPECT_EQ(off->layer(), 5);
    GameObject* unnamed = root->children()[1].get();
    // Only the root falls back to the file name; a child without a name gets this fixed one.
    EXPECT_EQ(unnamed->name(), "GameObject");
    // A single number scales all three axes: 0.5 gives (0.5, 0.5, 0.5).
    EXPECT_EQ(unnamed->transform().localScale(), Vec3(0.5f));
    EXPECT_TRUE(unnamed->activeSelf());
}

TEST_F(TemplateLoadTest, AComponentPlacedSwitchedOffStillWakesButIsNotEnabled) {
    Write("templates/Off.json", R"({"components": [{"type": "Leader", "enabled": false, "_number": 2}]})");
    ASSERT_TRUE(LoadOk());
    Leader* leader = db.Template("Off")->Instantiate()->GetComponent<Leader>();
    ASSERT_NE(leader, nullptr);
    EXPECT_FALSE(leader->enabled());
    // The value 2 was recorded in Awake, which shows both that Awake ran on the disabled component
    // and that its fields were already set.
    EXPECT_EQ(leader->numberAtAwake, 2);

    // Overwrites the same file, so the next load meets the bad value. The flag takes only true or
    // false; a number is an error, not a conversion.
    Write("templates/Off.json", R"({"components": [{"type": "Leader", "enabled": 0}]})");
    std::optional<ContentError> error = Load();
    ASSERT_TRUE(error.has_value());
    // The message leads to the value by its path in the JSON, where list positions count from
    // zero: /components/0 is the first component.
    EXPECT_EQ(error->Line(),
              In("templates/Off.json", "/components/0/enabled: expected true or false, got 0"));
}

// The one field that is given proves the component was read; the other expected values are the
// defaults of the Walker class.
TEST_F(TemplateLoadTest, FieldsMissingFromTheFileKeepTheirDefaults) {
    Write("templates/Plain.json", R"({"components": [{"type": "Walker", "_label": "set"}]})");
    ASSERT_TRUE(LoadOk());
    Walker* walker = db.Template("Plain")->Instantiate()->GetComponent<Walker>();
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->_label, "set");
    EXPECT_EQ(walker->_speed, 7);
    EXPECT_EQ(walker->_radius, 1.5f);
    EXPECT_EQ(walker->_kind, contenttest::Kind::Average);
    EXPECT_FALSE(walker->_target);
}

TEST_F(TemplateLoadTest, TemplatesInLevelsAndSubfoldersAreNamedByFileName) {
    Write("levels/Level_1.json", R"({"components": [{"type": "Leader", "_spawn": "Infested_Weak"}]})");
    Write("templates/units/Infested_Weak.json", R"({"components": [{"type": "Walker"}]})");
    // A file that is not JSON is passed over: it adds no name and does not fail the load.
    Write("templates/README.txt", "not a template");
    ASSERT_TRUE(LoadOk());
    // Folder and extension are dropped from the name. The comparison also fixes the order:
    // Infested_Weak comes first although the level was written first.
    EXPECT_EQ(db.TemplateNames(), (std::vector<std::string>{"Infested_Weak", "Level_1"}));
    GameObject* level = db.Template("Level_1")->Instantiate();
    // The field holds the very template the database hands out.
    EXPECT_EQ(level->GetComponent<Leader>()->_spawn, db.Template("Infested_Weak"));
    GameObject* spawned = level->GetComponent<Leader>()->_spawn->Instantiate();
    EXPECT_EQ(spawned->name(), "Infested_Weak");
    EXPECT_NE(spawned->GetComponent<Walker>(), nullptr);
}

TEST_F(TemplateLoadTest, ReferenceToABaseTypeAcceptsADerivedComponentThatInheritsItsFields) {
    Write("templates/Pair.json", R"({
        "components": [{"type": "Leader", "_walker": "#fast"}],
        "children": [{"id": "fast", "components": [{"type": "FastWalker", "_speed": 11, "_label": "quick"}]}]
    })");
    ASSERT_TRUE(LoadOk());
    GameObject* pair = db.Template("Pair")->Instantiate();
    auto* fast = pair->children()[0]->GetComponent<contenttest::FastWalker>();
    ASSERT_NE(fast, nullptr);
    // The field is declared for Walker, yet the node holds only a FastWalker; the pointer is
    // converted to the base type for this comparison.
    EXPECT_EQ(pair->GetComponent<Leader>()->_walker.Get(), fast);
    EXPECT_EQ(fast->_speed, 11);
    EXPECT_EQ(fast->_label, "quick");
}

TEST_F(TemplateLoadTest, LoadingCreatesNoObjectAndNeedsNoEngine) {
    WriteSquad();
    size_t before = Object::LiveCount();
    ASSERT_TRUE(LoadOk());
    EXPECT_EQ(Object::LiveCount(), before);

    engine.reset();  // no engine at all while loading
    // A fresh database, so that the Squad found at the end can only come from the load without an
    // engine.
    ContentDatabase other;
    std::optional<ContentError> error = ContentLoader::LoadAll(dir, other, registry);
    // The streamed part is evaluated only when the check fails, and then error holds a value, so
    // reading it here is valid.
    EXPECT_FALSE(error.has_value()) << error->Line();
    EXPECT_NE(other.Template("Squad"), nullptr);
}

}  // namespace
}  // namespace horde
